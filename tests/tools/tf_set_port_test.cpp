/*
 * Tests the serial-port settings dialog `TfSetPort` and `runPortDialog`. `runWith` builds
 * `PortDialogServices` with optional language texts and a device lister. It replaces the modal
 * loop with a callback that shows the dialog and lets each test act as the operator, then returns
 * whether the choice was confirmed. Settings live in `MemorySettingsStore` or `RefusingStore`.
 * "CommPort" holds the zero-based index of the chosen item, and "Ports/COMn" holds the device
 * bound to that port. The two values are stored together or not at all, and a failure shows an
 * error box.
 */
#include "console/logic/settings.h"
#include "tools/dialog_language.h"
#include "tools/port_dialog_command.h"
#include "tools/tf_set_port.h"

#include "recording_dialogs.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>

using namespace vorpanel;

namespace {

// The operator picks an item from the list, as the drop-down does (also the same item).
void pick(QComboBox* box, int index) {
    // `setCurrentIndex` alone does not emit `activated`, so it is emitted by hand. It is emitted
    // even for the already-selected index, which the dialog treats as a choice that enables OK.
    box->setCurrentIndex(index);
    emit box->activated(index);
}

using Recorded = vorpanel::test::RecordedBox;
using vorpanel::test::BoxIcon;

// Each entry gives a description, a system name and a stable name. The second device has only a
// system name, which exercises the fallback binding.
std::vector<DetectedSerialDevice> twoAdapters() {
    return {
        {"FTDI FT232R USB UART", "/dev/ttyUSB0", "/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0"},
        {"", "/dev/ttyACM0", ""},
    };
}

// Runs the port command; `operate` plays the operator on the shown dialog.
bool runWith(SettingsStore& settings, const std::function<void(TfSetPort&)>& operate,
             TfSetPort::TextApplier texts = {}, SerialDeviceLister devices = twoAdapters,
             std::vector<Recorded>* messages = nullptr) {
    PortDialogServices services;
    services.applyTexts = std::move(texts);
    services.devices = std::move(devices);
    vorpanel::test::RecordingDialogs dialogs;
    // With no vector given, any message box fails the test.
    dialogs.onBox = [messages](const Recorded& box) {
        if (messages == nullptr) {
            QFAIL("unexpected message box");
            return;
        }
        messages->push_back(box);
    };
    dialogs.onExec = [&](QDialog& shown) {
        auto& dialog = static_cast<TfSetPort&>(shown);
        dialog.show();
        operate(dialog);
        // A dialog still visible after `operate` was never closed by the operator, so it counts as
        // rejected; hiding it keeps it from staying shown after `runWith` returns.
        const int result = dialog.isVisible() ? QDialog::Rejected : dialog.result();
        dialog.hide();
        return result;
    };
    services.dialogs = &dialogs;
    return runPortDialog(nullptr, settings, services);
}

// A store that refuses to write one value.
class RefusingStore : public MemorySettingsStore {
public:
    // Only writes to `refused_` throw, and the error text names the setting; other writes reach
    // the memory store. Tests seed values through the base-class `write` to bypass the refusal.
    explicit RefusingStore(std::string refused) : refused_(std::move(refused)) {}
    void write(std::string_view name, std::string_view value) override {
        if (name == refused_) {
            throw SettingsError("The setting " + refused_ + " cannot be stored");
        }
        MemorySettingsStore::write(name, value);
    }

private:
    std::string refused_;
};

} // namespace

class TfSetPortTest : public QObject {
    Q_OBJECT

private slots:
    void layoutAsDesigned();
    void firstUseStoresThePickedPort();
    void storedPortIsPreselectedWithOkDisabled();
    void storedValueSelects_data();
    void storedValueSelects();
    void cancelStoresNothing();
    void closeButtonStoresNothing();
    void languageTextsAtEachShowing();
    void missingLanguageGivesEmptyTexts();
    void bindingToADetectedDevice();
    void storedBindingIsShownAndKept();
    void defaultDeviceClearsABinding();
    void bindingIsStoredInTheCodePage();
    void changingOnlyTheDeviceEnablesOk();
    void failedStoreIsShownAndKeepsTheDialogOpen();
    void oneRefusedValueStoresNothing_data();
    void oneRefusedValueStoresNothing();
    void unreadableBindingIsReplaced();
    void devicesAreListedOncePerShowing();
};

