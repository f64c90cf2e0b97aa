/*
 * Gives every tool dialog the same fixed, modal frame and runs FormShow each time the program
 * shows one.
 */
#include "tools/fixed_dialog.h"

#include <QShowEvent>

namespace vorpanel {

FixedDialog::FixedDialog(QWidget* owner) : QDialog(owner) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
}

void FixedDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Shows made by the window system, such as restoring a minimized window, skip FormShow.
    if (!event->spontaneous()) {
        FormShow();
    }
}

} // namespace vorpanel
