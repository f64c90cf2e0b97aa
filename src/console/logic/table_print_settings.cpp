/*
 * Reads and writes the table print settings as one INI section and formats the date, time and
 * page-number texts printed with the table. A key table, built once, pairs each key name with a
 * function that formats one settings member and another that parses and stores it. Writing a
 * section walks that table in order. Parsing walks the file's lines and applies each known key
 * found inside the section to default settings. Replacing the section rewrites a whole INI text
 * with every other section kept, and loading and saving wrap these with file reading, error
 * context and an atomic write.
 */
#include "console/logic/table_print_settings.h"

#include "platform/atomic_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

namespace vorpanel {

namespace {

// ---- date and time -------------------------------------------------------------------

std::string twoDigits(int value) {
    // Pads to two characters only: 7 gives "07", 45 stays "45".
    std::string s = std::to_string(value);
    return s.size() < 2 ? "0" + s : s;
}

// The token must already be lower case, so "YYYY", "Yyyy" and "yyyy" all match; a token running
// past the end of the text does not match, and `at` must not exceed the text's size.
bool startsWithNoCase(std::string_view text, std::size_t at, std::string_view token) {
    if (text.size() - at < token.size())
        return false;
    for (std::size_t i = 0; i < token.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != token[i])
            return false;
    return true;
}

// ---- INI values ------------------------------------------------------------------------

std::string escapeValue(std::string_view value) {
    // Backslash, CR and LF are escaped so a multi-line value stays on one INI line; unescapeValue
    // reverses this exactly, so any string round-trips.
    std::string out;
    for (char c : value) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A lone trailing backslash, or a backslash followed by anything but a backslash, 'r' or 'n',
// gives nothing, which makes the key's value invalid.
std::optional<std::string> unescapeValue(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            out += value[i];
            continue;
        }
        if (++i == value.size())
            return std::nullopt;
        switch (value[i]) {
        case '\\':
            out += '\\';
            break;
        case 'r':
            out += '\r';
            break;
        case 'n':
            out += '\n';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

// Spaces and tabs go from both ends, a carriage return only from the end.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// std::to_chars without a format writes the shortest text that reads back to the same double, so
// 2.5 becomes "2.5" and 0.1 stays "0.1".
std::string formatNumber(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The whole trimmed text must be the number, read independently of the locale with no leading '+';
// from_chars accepts infinity and NaN, which isfinite then rejects.
std::optional<double> parseNumber(std::string_view text) {
    text = trim(text);
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Out-of-range values and trailing characters such as "12pt" both come back as nothing.
std::optional<int> parseInt(std::string_view text) {
    text = trim(text);
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Only "1" and "0" are accepted after trimming; words such as "true" make the value invalid.
std::optional<bool> parseBool(std::string_view text) {
    text = trim(text);
    if (text == "1")
        return true;
    if (text == "0")
        return false;
    return std::nullopt;
}

template <typename E, std::size_t N>
std::string enumName(E value, const std::array<std::pair<E, std::string_view>, N>& names) {
    for (const auto& [e, name] : names)
        if (e == value)
            return std::string(name);
    return {};
}

template <typename E, std::size_t N>
std::optional<E> enumValue(std::string_view text,
                           const std::array<std::pair<E, std::string_view>, N>& names) {
    // Case-insensitive after trimming, so " Grid" reads as TableBorders::Grid.
    text = trim(text);
    for (const auto& [e, name] : names)
        if (equalNoCase(text, name))
            return e;
    return std::nullopt;
}

constexpr std::array<std::pair<TableBorders, std::string_view>, 4> kBorderNames{{
    {TableBorders::None, "none"},
    {TableBorders::Outline, "outline"},
    {TableBorders::Inner, "inner"},
    {TableBorders::Grid, "grid"},
}};
constexpr std::array<std::pair<PrintPosition, std::string_view>, 7> kPositionNames{{
    {PrintPosition::None, "none"},
    {PrintPosition::TopLeft, "topleft"},
    {PrintPosition::TopCenter, "topcenter"},
    {PrintPosition::TopRight, "topright"},
    {PrintPosition::BottomLeft, "bottomleft"},
    {PrintPosition::BottomCenter, "bottomcenter"},
    {PrintPosition::BottomRight, "bottomright"},
}};
constexpr std::array<std::pair<PageOrientation, std::string_view>, 2> kOrientationNames{{
    {PageOrientation::Portrait, "portrait"},
    {PageOrientation::Landscape, "landscape"},
}};
constexpr std::array<std::pair<TableFit, std::string_view>, 2> kFitNames{{
    {TableFit::Split, "split"},
    {TableFit::Scale, "scale"},
}};

// One key of the section: how it is written and how it is read back (false: not valid).
struct Key {
    std::string name;
    std::function<std::string(const TablePrintSettings&)> write;
    std::function<bool(TablePrintSettings&, std::string_view)> read;
};

// A key over one value of the settings: `at` finds the value in the settings (const or
// not), `format` writes it, `parse` reads it back (no value: not valid, nothing set).
template <typename At, typename Format, typename Parse>
Key key(std::string name, At at, Format format, Parse parse) {
    // Writer and reader share one accessor, so a key always formats and parses the same member.
    // The reader assigns only on success and otherwise returns false, which parsePrintSettings
    // turns into a BadValue error naming the key.
    return {std::move(name), [at, format](const TablePrintSettings& s) { return format(at(s)); },
            [at, parse](TablePrintSettings& s, std::string_view v) {
                auto value = parse(v);
                if (value)
                    at(s) = *value;
                return value.has_value();
            }};
}

template <typename T> auto member(T TablePrintSettings::*field) {
    // The reference is const exactly when the settings are, so one accessor serves both the const
    // writer and the mutable reader.
    return [field](auto& s) -> auto& {
        return s.*field;
    };
}

template <typename T> auto fontMember(PrintFont TablePrintSettings::*font, T PrintFont::*field) {
    return [ font, field ](auto& s) -> auto& {
        return (s.*font).*field;
    };
}

std::string boolText(bool value) {
    return value ? "1" : "0";
}

// Font sizes in points: 1 to 200.
std::optional<int> parsePointSize(std::string_view text) {
    // Text that is not an integer, such as "10.5", fails parseInt, so fractional sizes are invalid
    // too.
    auto value = parseInt(text);
    if (!value || *value < 1 || *value > 200)
        return std::nullopt;
    return value;
}

// Lengths in millimetres: 0 to 1000.
std::optional<double> parseMillimetres(std::string_view text) {
    auto value = parseNumber(text);
    if (!value || *value < 0 || *value > 1000)
        return std::nullopt;
    return value;
}

// Escaped like the text keys but, unlike them, an empty name is invalid.
std::optional<std::string> parseFontName(std::string_view text) {
    auto name = unescapeValue(text);
    if (name && name->empty())
        return std::nullopt;
    return name;
}

Key textKey(std::string name, std::string TablePrintSettings::*field) {
    return key(std::move(name), member(field), escapeValue, unescapeValue);
}

Key boolKey(std::string name, bool TablePrintSettings::*field) {
    return key(std::move(name), member(field), boolText, parseBool);
}

Key mmKey(std::string name, double TablePrintSettings::*field) {
    return key(std::move(name), member(field), formatNumber, parseMillimetres);
}

template <typename E, std::size_t N>
Key enumKey(std::string name, E TablePrintSettings::*field,
            const std::array<std::pair<E, std::string_view>, N>& names) {
    return key(
        std::move(name), member(field), [&names](E value) { return enumName(value, names); },
        [&names](std::string_view text) { return enumValue(text, names); });
}

void addFontKeys(std::vector<Key>& keys, const std::string& prefix,
                 PrintFont TablePrintSettings::*font) {
    keys.push_back(
        key(prefix + "FontName", fontMember(font, &PrintFont::family), escapeValue, parseFontName));
    keys.push_back(key(
        prefix + "FontSize", fontMember(font, &PrintFont::pointSize),
        [](int size) { return std::to_string(size); }, parsePointSize));
    keys.push_back(
        key(prefix + "FontBold", fontMember(font, &PrintFont::bold), boolText, parseBool));
    keys.push_back(
        key(prefix + "FontItalic", fontMember(font, &PrintFont::italic), boolText, parseBool));
}

const std::vector<Key>& keys() {
    // Built once, on first use. The push order is the key order in every written section, e.g.
    // HeaderFontName, HeaderFontSize, HeaderFontBold, HeaderFontItalic.
    static const std::vector<Key> table = [] {
        using S = TablePrintSettings;
        std::vector<Key> k;
        k.push_back(enumKey("Borders", &S::borders, kBorderNames));
        k.push_back(mmKey("BorderWidth", &S::borderWidthMm));
        k.push_back(boolKey("RepeatHeader", &S::repeatHeader));
        k.push_back(boolKey("Centered", &S::centered));
        k.push_back(enumKey("FitToPage", &S::fit, kFitNames));
        addFontKeys(k, "Header", &S::headerFont);
        addFontKeys(k, "Cell", &S::cellFont);
        addFontKeys(k, "Title", &S::titleFont);
        addFontKeys(k, "Footer", &S::footerFont);
        k.push_back(enumKey("DatePosition", &S::datePosition, kPositionNames));
        k.push_back(textKey("DateFormat", &S::dateFormat));
        k.push_back(boolKey("ShowTime", &S::showTime));
        k.push_back(textKey("TimeFormat", &S::timeFormat));
        k.push_back(enumKey("TitlePosition", &S::titlePosition, kPositionNames));
        k.push_back(textKey("Title", &S::title));
        k.push_back(enumKey("PageNumberPosition", &S::pageNumberPosition, kPositionNames));
        k.push_back(textKey("PageNumberPrefix", &S::pageNumberPrefix));
        k.push_back(textKey("PageNumberSeparator", &S::pageNumberSeparator));
        k.push_back(mmKey("MarginLeft", &S::marginLeftMm));
        k.push_back(mmKey("MarginTop", &S::marginTopMm));
        k.push_back(mmKey("MarginRight", &S::marginRightMm));
        k.push_back(mmKey("MarginBottom", &S::marginBottomMm));
        k.push_back(mmKey("CellPadding", &S::cellPaddingMm));
        k.push_back(mmKey("HeaderSpacing", &S::headerSpacingMm));
        k.push_back(enumKey("Orientation", &S::orientation, kOrientationNames));
        return k;
    }();
    return table;
}

// A section header line "[name]" gives the name; anything else gives nothing.
std::optional<std::string_view> sectionName(std::string_view line) {
    // Blanks are ignored outside and inside the brackets, so "  [ Name ] " gives "Name"; "[]"
    // gives an empty name.
    line = trim(line);
    if (line.size() < 2 || line.front() != '[' || line.back() != ']')
        return std::nullopt;
    return trim(line.substr(1, line.size() - 2));
}

// A final newline adds no empty last line, and empty text gives no lines. One carriage return
// before each newline is dropped, so CRLF files split like LF ones.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::string readWholeFile(const std::filesystem::path& path) {
    try {
        return readFileBytes(path);
    } catch (const FileError& error) {
        // The path and the system error code are kept, so the message tells which file and why.
        throw PrintSettingsError(PrintSettingsError::Kind::Unreadable, path, {}, error.code());
    }
}

std::string printSettingsErrorMessage(PrintSettingsError::Kind kind,
                                      const std::filesystem::path& file, const std::string& key,
                                      std::error_code code) {
    // Errors raised while parsing text carry no path, so the message leaves it out;
    // loadTablePrintSettings rethrows them with the path.
    const std::string where = file.empty() ? std::string() : " (" + file.string() + ")";
    switch (kind) {
    case PrintSettingsError::Kind::Unreadable:
        return "cannot read the print settings" + where + ": " + code.message();
    case PrintSettingsError::Kind::NoSection:
        return "no section " + std::string(kPrintSettingsSection) + where;
    case PrintSettingsError::Kind::BadValue:
        break;
    }
    return "invalid value of " + key + " in section " + std::string(kPrintSettingsSection) + where;
}

} // namespace

// Bases initialise before members, so the message is formed from file and key before they are
// moved into the members.
PrintSettingsError::PrintSettingsError(Kind kind, std::filesystem::path file, std::string key,
                                       std::error_code code)
    : std::runtime_error(printSettingsErrorMessage(kind, file, key, code)), kind_(kind),
      file_(std::move(file)), key_(std::move(key)), code_(code) {}

std::string formatPrintDateTime(std::string_view format, const CivilDateTime& when) {
    std::string out;
    // afterHour makes "m" and "mm" mean minutes right after an hour token. Other tokens clear it
    // but literal characters do not, so "hh:mm" at 14:05 prints "14:05" while "mm" alone prints
    // the month; "n" and "nn" always mean minutes.
    bool afterHour = false;
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        // Text between a pair of the same quote, double or single, is copied without the quotes;
        // an unclosed quote copies the rest of the format.
        if (c == '"' || c == '\'') {
            const std::size_t end = format.find(c, i + 1);
            const std::size_t stop = end == std::string_view::npos ? format.size() : end;
            out.append(format.substr(i + 1, stop - i - 1));
            i = stop == format.size() ? stop : stop + 1;
            continue;
        }
        // Longer tokens are tried first, so "yyyy" is not read as two "yy" nor "dd" as two "d"; a
        // lone "y" matches nothing and is copied as a literal.
        if (startsWithNoCase(format, i, "yyyy")) {
            out += std::to_string(when.year);
            i += 4;
        } else if (startsWithNoCase(format, i, "yy")) {
            out += twoDigits(when.year % 100);
            i += 2;
        } else if (startsWithNoCase(format, i, "dd")) {
            out += twoDigits(when.day);
            i += 2;
        } else if (startsWithNoCase(format, i, "d")) {
            out += std::to_string(when.day);
            i += 1;
        } else if (startsWithNoCase(format, i, "mm") || startsWithNoCase(format, i, "nn")) {
            const bool minutes = afterHour || std::tolower(static_cast<unsigned char>(c)) == 'n';
            out += twoDigits(minutes ? when.minute : when.month);
            afterHour = false;
            i += 2;
            continue;
        } else if (startsWithNoCase(format, i, "m") || startsWithNoCase(format, i, "n")) {
            const bool minutes = afterHour || std::tolower(static_cast<unsigned char>(c)) == 'n';
            out += std::to_string(minutes ? when.minute : when.month);
            afterHour = false;
            i += 1;
            continue;
        } else if (startsWithNoCase(format, i, "hh")) {
            out += twoDigits(when.hour);
            afterHour = true;
            i += 2;
            continue;
        } else if (startsWithNoCase(format, i, "h")) {
            out += std::to_string(when.hour);
            afterHour = true;
            i += 1;
            continue;
        } else if (startsWithNoCase(format, i, "ss")) {
            out += twoDigits(when.second);
            i += 2;
        } else if (startsWithNoCase(format, i, "s")) {
            out += std::to_string(when.second);
            i += 1;
        } else {
            out += c;
            i += 1;
            continue;
        }
        afterHour = false;
    }
    return out;
}

std::string printDateText(const TablePrintSettings& settings, const CivilDateTime& when) {
    // The time follows after one space, which is left out when the date format produces nothing.
    std::string text = formatPrintDateTime(settings.dateFormat, when);
    if (settings.showTime) {
        if (!text.empty())
            text += ' ';
        text += formatPrintDateTime(settings.timeFormat, when);
    }
    return text;
}

std::string pageNumberText(const TablePrintSettings& settings, int page, int pageCount) {
    // Prefix "Page " and separator " of " with page 2 of 6 give "Page 2 of 6".
    return settings.pageNumberPrefix + std::to_string(page) + settings.pageNumberSeparator +
           std::to_string(pageCount);
}

std::string printSettingsSection(const TablePrintSettings& settings) {
    // One key=value line per key, each value in its formatter's form.
    std::string out = "[" + std::string(kPrintSettingsSection) + "]\n";
    for (const Key& key : keys())
        out += key.name + "=" + key.write(settings) + "\n";
    return out;
}

TablePrintSettings parsePrintSettings(std::string_view iniText) {
    // Starts from the defaults, so keys the file lacks keep their default values.
    TablePrintSettings settings;
    bool inSection = false;
    bool found = false;
    for (std::string_view line : splitLines(iniText)) {
        if (auto name = sectionName(line)) {
            // Section names match case-insensitively; when the section appears more than once
            // every occurrence is read, and a later value overrides an earlier one.
            inSection = equalNoCase(*name, kPrintSettingsSection);
            found = found || inSection;
            continue;
        }
        const std::string_view trimmed = trim(line);
        // Lines outside the section, blank lines and lines starting with ';' or '#' are skipped,
        // as are lines without '='.
        if (!inSection || trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#')
            continue;
        // The first '=' splits the line, so a value may contain '='. Only the key is trimmed: text
        // values keep their surrounding spaces, while the number, boolean and enum parsers trim
        // their own input.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view keyName = trim(line.substr(0, equals));
        const auto key = std::find_if(keys().begin(), keys().end(),
                                      [&](const Key& k) { return equalNoCase(keyName, k.name); });
        // Keys of other versions are ignored, so a newer file still loads.
        if (key == keys().end())
            continue;
        if (!key->read(settings, line.substr(equals + 1)))
            throw PrintSettingsError(PrintSettingsError::Kind::BadValue, {}, key->name);
    }
    // A file without the section fails even if all else is well formed; an empty section counts as
    // found.
    if (!found)
        throw PrintSettingsError(PrintSettingsError::Kind::NoSection, {}, {});
    return settings;
}

std::string replacePrintSettingsSection(std::string_view iniText,
                                        const TablePrintSettings& settings) {
    std::string out;
    bool inSection = false;
    bool written = false;
    // The first occurrence is replaced by freshly written keys; later occurrences are dropped,
    // their lines skipped while inSection holds. Every other line is copied with an LF ending, so
    // a CRLF file comes back with LF.
    for (std::string_view line : splitLines(iniText)) {
        if (auto name = sectionName(line)) {
            inSection = equalNoCase(*name, kPrintSettingsSection);
            if (inSection) {
                if (!written)
                    out += printSettingsSection(settings);
                written = true;
                continue;
            }
        }
        if (!inSection) {
            out.append(line);
            out += '\n';
        }
    }
    if (!written) {
        // An appended section is set off by a blank line: "a=1\n" becomes "a=1\n\n[...", while
        // empty text gets the section alone.
        if (!out.empty() && out.substr(out.size() >= 2 ? out.size() - 2 : 0) != "\n\n")
            out += '\n';
        out += printSettingsSection(settings);
    }
    return out;
}

TablePrintSettings loadTablePrintSettings(const std::filesystem::path& iniPath) {
    // readWholeFile's errors already carry the path; parse errors carry none and are rethrown with
    // it, keeping the kind, key and code.
    const std::string text = readWholeFile(iniPath);
    try {
        return parsePrintSettings(text);
    } catch (const PrintSettingsError& error) {
        throw PrintSettingsError(error.kind(), iniPath, error.key(), error.code());
    }
}

void saveTablePrintSettings(const std::filesystem::path& iniPath,
                            const TablePrintSettings& settings) {
    // Other sections of an existing file are kept; a pipe or a device has none to keep.
    std::string existing;
    std::error_code error;
    // The error_code overload keeps a missing path from throwing, so saving to a new file writes
    // only this section; an existing file that cannot be read still throws Unreadable.
    if (std::filesystem::is_regular_file(iniPath, error))
        existing = readWholeFile(iniPath);
    writeFileAtomically(iniPath, replacePrintSettingsSection(existing, settings));
}

} // namespace vorpanel
