/*
 * Holds the per-window tables that tie a language-file number to a named target, each with a
 * Polish text in Windows-1250 bytes, and applies them. applyLanguageTexts walks a table in order
 * and passes each target, with the text the LanguageTexts holds for its number, to a
 * caller-supplied setter. MainWindowTextSlots and DateDialogTextSlots store a text into the string
 * member a target names and return false for any target they do not hold.
 */
#include "lang/texttables.h"

namespace vorpanel {
namespace {

// Polish texts of the window layout, Windows-1250.
constexpr std::string_view kOpen = "Otw\xF3rz";
constexpr std::string_view kSave = "Zapisz";
constexpr std::string_view kClear = "Wyczy\x9C\xE6";
constexpr std::string_view kPrint = "Drukuj";
constexpr std::string_view kClose = "Zamknij";
constexpr std::string_view kSettings = "Ustawienia";
constexpr std::string_view kFstClock = "FST - zmiana daty i czasu";

// A number can feed several targets: 7, 6 and 10 each fill a hint and two captions, so changing
// one file entry changes all three.
constexpr LanguageTextRow kMainWindow[] = {
    {7, "bOpen.Hint", ""},
    {6, "bSave.Hint", ""},
    {8, "bPrint.Hint", ""},
    {10, "bClear.Hint", ""},
    {30, "bSetPort.Hint", ""},
    {7, "Otwrz1.Caption", kOpen},
    {6, "Zapisz1.Caption", kSave},
    {10, "Wyczy1.Caption", kClear},
    {8, "Drukuj1.Caption", kPrint},
    {7, "Otwrz2.Caption", kOpen},
    {6, "Zapisz2.Caption", kSave},
    {10, "Wyczy2.Caption", kClear},
    {1, "Plik1.Caption", "Plik"},
    {2, "Edycja1.Caption", "Edycja"},
    {5, "Jzyk1.Caption", "J\xEAzyk"},
    {9, "Zamknij1.Caption", kClose},
    {3, "Ustawienia1.Caption", kSettings},
    {11, "Port1.Caption", "Port"},
    {35, "Stronadomowaproduktu1.Caption", "Strona domowa produktu"},
    {23, "ErrorCaption",
     "B\xB3\xB9"
     "d"},
    {24, "BadFileMessage", "Nieprawid\xB3owy format pliku, lub plik zosta\xB3 zmieniony!"},
    {36, "PortOpenErrorText", ""},
    {37, "Narzdzia1.Caption",
     "Narz\xEA"
     "dzia"},
    {38, "FSTzmianadatyiczasu1.Caption", kFstClock},
    {39, "ZapiszdoXLS1.Caption", "Eksportuj do XLS"},
    {40, "EksportujdoCSV1.Caption", "Eksportuj do CSV"},
    {41, "AdvOfficePager12.Caption", "Tabela FST"},
    {42, "Ustawieniawydrukutabeli1.Caption", "Ustawienia wydruku tabeli"},
    {43, "Grid.Columns[0].Header", "Numer seryjny"},
    {44, "Grid.Columns[1].Header", "Protok\xF3\xB3"},
    {45, "Grid.Columns[2].Header", "Numer testu"},
    {46, "Grid.Columns[3].Header", "Wynik"},
    {47, "Grid.Columns[4].Header", "Data i czas"},
    {48, "Grid.Columns[5].Header", "Typ testu"},
    {49, "Grid.Columns[6].Header", "Status testu"},
    {61, "rbFST_TEST.Caption", "FST - Test"},
    {62, "rbFST_MEM.Caption", "FST - Pami\xEA\xE6"},
    {50, "XlsFileName", ""},
    {51, "CsvFileName", ""},
    {52, "CsvFilter", ""},
    {53, "FstInactiveMessage", ""},
    {63, "PassiveText", ""},
    {64, "SubjectText", ""},
    {65, "RoadBlockText", ""},
    {66, "CalibrationText", ""},
    {67, "AccuracyCheckText", ""},
    {68, "CriteriaMetText", ""},
    {69, "OperatorAbortText", ""},
    {70, "SlovakLabels[0]", ""},
    {71, "SlovakLabels[1]", ""},
    {72, "SlovakLabels[2]", ""},
    {73, "SlovakLabels[3]", ""},
    {74, "SlovakLabels[4]", ""},
    {75, "SlovakLabels[5]", ""},
    {76, "SlovakLabels[6]", ""},
    {77, "SlovakLabels[7]", ""},
    {78, "SlovakLabels[8]", ""},
    {79, "SlovakLabels[9]", ""},
    {80, "SlovakLabels[10]", ""},
    {81, "SlovakLabels[11]", ""},
};

// Numbers are shared across windows too: 3 here is the same entry as the main window's settings
// menu caption, and 30 the same as its port button hint.
constexpr LanguageTextRow kPortDialog[] = {
    {30, "GroupBox1.Caption", "Port szeregowy"},
    {19, "bAnuluj.Caption", "Anuluj"},
    {28, "bOK.Caption", "OK"},
    {3, "TfSetPort.Caption", kSettings},
};

// The port dialog's device binding, which came after the layout of the texts above.
constexpr LanguageTextRow kPortDialogDevice[] = {
    {403, "GroupBoxDevice.Caption",
     "Urz\xB9"
     "dzenie"},
    {404, "DefaultDeviceText", "Domy\x9Clne: %1"},
    {405, "NotConnectedText",
     "%1 (niepod\xB3\xB9"
     "czone)"},
};

// 38 is the same entry as the main window's clock menu item, so this dialog's title and that
// caption come from one line of the file.
constexpr LanguageTextRow kDateDialog[] = {
    {54, "PortOpenFailedText", ""},
    {55, "TimeoutsFailedText", ""},
    {56, "PortSetupFailedText", ""},
    {57, "DateSetText", ""},
    {38, "TfSetDate.Caption", kFstClock},
    {9, "AdvGlowButton2.Caption", kClose},
    {60, "Label1.HTMLText",
     "Wci\x9Cnij jednocze\x9Cnie oba przyciski w urz\xB9"
     "dzeniu"},
};

} // namespace

// The tables have static storage, so the returned spans stay valid for the whole run.
std::span<const LanguageTextRow> mainWindowTextTable() {
    return kMainWindow;
}
std::span<const LanguageTextRow> portDialogTextTable() {
    return kPortDialog;
}
std::span<const LanguageTextRow> portDialogDeviceTextTable() {
    return kPortDialogDevice;
}
std::span<const LanguageTextRow> dateDialogTextTable() {
    return kDateDialog;
}

void applyLanguageTexts(std::span<const LanguageTextRow> table, const LanguageTexts& texts,
                        const LanguageTextSetter& set) {
    // Every row calls set once, in table order, even when the number is absent: set then gets the
    // empty text, so a setter that assigns directly clears its target.
    for (const LanguageTextRow& row : table) {
        set(row.target, texts.text(row.number));
    }
}

void applyLanguageTexts(std::span<const LanguageTextRow> table,
                        const std::filesystem::path& languageFile, std::string_view languageName,
                        const LanguageTextSetter& set) {
    // The file is read anew on this call; an unreadable file or a missing section gives every
    // target the empty text.
    applyLanguageTexts(table, readLanguageTexts(languageFile, languageName), set);
}

bool MainWindowTextSlots::assign(std::string_view target, const std::string& text) {
    // slots and names are parallel arrays: the static_assert keeps their counts equal, but the
    // name at each position must be kept matching its member by hand.
    std::string* const slots[] = {
        &ErrorCaption,    &BadFileMessage,    &PortOpenErrorText,  &XlsFileName,
        &CsvFileName,     &CsvFilter,         &FstInactiveMessage, &PassiveText,
        &SubjectText,     &RoadBlockText,     &CalibrationText,    &AccuracyCheckText,
        &CriteriaMetText, &OperatorAbortText,
    };
    constexpr std::string_view names[] = {
        "ErrorCaption",    "BadFileMessage",    "PortOpenErrorText",  "XlsFileName",
        "CsvFileName",     "CsvFilter",         "FstInactiveMessage", "PassiveText",
        "SubjectText",     "RoadBlockText",     "CalibrationText",    "AccuracyCheckText",
        "CriteriaMetText", "OperatorAbortText",
    };
    static_assert(std::size(names) == std::size(slots));
    for (std::size_t i = 0; i < std::size(names); ++i) {
        if (target == names[i]) {
            *slots[i] = text;
            return true;
        }
    }
    constexpr std::string_view labelPrefix = "SlovakLabels[";
    // The index text is compared with each decimal position, so only plain forms match:
    // "SlovakLabels[3]" fills element 3, while "SlovakLabels[03]" or an index past the array's end
    // returns false.
    if (target.starts_with(labelPrefix) && target.ends_with(']')) {
        const std::string_view index =
            target.substr(labelPrefix.size(), target.size() - labelPrefix.size() - 1);
        for (std::size_t i = 0; i < SlovakLabels.size(); ++i) {
            if (index == std::to_string(i)) {
                SlovakLabels[i] = text;
                return true;
            }
        }
    }
    return false;
}

bool DateDialogTextSlots::assign(std::string_view target, const std::string& text) {
    // An unknown target leaves every member untouched and returns false.
    if (target == "PortOpenFailedText") {
        PortOpenFailedText = text;
    } else if (target == "TimeoutsFailedText") {
        TimeoutsFailedText = text;
    } else if (target == "PortSetupFailedText") {
        PortSetupFailedText = text;
    } else if (target == "DateSetText") {
        DateSetText = text;
    } else {
        return false;
    }
    return true;
}

} // namespace vorpanel