// Without a language applier, the default texts stay. The list has ten entries, COM1 to COM10,
// with none selected and OK disabled.
void TfSetPortTest::layoutAsDesigned() {
    MemorySettingsStore settings;
    TfSetPort dialog(nullptr, settings, {}, twoAdapters);
    QCOMPARE(dialog.windowTitle(), QString("Ustawienia"));
    QCOMPARE(dialog.GroupBox1->title(), QString("Port szeregowy"));
    QCOMPARE(dialog.bOK->text(), QString("OK"));
    QCOMPARE(dialog.bAnuluj->text(), QString("Anuluj"));
    QCOMPARE(dialog.cBox->count(), 10);
    QCOMPARE(dialog.cBox->itemText(0), QString("COM1"));
    QCOMPARE(dialog.cBox->itemText(9), QString("COM10"));
    QVERIFY(!dialog.cBox->isEditable());
    QCOMPARE(dialog.cBox->currentIndex(), -1);
    QVERIFY(!dialog.bOK->isEnabled());
    QVERIFY(dialog.isModal());
}

// The device list is disabled until a port is picked. Picking index 2, the item COM3, stores "2",
// because the stored value is the zero-based index.
void TfSetPortTest::firstUseStoresThePickedPort() {
    MemorySettingsStore settings;
    const bool confirmed = runWith(settings, [](TfSetPort& d) {
        QCOMPARE(d.cBox->currentIndex(), -1);
        QVERIFY(!d.bOK->isEnabled());
        QVERIFY(!d.cDevice->isEnabled());
        pick(d.cBox, 2);
        QVERIFY(d.bOK->isEnabled());
        QTest::mouseClick(d.bOK, Qt::LeftButton);
    });
    QVERIFY(confirmed);
    QCOMPARE(readSetting(settings, "CommPort"), std::string("2"));
    // Nothing bound: the default device stays in force and no binding is written.
    QVERIFY(!settings.read("Ports/COM3").has_value());
}

// The stored "4" selects COM5. OK stays disabled until the operator activates an item, even the
// same one.
void TfSetPortTest::storedPortIsPreselectedWithOkDisabled() {
    MemorySettingsStore settings;
    writeSetting(settings, "CommPort", "4");
    const bool confirmed = runWith(settings, [](TfSetPort& d) {
        QCOMPARE(d.cBox->currentText(), QString("COM5"));
        QVERIFY(!d.bOK->isEnabled());
        pick(d.cBox, 4); // the same port again
        QVERIFY(d.bOK->isEnabled());
        QTest::mouseClick(d.bOK, Qt::LeftButton);
    });
    QVERIFY(confirmed);
    QCOMPARE(readSetting(settings, "CommPort"), std::string("4"));
}

// Only "0" to "9" select an item; "10" would be an eleventh entry and selects nothing, like the
// other invalid values.
void TfSetPortTest::storedValueSelects_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("position");
    QTest::newRow("COM1") << "0" << 0;
    QTest::newRow("COM10") << "9" << 9;
    QTest::newRow("beyond the list") << "12" << -1;
    QTest::newRow("ten") << "10" << -1;
    QTest::newRow("negative") << "-1" << -1;
    QTest::newRow("letters") << "abc" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TfSetPortTest::storedValueSelects() {
    QFETCH(QString, stored);
    QFETCH(int, position);
    MemorySettingsStore settings;
    writeSetting(settings, "CommPort", stored.toStdString());
    // The scenario leaves the dialog open, so the run counts as rejected and stores nothing.
    runWith(settings, [&](TfSetPort& d) {
        QCOMPARE(d.cBox->currentIndex(), position);
        QVERIFY(!d.bOK->isEnabled());
    });
}

// Picking index 6 (COM7) and a device and then cancelling leaves "CommPort" at "1" and writes no
// "Ports/COM7".
void TfSetPortTest::cancelStoresNothing() {
    MemorySettingsStore settings;
    writeSetting(settings, "CommPort", "1");
    const bool confirmed = runWith(settings, [](TfSetPort& d) {
        pick(d.cBox, 6);
        pick(d.cDevice, 1);
        QTest::mouseClick(d.bAnuluj, Qt::LeftButton);
    });
    QVERIFY(!confirmed);
    QCOMPARE(readSetting(settings, "CommPort"), std::string("1"));
    QVERIFY(!settings.read("Ports/COM7").has_value());
}

