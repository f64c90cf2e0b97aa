#pragma once
// The port command of the main window (menu "Ustawienia" / "Port", toolbar `bSetPort`).

#include "tools/tf_set_port.h"

#include <functional>

class QWidget;

namespace vorpanel {

class SettingsStore;

struct PortDialogServices {
    TfSetPort::TextApplier applyTexts; // e.g. portDialogLanguage(file, LanguageName)
    SerialDeviceLister devices = detectSerialDevices;
    // Its boxes, and the modal showing of the dialog itself.
    ConsoleDialogs* dialogs = &standardConsoleDialogs();
    // A choice that cannot be stored: its message and the box's caption (Windows-1250).
    TfSetPort::ErrorTexter errorText;
    std::string errorCaption;
};

// Builds the dialog for this showing, shows it and destroys it. True when the operator
// confirmed: the choice is stored and the window runs its connection routine (FormShow).
bool runPortDialog(QWidget* owner, SettingsStore& settings, const PortDialogServices& services);

} // namespace vorpanel
