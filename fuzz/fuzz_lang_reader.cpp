// libFuzzer target: language-file content through the section list, the section reader and
// the text tables. Checks what every caller relies on, not only the absence of crashes.

#include "lang/langfile.h"
#include "lang/texttables.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace {

// __builtin_trap ends the process at once, which libFuzzer reports as a crash and keeps the input.
void require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// A carriage return still counts as one line; only a line feed or a NUL breaks it.
bool isOneLine(std::string_view text) {
    return text.find('\n') == std::string_view::npos && text.find('\0') == std::string_view::npos;
}

void checkTexts(const vorpanel::LanguageTexts& texts) {
    std::set<std::string> keys;
    for (const auto& [key, text] : texts.pairs()) {
        // A repeated key fails here, so pairs() must never list a key twice.
        require(keys.insert(key).second);
        require(isOneLine(key) && isOneLine(text));
        require(text.size() <= vorpanel::kLongestLanguageLine);
        // value must return the same text that pairs() gives for the key.
        require(texts.value(key) == text);
    }
    for (const auto table : {vorpanel::mainWindowTextTable(), vorpanel::portDialogTextTable(),
                             vorpanel::dateDialogTextTable()}) {
        std::size_t calls = 0;
        vorpanel::applyLanguageTexts(table, texts,
                                     [&](std::string_view target, const std::string& text) {
                                         require(!target.empty() && isOneLine(text));
                                         ++calls;
                                     });
        // However few keys the texts hold, the callback must run as many times as the table has
        // entries.
        require(calls == table.size());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);

    const auto names = vorpanel::parseLanguageNames(content);
    std::set<std::string> seen;
    for (const auto& name : names) {
        require(!name.empty() && isOneLine(name));
        require(seen.insert(name).second);
    }
    // The same content gives the same answer: nothing is kept between calls.
    require(vorpanel::parseLanguageNames(content) == names);

    // At most four sections are read, which bounds the time spent on each input.
    for (std::size_t i = 0; i < std::min<std::size_t>(names.size(), 4); ++i) {
        checkTexts(vorpanel::parseLanguageTexts(content, names[i]));
    }
    // A fixed name is read as well, whether or not the content lists it, so an absent section goes
    // through the same checks.
    checkTexts(vorpanel::parseLanguageTexts(content, "Polski"));
    return 0;
}
