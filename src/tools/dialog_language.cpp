/*
 * Builds the functions that load a language file's texts into the port and date dialogs. Each
 * applier keeps a text table, the file path and the language name. When run on a dialog, it calls
 * applyLanguageTexts, which hands each target and text to the dialog's setLanguageText.
 */
#include "tools/dialog_language.h"

#include "lang/texttables.h"

#include <span>
#include <utility>

namespace vorpanel {

namespace {

template <typename Dialog>
std::function<void(Dialog&)> dialogLanguage(std::span<const LanguageTextRow> table,
                                            std::filesystem::path languageFile,
                                            std::string languageName) {
    // The path and name are moved into the closure so the applier keeps its own copies, while the
    // table is held only as a span view.
    return [table, file = std::move(languageFile), name = std::move(languageName)](Dialog& dialog) {
        applyLanguageTexts(table, file, name,
                           [&](std::string_view target, const std::string& text) {
                               dialog.setLanguageText(target, text);
                           });
    };
}

} // namespace

TfSetPort::TextApplier portDialogLanguage(std::filesystem::path languageFile,
                                          std::string languageName) {
    // The layout's texts, then those of the device binding.
    auto layout = dialogLanguage<TfSetPort>(portDialogTextTable(), languageFile, languageName);
    auto device = dialogLanguage<TfSetPort>(portDialogDeviceTextTable(), std::move(languageFile),
                                            std::move(languageName));
    return [layout = std::move(layout), device = std::move(device)](TfSetPort& dialog) {
        // The layout texts are applied first, then the texts of the device binding.
        layout(dialog);
        device(dialog);
    };
}

TfSetDate::TextApplier dateDialogLanguage(std::filesystem::path languageFile,
                                          std::string languageName) {
    return dialogLanguage<TfSetDate>(dateDialogTextTable(), std::move(languageFile),
                                     std::move(languageName));
}

} // namespace vorpanel
