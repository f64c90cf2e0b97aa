#pragma once
// The --lang NAME and --lang-file PATH options of the subcommands that write the table,
// and the table's words they lead to.

#include "console/logic/fst_block.h"
#include "lang/langfile.h"
#include "lang/language.h"

#include <filesystem>
#include <optional>
#include <string>

namespace vorpanel::cli {

struct LanguageOption {
    std::string language{kDefaultLanguage}; // Windows-1250, as the language file names it
    std::string argument{kDefaultLanguage}; // as given, for messages
    std::optional<std::filesystem::path> file;

    // Takes `value` for --lang or --lang-file; false for any other option. Throws
    // UsageError for a bad value.
    bool take(const std::string& option, const std::string& value);
};

// The table's words in the chosen language. A language the file does not hold is a bad
// argument: a script would otherwise get a table without headers.
FstTexts readFstTexts(const LanguageOption& option);
// Every text of the chosen language, after the same checks.
LanguageTexts readLanguageTextsOf(const LanguageOption& option);

} // namespace vorpanel::cli
