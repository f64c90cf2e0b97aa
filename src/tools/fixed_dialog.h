#pragma once
// The frame of the tool dialogs: modal, fixed in size, a title bar with a close button, and
// a show handler (FormShow) that runs each time the program shows the dialog.

#include <QDialog>

class QShowEvent;

namespace vorpanel {

class FixedDialog : public QDialog {
public:
    explicit FixedDialog(QWidget* owner);

    // The dialog's own show handler.
    virtual void FormShow() = 0;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace vorpanel
