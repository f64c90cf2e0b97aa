// What the main window remembers across starts: its size, position and maximised state
// (setting "Window/Geometry", Qt's own encoding in base 64) and the text page's font size
// ("TextPage/FontSize").

#include "console/formmain.h"
#include "console/logic/settings.h"

#include <QByteArray>
#include <QCloseEvent>
#include <QComboBox>

namespace vorpanel {

void TfMain::restoreWindowState() {
    std::string geometry;
    std::string fontSize;
    try {
        geometry = ReadSetting(kWindowGeometrySetting);
        fontSize = ReadSetting(kTextPageFontSizeSetting);
    } catch (const SettingsError&) {
        // A value that cannot be read: the layout's size and font, as at a first start.
    }
    if (!geometry.empty()) {
        restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(geometry)));
    }
    const int index = ComboBox1->findText(QString::fromStdString(fontSize));
    if (!fontSize.empty() && index >= 0) {
        ComboBox1->setCurrentIndex(index);
    }
}

void TfMain::rememberWindowState(std::string_view name, std::string_view value) {
    try {
        WriteSetting(name, value);
    } catch (const SettingsError&) {
        // Remembering is a comfort: a store that refuses it costs the next start its layout.
    }
}

void TfMain::closeEvent(QCloseEvent* event) {
    rememberWindowState(kWindowGeometrySetting, saveGeometry().toBase64().toStdString());
    QMainWindow::closeEvent(event);
}

} // namespace vorpanel
