/*
 * Turns the --lang and --lang-file options into a language file and the texts of one language in
 * it. take keeps two forms of the name: the Windows-1250 bytes used to look the language up, and
 * the raw argument used in messages. readLanguageTextsOf picks the file, checks that it opens,
 * checks that the language is listed in it and only then reads its texts. readFstTexts narrows
 * those texts to the table's words.
 */
#include "cli/language_option.h"

#include "cli/command.h"
#include "console/logic/fst_language.h"
#include "lang/langfile.h"
#include "platform/cp1250.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace vorpanel::cli {

namespace {

namespace fs = std::filesystem;

// Resolves the running program through /proc/self/exe. If that link cannot be read, it falls back
// to the current working directory.
fs::path executableDir() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::current_path() : self.parent_path();
}

// An explicit --lang-file path is used as given. Otherwise findLanguageFile searches the
// executable's directory and the share/vorpanel directory beside its parent; for
// /opt/vp/bin/vorpanel-cli that is /opt/vp/share/vorpanel.
fs::path languageFileOf(const LanguageOption& option) {
    if (option.file) {
        return *option.file;
    }
    const fs::path dir = executableDir();
    return findLanguageFile(dir, dir.parent_path() / "share" / "vorpanel");
}

} // namespace

bool LanguageOption::take(const std::string& option, const std::string& value) {
    if (option == "--lang") {
        const auto name = utf8ToCp1250(value);
        // The file's language names are compared as Windows-1250 bytes, so a name with no
        // Windows-1250 form, or an empty one, could never match and is refused as a usage error.
        if (!name || name->empty()) {
            throw UsageError("--lang needs a language name in UTF-8 that Windows-1250 "
                             "can hold, not '" +
                             value + "'");
        }
        language = *name;
        argument = value;
        return true;
    }
    if (option == "--lang-file") {
        if (value.empty()) {
            throw UsageError("--lang-file needs a path");
        }
        file = value;
        return true;
    }
    return false;
}

FstTexts readFstTexts(const LanguageOption& option) {
    return fstLanguageTexts(readLanguageTextsOf(option));
}

LanguageTexts readLanguageTextsOf(const LanguageOption& option) {
    const fs::path file = languageFileOf(option);
    // Opening the file once up front gives a readable errno message before readLanguageNames
    // touches it.
    if (!std::ifstream(file, std::ios::binary)) {
        throw std::runtime_error("cannot read the language file '" + file.string() +
                                 "': " + std::strerror(errno));
    }
    const std::vector<std::string> names = readLanguageNames(file);
    if (std::find(names.begin(), names.end(), option.language) == names.end()) {
        std::string known;
        for (const std::string& name : names) {
            // The listed names are converted back to UTF-8, so the message shows them in the same
            // encoding as the argument.
            known += (known.empty() ? "" : ", ") + cp1250ToUtf8(name);
        }
        throw UsageError("language '" + option.argument + "' is not in '" + file.string() +
                         "' (languages: " + (known.empty() ? "none" : known) + ")");
    }
    return readLanguageTexts(file, option.language);
}

} // namespace vorpanel::cli
