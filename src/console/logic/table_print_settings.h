#pragma once
// How the FST table prints: borders, general layout, fonts, date and time, title, page
// numbers, margins, spacing and orientation. Lengths are in millimetres, font sizes in
// points, texts in Windows-1250 bytes. The settings live for the run; the operator may
// store them in, and load them from, the section "PRINTSETTINGS" of Vorpanel.ini.

#include "console/logic/civil_date_time.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace vorpanel {

inline constexpr std::string_view kPrintSettingsSection = "PRINTSETTINGS";

// The print settings could not be loaded: the file could not be read (code() says why), it
// has no section "PRINTSETTINGS", or a key's value is not valid. what() says it in English
// for the log; the window tells the operator from kind(), file() and key().
class PrintSettingsError : public std::runtime_error {
public:
    enum class Kind { Unreadable, NoSection, BadValue };
    PrintSettingsError(Kind kind, std::filesystem::path file, std::string key,
                       std::error_code code = {});
    Kind kind() const { return kind_; }
    const std::filesystem::path& file() const { return file_; } // empty for a text alone
    const std::string& key() const { return key_; }             // BadValue: the key
    std::error_code code() const { return code_; }              // Unreadable: the reason

private:
    Kind kind_;
    std::filesystem::path file_;
    std::string key_;
    std::error_code code_;
};

enum class TableBorders { None, Outline, Inner, Grid };
enum class PrintPosition {
    None,
    TopLeft,
    TopCenter,
    TopRight,
    BottomLeft,
    BottomCenter,
    BottomRight
};
enum class PageOrientation { Portrait, Landscape };
// A table wider than the page: its columns continue on further pages, or the whole
// table is scaled down to the page width.
enum class TableFit { Split, Scale };

struct PrintFont {
    std::string family;
    int pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool operator==(const PrintFont&) const = default;
};

struct TablePrintSettings {
    // Borders
    TableBorders borders = TableBorders::Grid;
    double borderWidthMm = 0.2;
    // General
    bool repeatHeader = true;
    bool centered = false;
    TableFit fit = TableFit::Scale;
    // Fonts
    PrintFont headerFont{"DejaVu Sans", 10, true, false};
    PrintFont cellFont{"DejaVu Sans", 10, false, false};
    PrintFont titleFont{"DejaVu Sans", 14, true, false};
    PrintFont footerFont{"DejaVu Sans", 8, false, false};
    // Date and time
    PrintPosition datePosition = PrintPosition::None;
    std::string dateFormat = "dd/mm/yyyy";
    bool showTime = false;
    std::string timeFormat = "hh:nn";
    // Title
    PrintPosition titlePosition = PrintPosition::TopCenter;
    std::string title;
    // Pages
    PrintPosition pageNumberPosition = PrintPosition::BottomRight;
    std::string pageNumberPrefix;
    std::string pageNumberSeparator = "/";
    // Margins
    double marginLeftMm = 15;
    double marginTopMm = 15;
    double marginRightMm = 15;
    double marginBottomMm = 15;
    // Spacing
    double cellPaddingMm = 1.0;
    double headerSpacingMm = 3.0; // between the title/date band and the table, and above the footer
    // Orientation
    PageOrientation orientation = PageOrientation::Portrait;

    bool operator==(const TablePrintSettings&) const = default;
};

// Formats with the tokens d, dd, m, mm, yy, yyyy (date), h, hh, n, nn, s, ss (time);
// text in double or single quotes and every other character are copied as they are.
// In a time format "m"/"mm" right after an hour token means minutes as well.
std::string formatPrintDateTime(std::string_view format, const CivilDateTime& when);

// The text printed at the date position: the date, then the time when asked for.
std::string printDateText(const TablePrintSettings& settings, const CivilDateTime& when);

// The text printed at the page number position, e.g. "1/3".
std::string pageNumberText(const TablePrintSettings& settings, int page, int pageCount);

// The section as lines "Key=Value" under "[PRINTSETTINGS]" (with line ends).
std::string printSettingsSection(const TablePrintSettings& settings);

// Reads the settings from the text of an INI file. Keys missing from the section keep their
// defaults. Throws PrintSettingsError when the section is missing or a value is not valid
// (naming the key).
TablePrintSettings parsePrintSettings(std::string_view iniText);

// `iniText` with its section "PRINTSETTINGS" replaced by the settings (added at the end
// when missing); other sections and lines stay as they are.
std::string replacePrintSettingsSection(std::string_view iniText,
                                        const TablePrintSettings& settings);

// File forms of the above. Loading throws PrintSettingsError naming the file when it cannot
// be read or its section is not valid; saving replaces the file only once the new content is
// complete (FileError when it cannot be written).
TablePrintSettings loadTablePrintSettings(const std::filesystem::path& iniPath);
void saveTablePrintSettings(const std::filesystem::path& iniPath,
                            const TablePrintSettings& settings);

} // namespace vorpanel
