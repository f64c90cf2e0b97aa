#include "lang/langfile.h"

#include <ini.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <system_error>

namespace vorpanel {

LanguageTexts::LanguageTexts(const std::vector<Pair>& pairs) {
    for (const auto& [key, text] : pairs) {
        add(key, text);
    }
}

void LanguageTexts::add(std::string key, std::string text) {
    if (index_.emplace(key, pairs_.size()).second) {
        pairs_.emplace_back(std::move(key), std::move(text));
    }
}

const LanguageTexts::Pair* LanguageTexts::find(std::string_view key) const {
    const auto it = index_.find(key);
    return it == index_.end() ? nullptr : &pairs_[it->second];
}

std::string LanguageTexts::text(int number) const {
    return value(std::to_string(number));
}

std::string LanguageTexts::value(std::string_view key) const {
    const Pair* pair = find(key);
    return pair ? pair->second : std::string();
}

bool LanguageTexts::contains(std::string_view key) const {
    return find(key) != nullptr;
}

namespace {

// The same test as inih's, so that the reader and inih agree on what opens a section.
bool isBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// inih sees the content through this reader, one line at a time. The reader frames the lines
// (whole lines only, cut at kLongestLanguageLine or a NUL, always ending in LF), and after
// each section line it hands over one marker line, so the handler learns of every section,
// including those without keys (inih reports sections only with their keys).
struct ParseState {
    std::string_view content;
    std::size_t next = 0;   // first byte of content not yet framed
    std::string line;       // the line being handed over, LF included
    std::size_t handed = 0; // bytes of `line` already handed over
    bool firstLine = true;
    bool markerDue = false;  // the previous line opened a section
    bool markerLine = false; // `line` is a marker line

    std::vector<std::string>* names = nullptr; // collects section names
    std::set<std::string, std::less<>> named;  // the names collected so far
    std::string_view wanted;                   // section whose pairs are collected
    LanguageTexts* texts = nullptr;
};

bool opensSection(std::string_view line, bool firstLine) {
    if (firstLine && line.starts_with(kByteOrderMark)) {
        line.remove_prefix(kByteOrderMark.size());
    }
    const auto start = std::find_if_not(line.begin(), line.end(), isBlank);
    return start != line.end() && *start == '[';
}

bool frameNextLine(ParseState& state) {
    state.handed = 0;
    state.markerLine = false;
    if (state.markerDue) {
        state.markerDue = false;
        state.markerLine = true;
        state.line = "section=\n";
        return true;
    }
    if (state.next >= state.content.size()) {
        return false;
    }
    const std::string_view rest = state.content.substr(state.next);
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    state.next += std::min(end + 1, rest.size());
    std::string_view text = rest.substr(0, end);
    text = text.substr(0, std::min({text.find('\0'), text.size(), kLongestLanguageLine}));
    state.markerDue = opensSection(text, state.firstLine);
    state.firstLine = false;
    state.line.assign(text);
    state.line.push_back('\n');
    return true;
}

// fgets-style: at most num - 1 bytes of the current line; the rest on the next call.
char* readLine(char* buffer, int num, void* stream) {
    auto& state = *static_cast<ParseState*>(stream);
    if (num <= 1) {
        return nullptr;
    }
    if (state.handed >= state.line.size() && !frameNextLine(state)) {
        return nullptr;
    }
    const std::size_t count =
        std::min(static_cast<std::size_t>(num - 1), state.line.size() - state.handed);
    std::memcpy(buffer, state.line.data() + state.handed, count);
    buffer[count] = '\0';
    state.handed += count;
    return buffer;
}

int onPair(void* user, const char* section, const char* name, const char* value) {
    auto& state = *static_cast<ParseState*>(user);
    if (state.markerLine) {
        if (state.names && *section != '\0' && state.named.emplace(section).second) {
            state.names->emplace_back(section);
        }
    } else if (state.texts && state.wanted == section) {
        state.texts->add(name, value ? value : "");
    }
    return 1;
}

char kStartCommentPrefixes[] = ";#";
char kInlineCommentPrefixes[] = ";";

// Debian's inih takes its options at run time, process-wide; they are set before every parse,
// under one lock, so nothing else in the process can change them half-way. Its defaults are
// not the common INI rules: an indented line continues the previous text, " ;" starts a
// comment inside a text, and a line over 199 bytes is split, its tail read as a line of its
// own (which could define a key that the file never wrote).
void parse(ParseState& state) {
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    ini_allow_multiline = false;
    ini_allow_inline_comments = false;
    ini_inline_comment_prefixes = kInlineCommentPrefixes;
    ini_start_comment_prefixes = kStartCommentPrefixes;
    ini_allow_bom = true;
    ini_allow_no_value = false;
    ini_stop_on_first_error = false;
    // A growing heap buffer, large enough that the reader's lines always fit whole.
    ini_use_stack = false;
    ini_allow_realloc = true;
    ini_initial_alloc = 256;
    ini_max_line = static_cast<int>(kLongestLanguageLine + 64);
    // Malformed lines are skipped; an allocation failure leaves what was read so far.
    ini_parse_stream(readLine, &state, onPair, &state);
}

std::string readWholeFile(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return {};
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

std::vector<std::string> parseLanguageNames(std::string_view content) {
    std::vector<std::string> names;
    ParseState state;
    state.content = content;
    state.names = &names;
    parse(state);
    return names;
}

LanguageTexts parseLanguageTexts(std::string_view content, std::string_view language) {
    LanguageTexts texts;
    if (language.empty()) {
        return texts;
    }
    ParseState state;
    state.content = content;
    state.wanted = language;
    state.texts = &texts;
    parse(state);
    return texts;
}

std::vector<std::string> readLanguageNames(const std::filesystem::path& file) {
    return parseLanguageNames(readWholeFile(file));
}

LanguageTexts readLanguageTexts(const std::filesystem::path& file, std::string_view language) {
    return parseLanguageTexts(readWholeFile(file), language);
}

std::string readLanguageText(const std::filesystem::path& file, std::string_view language,
                             int number) {
    return readLanguageTexts(file, language).text(number);
}

std::filesystem::path findLanguageFile(const std::filesystem::path& executableDir,
                                       const std::filesystem::path& installedDataDir) {
    std::error_code error;
    const auto beside = executableDir / kLanguageFileName;
    if (std::filesystem::is_regular_file(beside, error)) {
        return beside;
    }
    const auto installed = installedDataDir / kLanguageFileName;
    if (std::filesystem::is_regular_file(installed, error)) {
        return installed;
    }
    return beside;
}

} // namespace vorpanel
