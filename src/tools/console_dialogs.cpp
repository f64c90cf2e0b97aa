/*
 * Implements the real modal boxes and file dialogs behind the ConsoleDialogs seam: the base
 * class's default information and question boxes, and the standard subclass's error box, save and
 * open dialogs, dialog runner and URL opener. Each box is built on the stack, made
 * application-modal and run with exec(), so the call returns only once the operator has answered.
 * standardConsoleDialogs hands out one shared instance for dialogs whose host supplies none.
 */
#include "tools/console_dialogs.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace vorpanel {

void StandardConsoleDialogs::errorBox(QWidget* owner, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, owner);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void ConsoleDialogs::informationBox(QWidget* owner, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, owner);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

bool ConsoleDialogs::questionBox(QWidget* owner, const QString& caption, const QString& text,
                                 const QString& yes, const QString& no) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, owner);
    box.setWindowModality(Qt::ApplicationModal);
    QPushButton* yesButton = box.addButton(yes, QMessageBox::YesRole);
    QPushButton* noButton = box.addButton(no, QMessageBox::NoRole);
    box.setDefaultButton(yesButton);
    // Making `no` the escape button means Esc or the window's close button clicks it, so closing
    // the box answers no.
    box.setEscapeButton(noButton);
    box.exec();
    // The yes button is compared by pointer, so any other way of ending the box gives false.
    return box.clickedButton() == yesButton;
}

QString StandardConsoleDialogs::saveFileName(QWidget* owner, const QString& filter,
                                             const QString& defaultSuffix,
                                             const QString& suggestedName) {
    QFileDialog dialog(owner, QString(), QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt appends the suffix to a typed name that has none; for example, "run1" with suffix "zdf"
    // becomes run1.zdf.
    dialog.setDefaultSuffix(defaultSuffix);
    // Turning off ReadOnly keeps the dialog's file model writable, so folders can be made or
    // renamed from within it.
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (!suggestedName.isEmpty()) {
        dialog.selectFile(suggestedName);
    }
    // A cancelled dialog, or an accepted one with no file, gives an empty string, which callers
    // read as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

QString StandardConsoleDialogs::openFileName(QWidget* owner, const QString& filter,
                                             const QString& defaultSuffix) {
    QFileDialog dialog(owner, QString(), QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A name that does not exist is accepted; reading it then fails.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

int StandardConsoleDialogs::exec(QDialog& dialog) {
    return dialog.exec();
}

void StandardConsoleDialogs::openUrl(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

ConsoleDialogs& standardConsoleDialogs() {
    // This function-local static is built at the first call and shared by every caller until the
    // program ends.
    static StandardConsoleDialogs dialogs;
    return dialogs;
}

} // namespace vorpanel
