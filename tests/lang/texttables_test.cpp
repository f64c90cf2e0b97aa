/*
 * Tests the three tables that tie language-file numbers to window targets, and applyLanguageTexts,
 * which walks a table and hands each target its text through a callback. The helpers apply and
 * numbersOf turn a table into a list of assignments or of numbers, so a whole table can be
 * compared at once. Texts come either from a LanguageTexts built in the test or from a language
 * file and section given by path. The slot tests feed the callback into assign on
 * MainWindowTextSlots or DateDialogTextSlots. That call takes the rows that are plain string
 * fields and returns false for widget targets, which the caller then sets on a control.
 */
#include "lang/texttables.h"
#include "lang_test_support.h"
#include "platform/cp1250.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vorpanel {
namespace {

using test::cp1250;
using Assignments = std::vector<std::pair<std::string, std::string>>;

// Records each callback call as a (target, text) pair in call order, so a test can check both the
// texts given and the order in which rows are assigned.
Assignments apply(std::span<const LanguageTextRow> table, const LanguageTexts& texts) {
    Assignments done;
    applyLanguageTexts(table, texts, [&](std::string_view target, const std::string& text) {
        done.emplace_back(std::string(target), text);
    });
    return done;
}

std::vector<int> numbersOf(std::span<const LanguageTextRow> table) {
    std::vector<int> numbers;
    for (const auto& row : table) {
        numbers.push_back(row.number);
    }
    return numbers;
}

// One number feeds several targets, so 7, 6, 10 and 8 repeat: for example 7 is the open button's
// hint and both "Otwórz" menu captions. The 60 entries are one per row of the main-window table.
TEST(TextTables, MainWindowRowsInOrderOfAssignment) {
    const std::vector<int> expected = {
        7,  6,  8,  10, 30, 7,  6,  10, 8,  7,  6,  10, 1,  2,  5,  9,  3,  11, 35, 23,
        24, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 61, 62, 50, 51, 52,
        53, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81,
    };
    EXPECT_EQ(numbersOf(mainWindowTextTable()), expected);
    EXPECT_EQ(numbersOf(portDialogTextTable()), (std::vector<int>{30, 19, 28, 3}));
    EXPECT_EQ(numbersOf(dateDialogTextTable()), (std::vector<int>{54, 55, 56, 57, 38, 9, 60}));
}

// Each row's textBefore is stored in Windows-1250 and is converted to UTF-8 here, so the expected
// texts can be written with Polish letters. An empty string marks a target that holds no text
// before application.
TEST(TextTables, TargetsAndTheirTextsBeforeApplication) {
    // target -> (number, text before application, UTF-8)
    const std::map<std::string, std::pair<int, std::string>> mainWindow = {
        {"bOpen.Hint", {7, ""}},
        {"bSave.Hint", {6, ""}},
        {"bPrint.Hint", {8, ""}},
        {"bClear.Hint", {10, ""}},
        {"bSetPort.Hint", {30, ""}},
        {"Otwrz1.Caption", {7, "Otwórz"}},
        {"Zapisz1.Caption", {6, "Zapisz"}},
        {"Wyczy1.Caption", {10, "Wyczyść"}},
        {"Drukuj1.Caption", {8, "Drukuj"}},
        {"Otwrz2.Caption", {7, "Otwórz"}},
        {"Zapisz2.Caption", {6, "Zapisz"}},
        {"Wyczy2.Caption", {10, "Wyczyść"}},
        {"Plik1.Caption", {1, "Plik"}},
        {"Edycja1.Caption", {2, "Edycja"}},
        {"Jzyk1.Caption", {5, "Język"}},
        {"Zamknij1.Caption", {9, "Zamknij"}},
        {"Ustawienia1.Caption", {3, "Ustawienia"}},
        {"Port1.Caption", {11, "Port"}},
        {"Stronadomowaproduktu1.Caption", {35, "Strona domowa produktu"}},
        {"ErrorCaption", {23, "Błąd"}},
        {"BadFileMessage", {24, "Nieprawidłowy format pliku, lub plik został zmieniony!"}},
        {"PortOpenErrorText", {36, ""}},
        {"Narzdzia1.Caption", {37, "Narzędzia"}},
        {"FSTzmianadatyiczasu1.Caption", {38, "FST - zmiana daty i czasu"}},
        {"ZapiszdoXLS1.Caption", {39, "Eksportuj do XLS"}},
        {"EksportujdoCSV1.Caption", {40, "Eksportuj do CSV"}},
        {"AdvOfficePager12.Caption", {41, "Tabela FST"}},
        {"Ustawieniawydrukutabeli1.Caption", {42, "Ustawienia wydruku tabeli"}},
        {"Grid.Columns[0].Header", {43, "Numer seryjny"}},
        {"Grid.Columns[1].Header", {44, "Protokół"}},
        {"Grid.Columns[2].Header", {45, "Numer testu"}},
        {"Grid.Columns[3].Header", {46, "Wynik"}},
        {"Grid.Columns[4].Header", {47, "Data i czas"}},
        {"Grid.Columns[5].Header", {48, "Typ testu"}},
        {"Grid.Columns[6].Header", {49, "Status testu"}},
        {"rbFST_TEST.Caption", {61, "FST - Test"}},
        {"rbFST_MEM.Caption", {62, "FST - Pamięć"}},
        {"XlsFileName", {50, ""}},
        {"CsvFileName", {51, ""}},
        {"CsvFilter", {52, ""}},
        {"FstInactiveMessage", {53, ""}},
        {"PassiveText", {63, ""}},
        {"SubjectText", {64, ""}},
        {"RoadBlockText", {65, ""}},
        {"CalibrationText", {66, ""}},
        {"AccuracyCheckText", {67, ""}},
        {"CriteriaMetText", {68, ""}},
        {"OperatorAbortText", {69, ""}},
        {"SlovakLabels[0]", {70, ""}},
        {"SlovakLabels[1]", {71, ""}},
        {"SlovakLabels[2]", {72, ""}},
        {"SlovakLabels[3]", {73, ""}},
        {"SlovakLabels[4]", {74, ""}},
        {"SlovakLabels[5]", {75, ""}},
        {"SlovakLabels[6]", {76, ""}},
        {"SlovakLabels[7]", {77, ""}},
        {"SlovakLabels[8]", {78, ""}},
        {"SlovakLabels[9]", {79, ""}},
        {"SlovakLabels[10]", {80, ""}},
        {"SlovakLabels[11]", {81, ""}},
    };
    const std::map<std::string, std::pair<int, std::string>> portDialog = {
        {"GroupBox1.Caption", {30, "Port szeregowy"}},
        {"bAnuluj.Caption", {19, "Anuluj"}},
        {"bOK.Caption", {28, "OK"}},
        {"TfSetPort.Caption", {3, "Ustawienia"}},
    };
    const std::map<std::string, std::pair<int, std::string>> dateDialog = {
        {"PortOpenFailedText", {54, ""}},
        {"TimeoutsFailedText", {55, ""}},
        {"PortSetupFailedText", {56, ""}},
        {"DateSetText", {57, ""}},
        {"TfSetDate.Caption", {38, "FST - zmiana daty i czasu"}},
        {"AdvGlowButton2.Caption", {9, "Zamknij"}},
        {"Label1.HTMLText", {60, "Wciśnij jednocześnie oba przyciski w urządzeniu"}},
    };
    // The pointers let one loop run over three maps of the same type; each table is paired with
    // the map of its own form.
    const std::pair<std::span<const LanguageTextRow>, const decltype(mainWindow)*> tables[] = {
        {mainWindowTextTable(), &mainWindow},
        {portDialogTextTable(), &portDialog},
        {dateDialogTextTable(), &dateDialog},
    };
    for (const auto& [table, expected] : tables) {
        EXPECT_EQ(table.size(), expected->size()) << "each target appears once";
        for (const LanguageTextRow& row : table) {
            SCOPED_TRACE(std::string(row.target));
            const auto it = expected->find(std::string(row.target));
            // ASSERT ends this row's checks at an unknown target, since the lines below would read
            // through an end iterator.
            ASSERT_NE(it, expected->end());
            EXPECT_EQ(row.number, it->second.first);
            EXPECT_EQ(cp1250ToUtf8(row.textBefore), it->second.second);
        }
    }
}

// A number in two forms means one line of the language file changes text in two windows. Here 30
// is bSetPort.Hint in the main window and GroupBox1.Caption in the port dialog, and 38 is a menu
// caption and the date dialog's title.
TEST(TextTables, NumbersSharedBetweenForms) {
    const auto numbers = [](std::span<const LanguageTextRow> table) {
        std::set<int> set;
        for (const auto& row : table) {
            set.insert(row.number);
        }
        return set;
    };
    const auto main = numbers(mainWindowTextTable());
    const auto port = numbers(portDialogTextTable());
    const auto date = numbers(dateDialogTextTable());
    // Only main-window numbers are checked against the other two forms; a number shared just
    // between the port and date dialogs would not be collected.
    std::set<int> shared;
    for (int n : main) {
        if (port.contains(n) || date.contains(n)) {
            shared.insert(n);
        }
    }
    EXPECT_EQ(shared, (std::set<int>{3, 9, 30, 38}));
}

TEST(ApplyLanguageTexts, OneNumberServesSeveralTargets) {
    // Texts are built straight from key/text pairs with string keys, with no file involved; only
    // numbers 7 and 8 have a text.
    const LanguageTexts texts({{"7", "Open"}, {"8", "Print"}});
    std::map<std::string, std::string> result;
    for (const auto& [target, text] : apply(mainWindowTextTable(), texts)) {
        result[target] = text;
    }
    // Number 7 reaches all three of its targets: one hint and two menu captions.
    EXPECT_EQ(result["bOpen.Hint"], "Open");
    EXPECT_EQ(result["Otwrz1.Caption"], "Open");
    EXPECT_EQ(result["Otwrz2.Caption"], "Open");
    EXPECT_EQ(result["bPrint.Hint"], "Print");
    EXPECT_EQ(result["Drukuj1.Caption"], "Print");
    // Everything else is missing from the texts and becomes empty.
    EXPECT_EQ(result["Zapisz1.Caption"], "");
    EXPECT_EQ(result["ErrorCaption"], "");
}

TEST(ApplyLanguageTexts, AssignsEveryRowInTableOrder) {
    // Number 28 (bOK.Caption) has no text, yet its row is still passed on, with an empty text, in
    // its place between 19 and 3; the expected list therefore checks both order and completeness.
    const LanguageTexts texts({{"30", "Serial port"}, {"19", "Cancel"}, {"3", "Settings"}});
    const Assignments expected = {
        {"GroupBox1.Caption", "Serial port"},
        {"bAnuluj.Caption", "Cancel"},
        {"bOK.Caption", ""},
        {"TfSetPort.Caption", "Settings"},
    };
    EXPECT_EQ(apply(portDialogTextTable(), texts), expected);
}

// Both cases go through the overload that reads a file by path. A missing file and a file without
// the asked section behave alike: every row is still passed on, each with an empty text, so the
// call count equals the table size.
TEST(ApplyLanguageTexts, AbsentFileOrSectionEmptiesEveryTarget) {
    const auto folder = test::scratchFolder();
    const auto file = folder / "lang.ini";
    // The scratch file has only an "[English]" section with numbers 1 and 3, so the "Polski" case
    // asks for a section that is not there.
    test::writeFile(file, "[English]\n1=File\n3=Settings\n");
    const struct {
        const char* what;
        std::filesystem::path file;
        std::string language;
    } cases[] = {
        {"absent file", folder / "none.ini", "English"},
        {"absent section", file, "Polski"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto table :
             {mainWindowTextTable(), portDialogTextTable(), dateDialogTextTable()}) {
            std::size_t calls = 0;
            applyLanguageTexts(table, c.file, c.language,
                               [&](std::string_view target, const std::string& text) {
                                   EXPECT_EQ(text, "") << target;
                                   ++calls;
                               });
            EXPECT_EQ(calls, table.size());
        }
    }
}

// The path overload reads the file again on each call. The second call therefore sees "Options"
// written after the first one; had the first read been kept, the caption would stay "Settings".
TEST(ApplyLanguageTexts, ReadsTheFileAtEachCall) {
    const auto file = test::scratchFolder() / "lang.ini";
    std::string caption;
    const auto setCaption = [&](std::string_view target, const std::string& text) {
        if (target == "TfSetPort.Caption") {
            caption = text;
        }
    };
    test::writeFile(file, "[English]\n3=Settings\n");
    applyLanguageTexts(portDialogTextTable(), file, "English", setCaption);
    EXPECT_EQ(caption, "Settings");
    test::writeFile(file, "[English]\n3=Options\n");
    applyLanguageTexts(portDialogTextTable(), file, "English", setCaption);
    EXPECT_EQ(caption, "Options");
}

// A default-constructed slot set holds the window's text before application, in Windows-1250.
// Slots whose rows have an empty textBefore, such as PortOpenErrorText and all twelve Slovak
// labels, start empty.
TEST(TextSlots, StartWithTheWindowTexts) {
    const MainWindowTextSlots slots;
    EXPECT_EQ(cp1250ToUtf8(slots.ErrorCaption), "Błąd");
    EXPECT_EQ(cp1250ToUtf8(slots.BadFileMessage),
              "Nieprawidłowy format pliku, lub plik został zmieniony!");
    EXPECT_EQ(slots.PortOpenErrorText, "");
    for (const auto& label : slots.SlovakLabels) {
        EXPECT_EQ(label, "");
    }
    const DateDialogTextSlots dateSlots;
    EXPECT_EQ(dateSlots.DateSetText, "");
}

TEST(TextSlots, MainWindowSlotsTakeTheirRows) {
    // Each slot row gets its own number as text, so a swapped slot shows.
    LanguageTexts texts;
    // Numbers 1 to 81 cover every number in the main-window table, whose highest number is 81, so
    // no row gets an empty text.
    for (int n = 1; n <= 81; ++n) {
        texts.add(std::to_string(n), "t" + std::to_string(n));
    }
    MainWindowTextSlots slots;
    std::vector<std::string> widgets;
    applyLanguageTexts(mainWindowTextTable(), texts,
                       [&](std::string_view target, const std::string& text) {
                           // assign returns false for a target that is no slot; those targets are
                           // gathered to check the widget count.
                           if (!slots.assign(target, text)) {
                               widgets.emplace_back(target);
                           }
                       });
    EXPECT_EQ(slots.ErrorCaption, "t23");
    EXPECT_EQ(slots.BadFileMessage, "t24");
    EXPECT_EQ(slots.PortOpenErrorText, "t36");
    EXPECT_EQ(slots.XlsFileName, "t50");
    EXPECT_EQ(slots.CsvFileName, "t51");
    EXPECT_EQ(slots.CsvFilter, "t52");
    EXPECT_EQ(slots.FstInactiveMessage, "t53");
    EXPECT_EQ(slots.PassiveText, "t63");
    EXPECT_EQ(slots.SubjectText, "t64");
    EXPECT_EQ(slots.RoadBlockText, "t65");
    EXPECT_EQ(slots.CalibrationText, "t66");
    EXPECT_EQ(slots.AccuracyCheckText, "t67");
    EXPECT_EQ(slots.CriteriaMetText, "t68");
    EXPECT_EQ(slots.OperatorAbortText, "t69");
    for (std::size_t i = 0; i < slots.SlovakLabels.size(); ++i) {
        EXPECT_EQ(slots.SlovakLabels[i], "t" + std::to_string(70 + i));
    }
    // 26 slots; the other 34 rows are widgets.
    EXPECT_EQ(widgets.size(), 34u);
    // Every widget target names a property after a dot, as in "bOpen.Hint", while slot targets are
    // bare names or indexed SlovakLabels.
    for (const auto& target : widgets) {
        EXPECT_TRUE(target.find('.') != std::string::npos) << target;
    }
}

// The rejected targets are a widget, indexes outside 0 to 11, malformed or zero-padded indexes, an
// empty name, a case-folded slot name and a date-dialog slot name. Comparing with a default set at
// the end shows that no rejected call changed a field.
TEST(TextSlots, AssignRejectsWhatIsNoSlot) {
    MainWindowTextSlots slots;
    for (const char* target :
         {"bOpen.Hint", "SlovakLabels[12]", "SlovakLabels[-1]", "SlovakLabels[]",
          "SlovakLabels[01]", "SlovakLabels[0", "", "errorcaption", "DateSetText"}) {
        EXPECT_FALSE(slots.assign(target, "x")) << target;
    }
    EXPECT_EQ(slots, MainWindowTextSlots{});
}

TEST(TextSlots, DateDialogSlotsTakeTheirRows) {
    // Numbers 9 and 60 get no text here; their rows go to widgets, so only the four slot fields
    // and the title are checked by value.
    const LanguageTexts texts(
        {{"54", "open"}, {"55", "timeouts"}, {"56", "setup"}, {"57", "set"}, {"38", "caption"}});
    DateDialogTextSlots slots;
    std::vector<std::string> widgets;
    applyLanguageTexts(dateDialogTextTable(), texts,
                       [&](std::string_view target, const std::string& text) {
                           if (!slots.assign(target, text)) {
                               widgets.emplace_back(target);
                           }
                       });
    EXPECT_EQ(slots.PortOpenFailedText, "open");
    EXPECT_EQ(slots.TimeoutsFailedText, "timeouts");
    EXPECT_EQ(slots.PortSetupFailedText, "setup");
    EXPECT_EQ(slots.DateSetText, "set");
    // The three non-slot rows arrive in table order: the title, the close button and the HTML
    // label.
    EXPECT_EQ(widgets, (std::vector<std::string>{"TfSetDate.Caption", "AdvGlowButton2.Caption",
                                                 "Label1.HTMLText"}));
}

} // namespace
} // namespace vorpanel
