#pragma once
// Qt's own dialogs and buttons (the file and print dialogs, a box's standard buttons) in the
// operator's language: Qt's translation for the language code the language file gives its
// section (text 599, e.g. "cs"). Without a translation for the code Qt's English stays.

#include <QTranslator>

#include <memory>
#include <string>

namespace vorpanel {

class QtDialogLanguage {
public:
    QtDialogLanguage() = default;
    QtDialogLanguage(const QtDialogLanguage&) = delete;
    QtDialogLanguage& operator=(const QtDialogLanguage&) = delete;
    ~QtDialogLanguage();

    // Replaces the translation this object installed before; true when Qt has one for `code`.
    bool apply(const std::string& code);

private:
    void remove();

    std::unique_ptr<QTranslator> translator_;
};

} // namespace vorpanel
