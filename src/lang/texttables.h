#pragma once
// The numbered texts of the three windows: for each window a table of (number, target, text
// before application) rows in the order of assignment. Each table is the one place that ties a
// text number to what shows it: the windows apply it through applyLanguageTexts with a callback
// that gives a slot its text or finds the widget by its object name (tools/widget_text.h), and
// write no target name again.
//
// Target names are the design names of the controls and text slots:
//   "<control>.Hint"                 hint of a toolbar button (bOpen, bSave, bPrint, bClear,
//                                    bSetPort)
//   "<control>.Caption"              caption of a menu item, radio button, group box, button
//                                    or page (Otwrz1, Plik1, rbFST_MEM, GroupBox1, bOK,
//                                    AdvOfficePager12, AdvGlowButton2, ...)
//   "TfSetPort.Caption", "TfSetDate.Caption"   caption of the dialog itself
//   "Label1.HTMLText"                the date dialog's prompt, a label that renders HTML
//   "Grid.Columns[<i>].Header"       header of column i (0 to 6) of the FST table
//   "<slot>"                         a text slot: ErrorCaption, BadFileMessage, ...,
//                                    OperatorAbortText, PortOpenFailedText, ..., DateSetText
//   "SlovakLabels[<i>]"              Slovak printout label i (0 to 11)
// The text slots themselves are the structs MainWindowTextSlots and DateDialogTextSlots.

#include "lang/langfile.h"

#include <array>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace vorpanel {

struct LanguageTextRow {
    int number;                  // key of the text in the language section
    std::string_view target;     // see above
    std::string_view textBefore; // Windows-1250; what the window shows before the first
                                 // application (empty for slots and hints)
};

std::span<const LanguageTextRow> mainWindowTextTable();
std::span<const LanguageTextRow> portDialogTextTable();
std::span<const LanguageTextRow> dateDialogTextTable();
// The port dialog's device box and the words of its device list ("DefaultDeviceText",
// "NotConnectedText": templates of the device, "%1"), applied after portDialogTextTable.
std::span<const LanguageTextRow> portDialogDeviceTextTable();

// Sets one target to a text (Windows-1250 bytes).
using LanguageTextSetter = std::function<void(std::string_view target, const std::string& text)>;

// Every row of the table in order: the target gets the text of the row's number, or the
// empty text when the texts lack it. One number serving several targets gives each the same
// text.
void applyLanguageTexts(std::span<const LanguageTextRow> table, const LanguageTexts& texts,
                        const LanguageTextSetter& set);
// The same with the section `languageName` read anew from the language file.
void applyLanguageTexts(std::span<const LanguageTextRow> table,
                        const std::filesystem::path& languageFile, std::string_view languageName,
                        const LanguageTextSetter& set);

// Text slots of the main window: texts shown later (messages, export defaults, words of the
// FST table, Slovak printout labels). Until the first application ErrorCaption and
// BadFileMessage hold the window's own Polish texts; all others are empty.
struct MainWindowTextSlots {
    std::string ErrorCaption{"B\xB3\xB9"
                             "d"};
    std::string BadFileMessage{"Nieprawid\xB3owy format pliku, lub plik zosta\xB3 zmieniony!"};
    std::string PortOpenErrorText;
    std::string XlsFileName;
    std::string CsvFileName;
    std::string CsvFilter; // "description|pattern", as the window layout writes its filters
    std::string FstInactiveMessage;
    std::string PassiveText;
    std::string SubjectText;
    std::string RoadBlockText;
    std::string CalibrationText;
    std::string AccuracyCheckText;
    std::string CriteriaMetText;
    std::string OperatorAbortText;
    // Replacements, in this order, for the FST printout labels "Nr seryjny", "Nr wersji",
    // "WYNIK TESTU", "Numer testu", "Rodzaj Testu", "Test Ilosciowy", "TEST ILOSCIOWY",
    // "Temperatura", "Data", "Czas", "KONTROLA CZYSTOSCI", "Kod Bledu".
    std::array<std::string, 12> SlovakLabels;

    // Sets the slot that `target` names; false when it names none of these slots.
    bool assign(std::string_view target, const std::string& text);

    bool operator==(const MainWindowTextSlots&) const = default;
};

// Text slots of the FST date dialog, filled each time it is shown.
struct DateDialogTextSlots {
    std::string PortOpenFailedText;
    std::string TimeoutsFailedText;
    std::string PortSetupFailedText;
    std::string DateSetText;

    bool assign(std::string_view target, const std::string& text);

    bool operator==(const DateDialogTextSlots&) const = default;
};

} // namespace vorpanel
