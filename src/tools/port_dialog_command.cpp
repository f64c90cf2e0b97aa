/*
 * Builds, wires and shows one port dialog per call and reports whether it was confirmed.
 */
#include "tools/port_dialog_command.h"

namespace vorpanel {

bool runPortDialog(QWidget* owner, SettingsStore& settings, const PortDialogServices& services) {
    TfSetPort dialog(owner, settings, services.applyTexts, services.devices);
    dialog.setDialogs(*services.dialogs);
    dialog.setErrorText(services.errorText, services.errorCaption);
    // Within the dialog, accept is called only by bOKClick, after the choice was written.
    return services.dialogs->exec(dialog) == QDialog::Accepted;
}

} // namespace vorpanel
