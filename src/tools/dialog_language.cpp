#include "tools/dialog_language.h"

#include "lang/texttables.h"

#include <utility>

namespace vorpanel {

TfSetPort::TextApplier portDialogLanguage(std::filesystem::path languageFile,
                                          std::string languageName) {
    return [file = std::move(languageFile), name = std::move(languageName)](TfSetPort& dialog) {
        applyLanguageTexts(portDialogTextTable(), file, name,
                           [&](std::string_view target, const std::string& text) {
                               dialog.setLanguageText(target, text);
                           });
    };
}

TfSetDate::TextApplier dateDialogLanguage(std::filesystem::path languageFile,
                                          std::string languageName) {
    return [file = std::move(languageFile), name = std::move(languageName)](TfSetDate& dialog) {
        applyLanguageTexts(dateDialogTextTable(), file, name,
                           [&](std::string_view target, const std::string& text) {
                               dialog.setLanguageText(target, text);
                           });
    };
}

} // namespace vorpanel
