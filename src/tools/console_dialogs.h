#pragma once
// Every modal box, file dialog and outside call of the windows and the dialogs (the main
// window, the port dialog, the FST clock dialog) goes through this one seam, so tests
// replace it and never block.

#include <QString>
#include <QUrl>

class QDialog;
class QWidget;

namespace vorpanel {

class ConsoleDialogs {
public:
    virtual ~ConsoleDialogs() = default;

    // An error box: error icon, OK button, application-modal. owner may be null; caption
    // may be empty.
    virtual void errorBox(QWidget* owner, const QString& caption, const QString& text) = 0;
    // An information box: information icon, OK button, application-modal. Not pure, so
    // seams written before it keep compiling; the default is the real box.
    virtual void informationBox(QWidget* owner, const QString& caption, const QString& text);
    // A question box with two buttons, `yes` the default: question icon, application-modal.
    // True when `yes` was chosen; closing the box answers `no`. Not pure, as informationBox.
    virtual bool questionBox(QWidget* owner, const QString& caption, const QString& text,
                             const QString& yes, const QString& no);
    // Save and open dialogs; an empty result means cancelled. filter is in Qt's form,
    // "Zentor Data File (*.zdf)".
    virtual QString saveFileName(QWidget* owner, const QString& filter,
                                 const QString& defaultSuffix, const QString& suggestedName) = 0;
    virtual QString openFileName(QWidget* owner, const QString& filter,
                                 const QString& defaultSuffix) = 0;
    // Runs a dialog modally and returns its result code.
    virtual int exec(QDialog& dialog) = 0;
    virtual void openUrl(const QUrl& url) = 0;
};

// The real boxes and dialogs.
class StandardConsoleDialogs : public ConsoleDialogs {
public:
    void errorBox(QWidget* owner, const QString& caption, const QString& text) override;
    QString saveFileName(QWidget* owner, const QString& filter, const QString& defaultSuffix,
                         const QString& suggestedName) override;
    QString openFileName(QWidget* owner, const QString& filter,
                         const QString& defaultSuffix) override;
    int exec(QDialog& dialog) override;
    void openUrl(const QUrl& url) override;
};

// The real ones, for a dialog whose host gives none.
ConsoleDialogs& standardConsoleDialogs();

} // namespace vorpanel