// Closing from the title bar counts as not confirmed, and nothing is stored.
void TfSetPortTest::closeButtonStoresNothing() {
    MemorySettingsStore settings;
    const bool confirmed = runWith(settings, [](TfSetPort& d) {
        pick(d.cBox, 3);
        d.close();
    });
    QVERIFY(!confirmed);
    QVERIFY(!settings.read("CommPort").has_value());
}

namespace {

std::filesystem::path writeLanguageFile(const char* name, const std::string& content) {
    const auto path = std::filesystem::path(VORPANEL_BINARY_DIR) / "tests" / "tools" / name;
    // Binary mode writes the content bytes, including code-page bytes, unchanged.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

} // namespace

void TfSetPortTest::languageTextsAtEachShowing() {
    // The second section's header and values are code-page bytes. The same bytes are passed to
    // `portDialogLanguage` as the language name, and the dialog shows them decoded.
    const auto file = writeLanguageFile("port-dialog-lang.ini",
                                        "[Polski]\n3=Ustawienia portu\n19=Anuluj\n28=OK\n"
                                        "30=Port szeregowy\n"
                                        "[\xC8"
                                        "esky]\n3=Nastaven\xED\n19=Zru\x9Ait\n28=OK\n30=S\xE9riov"
                                        "\xFD port\n");
    MemorySettingsStore settings;
    runWith(
        settings,
        [](TfSetPort& d) {
            QCOMPARE(d.windowTitle(), QString("Ustawienia portu"));
            QCOMPARE(d.GroupBox1->title(), QString("Port szeregowy"));
        },
        portDialogLanguage(file, "Polski"));
    // The language changed since the last opening: the new dialog shows the new texts.
    runWith(
        settings,
        [](TfSetPort& d) {
            QCOMPARE(d.windowTitle(), QString::fromUtf8("Nastavení"));
            QCOMPARE(d.bAnuluj->text(), QString::fromUtf8("Zrušit"));
            QCOMPARE(d.GroupBox1->title(), QString::fromUtf8("Sériový port"));
            QCOMPARE(d.bOK->text(), QString("OK"));
        },
        portDialogLanguage(file, "\xC8"
                                 "esky"));
}

// Keys missing from the file give empty texts, not the default ones, as the title and group checks
// show.
void TfSetPortTest::missingLanguageGivesEmptyTexts() {
    const auto file = writeLanguageFile("port-dialog-partial.ini", "[Polski]\n28=Tak\n");
    MemorySettingsStore settings;
    runWith(
        settings,
        [](TfSetPort& d) {
            QCOMPARE(d.bOK->text(), QString("Tak"));
            QCOMPARE(d.windowTitle(), QString());
            QCOMPARE(d.GroupBox1->title(), QString());
            QCOMPARE(d.bAnuluj->text(), QString());
            // The port names are not language texts.
            QCOMPARE(d.cBox->itemText(0), QString("COM1"));
        },
        portDialogLanguage(file, "Polski"));
}

// Picking index 1 (COM2) enables the device list: item 0 is the default device, which for COM2 is
// /dev/ttyS1, followed by the two detected devices. The stable name is the tooltip and is what
// gets stored.
void TfSetPortTest::bindingToADetectedDevice() {
    MemorySettingsStore settings;
    const bool confirmed = runWith(settings, [](TfSetPort& d) {
        pick(d.cBox, 1);
        QVERIFY(d.cDevice->isEnabled());
        QCOMPARE(d.cDevice->count(), 3);
        QCOMPARE(d.cDevice->currentIndex(), 0);
        QVERIFY(d.cDevice->itemText(0).contains("/dev/ttyS1"));
        QVERIFY(d.cDevice->itemText(1).contains("FTDI FT232R USB UART"));
        QVERIFY(d.cDevice->itemText(1).contains("/dev/ttyUSB0"));
        QCOMPARE(d.cDevice->itemData(1, Qt::ToolTipRole).toString(),
                 QString("/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0"));
        pick(d.cDevice, 1);
        QTest::mouseClick(d.bOK, Qt::LeftButton);
    });
    QVERIFY(confirmed);
    QCOMPARE(readSetting(settings, "CommPort"), std::string("1"));
    QCOMPARE(readSetting(settings, "Ports/COM2"),
             std::string("/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0"));

    // A device without a stable name is bound by its system name.
    runWith(settings, [](TfSetPort& d) {
        // Reopening preselects the stored port, and its binding selects the matching device item.
        QCOMPARE(d.cDevice->currentIndex(), 1);
        pick(d.cDevice, 2);
        QTest::mouseClick(d.bOK, Qt::LeftButton);
    });
    QCOMPARE(readSetting(settings, "Ports/COM2"), std::string("/dev/ttyACM0"));
}

// Each port keeps its own binding. Switching from COM1 to COM4 shows COM4's device, and confirming
// rewrites neither binding.
void TfSetPortTest::storedBindingIsShownAndKept() {
    MemorySettingsStore settings;
    writeSetting(settings, "CommPort", "0");
    writeSetting(settings, "Ports/COM1", "/dev/serial/by-id/usb-gone");
    writeSetting(settings, "Ports/COM4", "/dev/ttyACM0");
    runWith(settings, [](TfSetPort& d) {
        // Not plugged in now: still shown and selected, so confirming keeps it.
        QCOMPARE(d.cDevice->currentData().toString(), QString("/dev/serial/by-id/usb-gone"));
        QVERIFY(d.cDevice->currentText().contains("/dev/serial/by-id/usb-gone"));
        pick(d.cBox, 3);
        QCOMPARE(d.cDevice->currentData().toString(), QString("/dev/ttyACM0"));
        pick(d.cBox, 0);
        QTest::mouseClick(d.bOK, Qt::LeftButton);
    });
    QCOMPARE(readSetting(settings, "Ports/COM1"), std::string("/dev/serial/by-id/usb-gone"));
    QCOMPARE(readSetting(settings, "Ports/COM4"), std::string("/dev/ttyACM0"));
}

// Choosing the default device stores a binding that reads back as empty.
void TfSetPortTest::defaultDeviceClearsABinding() {
    MemorySettingsStore settings;
    writeSetting(settings, "CommPort", "2");
    writeSetting(settings, "Ports/COM3", "/dev/ttyUSB0");
    runWith(settings, [](TfSetPort& d) {
        QCOMPARE(d.cDevice->currentData().toString(), QString("/dev/ttyUSB0"));
        pick(d.cDevice, 0);
        QVERIFY(d.bOK->isEnabled());
        QTest::mouseClick(d.bOK, Qt::LeftButton);
    });
    QCOMPARE(readSetting(settings, "Ports/COM3"), std::string());
}

void TfSetPortTest::bindingIsStoredInTheCodePage() {
    // Letters of the code page become its bytes; a character outside it, also one outside
    // the Basic Multilingual Plane, becomes one "?".
    MemorySettingsStore settings;
    writeSetting(settings, "CommPort", "0");
    // A single device whose stable name has letters from the code page and a character outside it.
    const auto oddNames = [] {
        return std::vector<DetectedSerialDevice>{
            {"", "/dev/ttyUSB0", QString::fromUtf8("/dev/serial/by-id/usb-Łódź_😀")},
        };
    };
    runWith(
        settings,
        [](TfSetPort& d) {
            pick(d.cDevice, 1);
            QTest::mouseClick(d.bOK, Qt::LeftButton);
        },
        {}, oddNames);
    // Following the rule above, the trailing character outside the code page becomes a single "?".
    QCOMPARE(readSetting(settings, "Ports/COM1"), std::string("/dev/serial/by-id/usb-\xA3\xF3"
                                                              "d\x9F_?"));
}

// "5" preselects COM6. Changing only the device (index 2, the one without a stable name) enables
// OK and binds COM6 to its system name.
void TfSetPortTest::changingOnlyTheDeviceEnablesOk() {
    MemorySettingsStore settings;
    writeSetting(settings, "CommPort", "5");
    const bool confirmed = runWith(settings, [](TfSetPort& d) {
        QVERIFY(!d.bOK->isEnabled());
        pick(d.cDevice, 2);
        QVERIFY(d.bOK->isEnabled());
        QTest::mouseClick(d.bOK, Qt::LeftButton);
    });
    QVERIFY(confirmed);
    QCOMPARE(readSetting(settings, "CommPort"), std::string("5"));
    QCOMPARE(readSetting(settings, "Ports/COM6"), std::string("/dev/ttyACM0"));
}

void TfSetPortTest::failedStoreIsShownAndKeepsTheDialogOpen() {
    MemorySettingsStore settings;
    // Every write fails, so confirming shows an error box and leaves the dialog open, which
    // `runWith` counts as not confirmed.
    settings.setFailWrites(true);
    std::vector<Recorded> messages;
    const bool confirmed = runWith(
        settings,
        [](TfSetPort& d) {
            pick(d.cBox, 2);
            QTest::mouseClick(d.bOK, Qt::LeftButton);
            QVERIFY(d.isVisible());
        },
        {}, twoAdapters, &messages);
    QVERIFY(!confirmed);
    QCOMPARE(messages.size(), std::size_t(1));
    QCOMPARE(messages[0].icon, BoxIcon::Error);
    QVERIFY(!messages[0].text.isEmpty());
}

void TfSetPortTest::oneRefusedValueStoresNothing_data() {
    QTest::addColumn<QString>("refused");
    QTest::newRow("binding") << "Ports/COM3";
    QTest::newRow("port") << "CommPort";
}

// The port and its binding are stored together or not at all.
void TfSetPortTest::oneRefusedValueStoresNothing() {
    QFETCH(QString, refused);
    // Picking COM3 with a device means both "CommPort" and "Ports/COM3" must be written. Whichever
    // one is refused, the seeded values stay and no third key appears.
    RefusingStore settings(refused.toStdString());
    settings.MemorySettingsStore::write("CommPort", "5");
    settings.MemorySettingsStore::write("Ports/COM3", "/dev/ttyS9");
    std::vector<Recorded> messages;
    const bool confirmed = runWith(
        settings,
        [](TfSetPort& d) {
            pick(d.cBox, 2);
            pick(d.cDevice, 1);
            QTest::mouseClick(d.bOK, Qt::LeftButton);
            QVERIFY(d.isVisible());
        },
        {}, twoAdapters, &messages);
    QVERIFY(!confirmed);
    QCOMPARE(messages.size(), std::size_t(1));
    // The refused setting's name appears in the message because `RefusingStore` puts it in the
    // error text.
    QVERIFY(messages[0].text.contains(refused));
    QCOMPARE(readSetting(settings, "CommPort"), std::string("5"));
    QCOMPARE(readSetting(settings, "Ports/COM3"), std::string("/dev/ttyS9"));
    QCOMPARE(settings.values().size(), std::size_t(2));
}

// A binding of another type than text is no reason to refuse the choice: it is replaced.
void TfSetPortTest::unreadableBindingIsReplaced() {
    MemorySettingsStore settings;
    writeSetting(settings, "CommPort", "5");
    // `setNonString` leaves the binding unreadable as text; choosing COM3 with the default device
    // replaces it with an empty binding.
    settings.setNonString("Ports/COM3");
    const bool confirmed = runWith(settings, [](TfSetPort& d) {
        pick(d.cBox, 2);
        QTest::mouseClick(d.bOK, Qt::LeftButton);
    });
    QVERIFY(confirmed);
    QCOMPARE(readSetting(settings, "CommPort"), std::string("2"));
    QCOMPARE(readSetting(settings, "Ports/COM3"), std::string());
}

void TfSetPortTest::devicesAreListedOncePerShowing() {
    MemorySettingsStore settings;
    int listed = 0;
    // Counts lister calls: ten port picks in one showing still list the devices once, and a second
    // showing lists them again.
    const SerialDeviceLister counting = [&listed] {
        ++listed;
        return twoAdapters();
    };
    runWith(
        settings,
        [](TfSetPort& d) {
            for (int i = 0; i < 10; ++i) {
                pick(d.cBox, i);
            }
            QCOMPARE(d.cDevice->count(), 3);
        },
        {}, counting);
    QCOMPARE(listed, 1);
    runWith(
        settings, [](TfSetPort&) {}, {}, counting);
    QCOMPARE(listed, 2);
}

QTEST_MAIN(TfSetPortTest)
#include "tf_set_port_test.moc"
