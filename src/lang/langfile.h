#pragma once
// The language file lang.ini: one section per language, named by the language; inside a
// section, lines "number=text" in Windows-1250 bytes. Reading never fails: what the file does
// not supply (no file, no section, no number) is the empty text.
//
// The INI rules are the common ones, the same on every call:
// - "[name]" opens a section; a section name is kept as written between the brackets (up to
//   49 bytes). Sections are listed once each, in the order of their first appearance; a
//   section given twice adds its lines to the first one. The empty name is no language.
// - "key=text" (or "key: text"): blanks around the separator and at both ends are removed;
//   the text runs to the end of the line, so ';' and '#' inside a text are text. Quotation
//   marks are part of the text.
// - Lines whose first non-blank character is ';' or '#' are comments; blank lines, and lines
//   that are neither a section nor a key, are skipped. An indented line is an ordinary line,
//   never the continuation of the previous text.
// - A key given twice in a section: the first one counts.
// - Lines end with LF or CR LF; a UTF-8 byte-order mark at the very start is skipped. A line
//   is read up to kLongestLanguageLine bytes and up to a NUL byte; the rest of that line is
//   ignored (it never becomes a line of its own).

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorpanel {

inline constexpr std::string_view kLanguageFileName = "lang.ini";
inline constexpr std::size_t kLongestLanguageLine = 8192;

// The number=text pairs of one section, in file order, each key once.
class LanguageTexts {
public:
    using Pair = std::pair<std::string, std::string>;

    LanguageTexts() = default;
    // Keeps the first pair of each key.
    explicit LanguageTexts(const std::vector<Pair>& pairs);

    // Adds a pair unless the key is already there.
    void add(std::string key, std::string text);

    // The text of a number, looked up by its decimal form ("7"); empty when absent.
    std::string text(int number) const;
    // The text of a key as written in the file; empty when absent.
    std::string value(std::string_view key) const;
    bool contains(std::string_view key) const;

    const std::vector<Pair>& pairs() const { return pairs_; }
    bool empty() const { return pairs_.empty(); }

private:
    const Pair* find(std::string_view key) const;

    std::vector<Pair> pairs_;
    std::map<std::string, std::size_t, std::less<>> index_; // key -> position in pairs_
};

// Section names of language-file content, in file order.
std::vector<std::string> parseLanguageNames(std::string_view content);
// The pairs of the section named exactly `language` (case-sensitive).
LanguageTexts parseLanguageTexts(std::string_view content, std::string_view language);

// The same, read from the file anew on every call; an unreadable file reads as empty.
std::vector<std::string> readLanguageNames(const std::filesystem::path& file);
LanguageTexts readLanguageTexts(const std::filesystem::path& file, std::string_view language);
std::string readLanguageText(const std::filesystem::path& file, std::string_view language,
                             int number);

// lang.ini beside the executable when it is there, else the one in the installed data folder
// (share/vorpanel) when that is there, else the path beside the executable (which then reads
// as an absent file). Call it at each use: a file may appear or go while the program runs.
std::filesystem::path findLanguageFile(const std::filesystem::path& executableDir,
                                       const std::filesystem::path& installedDataDir);

} // namespace vorpanel
