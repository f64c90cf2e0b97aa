#pragma once
// TfSetPort: the port dialog. The operator picks COM1..COM10, stored as the list position
// in `CommPort`, and may bind the chosen COM name to one of the serial devices present,
// stored as the device path in `Ports/COM<n>`.

#include "tools/console_dialogs.h"
#include "tools/detected_serial_device.h"
#include "tools/fixed_dialog.h"

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QComboBox;
class QGroupBox;
class QPushButton;

namespace vorpanel {

class SettingsStore;

class TfSetPort : public FixedDialog {
    Q_OBJECT
public:
    // Sets the dialog's language texts; runs at each showing, before the stored port is read.
    using TextApplier = std::function<void(TfSetPort&)>;

    TfSetPort(QWidget* owner, SettingsStore& settings, TextApplier applyTexts = {},
              SerialDeviceLister devices = detectSerialDevices);

    // Where a failure to store the choice is shown (a real box unless replaced).
    void setDialogs(ConsoleDialogs& dialogs) { dialogs_ = &dialogs; }
    // The operator's message for that failure and its box's caption, in the current language
    // (Windows-1250); without them the exception's own text and no caption.
    using ErrorTexter = std::function<std::string(const std::exception&)>;
    void setErrorText(ErrorTexter errorText, std::string caption) {
        errorText_ = std::move(errorText);
        errorCaption_ = std::move(caption);
    }

    // Runs each time the dialog is shown: texts, then the stored port preselected.
    void FormShow() override;
    // The operator picked a port (also the same one again).
    void cBoxChange();
    // The operator picked a device for the chosen port.
    void cDeviceChange();
    // Stores the choice and closes the dialog as confirmed.
    void bOKClick();
    // Closes the dialog; nothing is stored.
    void bAnulujClick();

    // Sets one target of the dialog's text table (portDialogTextTable) to Windows-1250 text:
    // the widget it names; false when it names none.
    bool setLanguageText(std::string_view target, const std::string& text);

    // Controls, under their design names.
    QGroupBox* GroupBox1;
    QComboBox* cBox;
    QPushButton* bOK;
    QPushButton* bAnuluj;
    // The device bound to the chosen COM name; first item: no binding (the default device).
    QGroupBox* GroupBoxDevice;
    QComboBox* cDevice;

private:
    // Fills the device list for list position `position` and selects its stored binding.
    void fillDevices(int position);

    SettingsStore& settings_;
    TextApplier applyTexts_;
    SerialDeviceLister devices_;
    std::vector<DetectedSerialDevice> detected_; // asked once per showing
    // The device list's words ("%1" is the device), Polish until the texts are applied.
    QString defaultDeviceText_ = QStringLiteral("Domy\u015Blne: %1");
    QString notConnectedText_ = QStringLiteral("%1 (niepod\u0142\u0105czone)");
    ConsoleDialogs* dialogs_ = &standardConsoleDialogs();
    ErrorTexter errorText_;
    std::string errorCaption_;
};

} // namespace vorpanel
