/*
 * Builds the port dialog at fixed positions around two linked lists: the COM position in cBox and,
 * for that position, the device list that fillDevices fills. FormShow applies the texts,
 * preselects the stored port and asks for the present devices once per showing. Operator picks
 * arrive through activated and enable OK. bOKClick writes the port, plus the binding when it
 * changed, in one writeSettings call. It accepts only when that write succeeded.
 */
#include "tools/tf_set_port.h"

#include "console/logic/settings.h"
#include "platform/qt/qstring_cp1250.h"
#include "tools/core/port_choice.h"
#include "tools/widget_text.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>

namespace vorpanel {

namespace {} // namespace

TfSetPort::TfSetPort(QWidget* owner, SettingsStore& settings, TextApplier applyTexts,
                     SerialDeviceLister devices)
    : FixedDialog(owner), settings_(settings), applyTexts_(std::move(applyTexts)),
      devices_(std::move(devices)) {
    setObjectName("fSetPort");
    setWindowTitle(QStringLiteral("Ustawienia"));

    // A group box at height `top` holding one drop-down list.
    auto listInGroup = [this](const QString& title, const char* groupName, int top,
                              const char* listName, QGroupBox*& group) {
        group = new QGroupBox(title, this);
        group->setObjectName(groupName);
        group->setGeometry(8, top, 257, 49);
        auto* list = new QComboBox(group);
        list->setObjectName(listName);
        list->setGeometry(9, 17, 240, 21);
        list->setEditable(false);
        return list;
    };
    cBox = listInGroup(QStringLiteral("Port szeregowy"), "GroupBox1", 8, "cBox", GroupBox1);
    for (const std::string& name : portChoiceNames()) {
        cBox->addItem(QString::fromStdString(name));
    }
    // No selection until FormShow reads the stored port.
    cBox->setCurrentIndex(-1);
    cDevice =
        listInGroup(QStringLiteral("Urządzenie"), "GroupBoxDevice", 63, "cDevice", GroupBoxDevice);
    // fillDevices enables it once a port is selected.
    cDevice->setEnabled(false);

    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setObjectName("bOK");
    bOK->setGeometry(128, 119, 65, 25);
    // Enabled only by an operator pick in either list, so even unchanged settings need a pick
    // before OK.
    bOK->setEnabled(false);
    bOK->setDefault(true);
    bAnuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    bAnuluj->setObjectName("bAnuluj");
    bAnuluj->setGeometry(200, 119, 65, 25);

    setFixedSize(274, 152);
    setTabOrder(cBox, cDevice);
    setTabOrder(cDevice, bOK);
    setTabOrder(bOK, bAnuluj);

    // `activated` comes from the operator only, also for the item already selected; a
    // selection made by the program leaves the button as it is.
    connect(cBox, &QComboBox::activated, this, [this] { cBoxChange(); });
    connect(cDevice, &QComboBox::activated, this, [this] { cDeviceChange(); });
    connect(bOK, &QPushButton::clicked, this, [this] { bOKClick(); });
    connect(bAnuluj, &QPushButton::clicked, this, [this] { bAnulujClick(); });
}

void TfSetPort::FormShow() {
    if (applyTexts_) {
        applyTexts_(*this);
    }
    std::optional<int> position;
    try {
        // A stored value that portChoiceFromSetting maps to no position also leaves the list
        // without a selection.
        position = portChoiceFromSetting(readSetting(settings_, kSettingCommPort));
    } catch (const SettingsError&) {
        // A stored value that cannot be read leaves the list without a selection.
    }
    // A program-made selection emits no activated, so OK stays disabled after the preselection.
    cBox->setCurrentIndex(position.value_or(-1));
    // Without a lister the list holds only the default item, plus a not-connected item when a
    // binding is stored.
    detected_ = devices_ ? devices_() : std::vector<DetectedSerialDevice>{};
    fillDevices(cBox->currentIndex());
}

void TfSetPort::cBoxChange() {
    // Picking the same port again still refills the list, which resets the device choice to the
    // stored binding.
    fillDevices(cBox->currentIndex());
    bOK->setEnabled(true);
}

void TfSetPort::cDeviceChange() {
    // The device list is enabled only with a port selected, so this check only guards a pick with
    // no port.
    if (cBox->currentIndex() >= 0) {
        bOK->setEnabled(true);
    }
}

void TfSetPort::fillDevices(int position) {
    cDevice->clear();
    // -1 means no port, and the list is left empty and disabled.
    if (position < 0) {
        cDevice->setEnabled(false);
        return;
    }
    cDevice->setEnabled(true);
    // Example: position 0 (COM1) gives "/dev/ttyS0", shown as "Domyślne: /dev/ttyS0" until the
    // texts are applied.
    const QString fallback = QStringLiteral("/dev/ttyS%1").arg(position);
    // Empty item data marks the default item, meaning no binding.
    cDevice->addItem(QString(defaultDeviceText_).replace(QStringLiteral("%1"), fallback),
                     QString());
    cDevice->setItemData(0, QStringLiteral("/dev/ttyS%1").arg(position), Qt::ToolTipRole);
    for (const DetectedSerialDevice& device : detected_) {
        QString label = device.description.isEmpty()
                            ? device.systemPath
                            : device.description + QStringLiteral(" – ") + device.systemPath;
        // The binding stores bindingPath and findData compares it; the tool tip prefers the stable
        // path when one exists.
        cDevice->addItem(label, device.bindingPath());
        cDevice->setItemData(cDevice->count() - 1,
                             device.stablePath.isEmpty() ? device.systemPath : device.stablePath,
                             Qt::ToolTipRole);
    }
    QString bound;
    try {
        // Binding names count from 1: position 2 reads the binding of COM3.
        bound = fromCp1250(readSetting(settings_, portBindingSettingName(position + 1)));
    } catch (const SettingsError&) {
        // Shown as the default; the operator can store a new binding.
    }
    // An empty or unreadable binding matches the default item's empty data, index 0.
    int selected = cDevice->findData(bound);
    if (selected < 0) {
        // A bound device that is not plugged in now keeps its binding unless changed.
        cDevice->addItem(QString(notConnectedText_).replace(QStringLiteral("%1"), bound), bound);
        selected = cDevice->count() - 1;
    }
    cDevice->setCurrentIndex(selected);
}

void TfSetPort::bOKClick() {
    const int position = cBox->currentIndex();
    // Reachable with no selection only through a direct call, because OK is disabled until the
    // operator picks.
    if (position < 0) {
        return;
    }
    try {
        // Both values or neither: a port stored without its binding would open another
        // device than the one chosen.
        const std::string key = portBindingSettingName(position + 1);
        // The default item's empty data stores an empty binding.
        const std::string chosen = toCp1250Lossy(cDevice->currentData().toString());
        std::vector<std::pair<std::string, std::string>> values{
            {std::string(kSettingCommPort), portChoiceToSetting(position)}};
        bool bindingChanged = true; // an unreadable binding is replaced
        try {
            // The port is always written, but the binding only when it differs from what is
            // stored.
            bindingChanged = readSetting(settings_, key) != chosen;
        } catch (const SettingsError&) {
        }
        if (bindingChanged) {
            values.emplace_back(key, chosen);
        }
        // Both pairs go to writeSettings in one call.
        writeSettings(settings_, values);
    } catch (const SettingsError& error) {
        // Not stored: the dialog stays open, so the operator sees that nothing changed.
        dialogs_->errorBox(this, fromCp1250(errorCaption_),
                           errorText_ ? fromCp1250(errorText_(error))
                                      : QString::fromStdString(error.what()));
        return;
    }
    // Reached only after a successful write, so Accepted means the choice was stored.
    accept();
}

void TfSetPort::bAnulujClick() {
    reject();
}

bool TfSetPort::setLanguageText(std::string_view target, const std::string& text) {
    // These two targets are the device list's words, not widgets. Their "%1" becomes the device
    // path in fillDevices, which FormShow runs after the texts are applied.
    if (target == "DefaultDeviceText") {
        defaultDeviceText_ = fromCp1250(text);
        return true;
    }
    if (target == "NotConnectedText") {
        notConnectedText_ = fromCp1250(text);
        return true;
    }
    return setWidgetText(*this, target, fromCp1250(text));
}

} // namespace vorpanel
