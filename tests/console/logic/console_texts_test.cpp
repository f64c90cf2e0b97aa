// The operator's messages for exceptions and the port-open hints, taken from the language's
// texts by number: each kind of failure gets its own text with what it names filled in.

#include "console/logic/console_texts.h"
#include "console/logic/settings.h"
#include "console/logic/table_print_settings.h"
#include "console/logic/xlsx_export.h"
#include "devicelink/alcosensor_texts.h"
#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <stdexcept>

namespace vorpanel {
namespace {

// Templates keyed by number, as a language file gives them; %1 and %2 mark what each failure
// names. Numbers 3 and 11 are the menu captions the port hints use.
LanguageTexts someTexts() {
    return LanguageTexts({{"3", "Nastaven\xED"},
                          {"11", "Port"},
                          {"400", "perm"},
                          {"401", "busy"},
                          {"402", "missing; choose in %1."},
                          {"406", "save %1: %2."},
                          {"407", "no folder"},
                          {"408", "no right"},
                          {"409", "full"},
                          {"410", "read-only"},
                          {"411", "rows"},
                          {"412", "columns"},
                          {"413", "cell %1"},
                          {"414", "book %1"},
                          {"415", "not text %1"},
                          {"416", "store %1"},
                          {"417", "remove %1"},
                          {"474", "read %1: %2."},
                          {"475", "%1 lacks %2."},
                          {"476", "value %1 in %2."},
                          {"478", "no file"},
                          {"479", "a folder"},
                          {"480", "gone from COM%1"},
                          {"481", "time-outs"},
                          {"482", "line"},
                          {"483", "unknown"},
                          {"484", "no file %1"}});
}

// make builds each exception fresh behind a std::exception pointer, so errorText sees only the
// base type and has to choose the text from the dynamic type.
struct Case {
    const char* name;
    std::function<std::unique_ptr<std::exception>()> make;
    std::string expected;
};

TEST(ConsoleTexts, EachFailureHasItsText) {
    using Kind = PrintSettingsError::Kind;
    const std::error_code gone(ENOENT, std::generic_category());
    // For writes, ENOENT means the folder is missing (407); for reads, it means the file is
    // missing (478), and ENOTDIR names the folder. Write failures fill template 406 and read
    // failures fill 474, with the path as %1 and the reason as %2.
    const std::vector<Case> cases{
        {"missing folder", [] { return std::make_unique<FileError>(ENOENT, "x", "/a/t.csv"); },
         "save /a/t.csv: no folder."},
        {"no right", [] { return std::make_unique<FileError>(EACCES, "x", "t.csv"); },
         "save t.csv: no right."},
        {"disk full", [] { return std::make_unique<FileError>(ENOSPC, "x", "t.csv"); },
         "save t.csv: full."},
        {"read-only", [] { return std::make_unique<FileError>(EROFS, "x", "t.csv"); },
         "save t.csv: read-only."},
        {"file to read missing",
         [] { return std::make_unique<FileError>(ENOENT, "x", "/a/t.txt", FileAccess::Read); },
         "read /a/t.txt: no file."},
        {"folder of the file to read missing",
         [] { return std::make_unique<FileError>(ENOTDIR, "x", "/a/t.txt", FileAccess::Read); },
         "read /a/t.txt: no folder."},
        {"file to read unreadable",
         [] { return std::make_unique<FileError>(EACCES, "x", "t.txt", FileAccess::Read); },
         "read t.txt: no right."},
        {"file to read is a folder",
         [] { return std::make_unique<FileError>(EISDIR, "x", "t", FileAccess::Read); },
         "read t: a folder."},
        {"rows",
         [] { return std::make_unique<WorkbookError>(WorkbookError::Reason::TooManyRows, ""); },
         "rows"},
        {"columns",
         [] { return std::make_unique<WorkbookError>(WorkbookError::Reason::TooManyColumns, ""); },
         "columns"},
        {"cell",
         [] { return std::make_unique<WorkbookError>(WorkbookError::Reason::CellTooLong, "3/2"); },
         "cell 3/2"},
        {"library",
         [] { return std::make_unique<WorkbookError>(WorkbookError::Reason::Library, "oops"); },
         "book oops"},
        {"not text",
         [] { return std::make_unique<SettingsError>(SettingsError::Kind::NotText, "Jezyk", "m"); },
         "not text Jezyk"},
        {"cannot store",
         [] { return std::make_unique<SettingsError>(SettingsError::Kind::CannotStore, "A", "m"); },
         "store A"},
        {"cannot remove",
         [] {
             return std::make_unique<SettingsError>(SettingsError::Kind::CannotRemove, "B", "m");
         },
         "remove B"},
        {"print file unreadable",
         [gone] {
             return std::make_unique<PrintSettingsError>(Kind::Unreadable, "/x/Vorpanel.ini", "",
                                                         gone);
         },
         "read /x/Vorpanel.ini: no file."},
        {"print section missing",
         [] { return std::make_unique<PrintSettingsError>(Kind::NoSection, "V.ini", ""); },
         "V.ini lacks PRINTSETTINGS."},
        {"print value wrong",
         [] { return std::make_unique<PrintSettingsError>(Kind::BadValue, "V.ini", "MarginTop"); },
         "value MarginTop in V.ini."},
        {"another exception keeps its text",
         [] { return std::make_unique<std::runtime_error>("as it is"); }, "as it is"},
    };
    const LanguageTexts texts = someTexts();
    for (const Case& c : cases) {
        // The temporary from make() binds to errorText's reference and lives until the end of the
        // full expression.
        EXPECT_EQ(errorText(*c.make(), texts), c.expected) << c.name;
    }
}

TEST(ConsoleTexts, TheLinksOwnMessagesInTheLanguage) {
    // Only the link's own messages are replaced, matched whole: disconnectedText carries the port
    // number into 480. Text merely built from kTextDisconnected and a digit passes through
    // unchanged, as do parser texts and the empty string.
    const std::vector<std::pair<std::string, std::string>> cases{
        {disconnectedText(3), "gone from COM3"},
        {disconnectedText(12), "gone from COM12"},
        {kTextTimeoutsRejected, "time-outs"},
        {kTextLineStateRejected, "line"},
        {kTextUnknownHandlerError, "unknown"},
        {fileOpenFailedText("/a/b.txt"), "no file /a/b.txt"},
        // A parser's or a handler's own text is not the link's.
        {"Niepoprawny rekord", "Niepoprawny rekord"},
        {std::string(kTextDisconnected) + "3", std::string(kTextDisconnected) + "3"},
        {"", ""},
    };
    const LanguageTexts texts = someTexts();
    for (const auto& [error, expected] : cases) {
        // With an empty LanguageTexts no template is found, so every message, disconnectedText's
        // included, comes back as given.
        EXPECT_EQ(linkErrorText(error, texts), expected) << error;
        // A language file without the texts: the link's own words.
        EXPECT_EQ(linkErrorText(error, LanguageTexts()), error) << error;
    }
}

TEST(ConsoleTexts, RareFileReasonIsTheSystemsOwn) {
    // EMFILE has no numbered text, so the reason comes from the system.
    const std::string text = errorText(FileError(EMFILE, "x", "t.csv"), someTexts());
    // rfind at position 0 only tests that the text starts with the write template's prefix; the
    // next line checks that a reason followed it.
    EXPECT_EQ(text.rfind("save t.csv: ", 0), 0u) << text;
    EXPECT_NE(text, "save t.csv: .") << text;
}

TEST(ConsoleTexts, LoadingPrintSettingsTellsWhichFileAndKey) {
    const LanguageTexts texts = someTexts();
    try {
        // The path does not exist, so loading throws a PrintSettingsError of kind Unreadable that
        // carries ENOENT.
        loadTablePrintSettings("/nonexistent-vorpanel/Vorpanel.ini");
        FAIL() << "loaded";
    } catch (const PrintSettingsError& error) {
        EXPECT_EQ(errorText(error, texts), "read /nonexistent-vorpanel/Vorpanel.ini: no file.");
    }
    try {
        // A value that Borders does not accept makes the error name that key.
        parsePrintSettings("[PRINTSETTINGS]\nBorders=round\n");
        FAIL() << "parsed";
    } catch (const PrintSettingsError& error) {
        EXPECT_EQ(error.kind(), PrintSettingsError::Kind::BadValue);
        EXPECT_EQ(error.key(), "Borders");
    }
}

TEST(ConsoleTexts, HintsNameThePortMenuByItsCaptions) {
    const PortOpenHints hints = portOpenHints(someTexts());
    EXPECT_EQ(hints.permission, "perm");
    EXPECT_EQ(hints.busy, "busy");
    // %1 of template 402 is filled with captions 3 and 11 joined by " / ", the menu path to the
    // port setting.
    EXPECT_EQ(hints.missing, "missing; choose in Nastaven\xED / Port.");
}

TEST(ConsoleTexts, TemplateFillsOneAndTwo) {
    // %1 and %2 are replaced wherever they stand; a lone % and unknown markers such as %3 stay as
    // written.
    EXPECT_EQ(fillTemplate("%1 and %2", "a", "b"), "a and b");
    EXPECT_EQ(fillTemplate("%2 before %1", "a", "b"), "b before a");
    EXPECT_EQ(fillTemplate("only %1", "a"), "only a");
    EXPECT_EQ(fillTemplate("100%", "a"), "100%");
    EXPECT_EQ(fillTemplate("%3 stays", "a", "b"), "%3 stays");
}

} // namespace
} // namespace vorpanel
