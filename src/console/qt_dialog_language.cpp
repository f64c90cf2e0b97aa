/*
 * Keeps at most one Qt translator installed on the application, owned by translator_; apply
 * removes the previous one before loading another.
 */
#include "console/qt_dialog_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>

namespace vorpanel {

QtDialogLanguage::~QtDialogLanguage() {
    remove();
}

void QtDialogLanguage::remove() {
    if (translator_) {
        QCoreApplication::removeTranslator(translator_.get());
        translator_.reset();
    }
}

bool QtDialogLanguage::apply(const std::string& code) {
    // Removing first means an empty or unknown code leaves Qt's untranslated texts, not the
    // previous language.
    remove();
    if (code.empty()) {
        return false;
    }
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + QString::fromLatin1(code.c_str()),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    translator_ = std::move(translator);
    return true;
}

} // namespace vorpanel
