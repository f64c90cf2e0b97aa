#include "tools/tool_messages.h"

#include "platform/cp1250.h"

#include <QMessageBox>

namespace vorpanel {

void showToolMessageBox(QWidget* owner, const QString& text, ToolMessageIcon icon) {
    QMessageBox box(icon == ToolMessageIcon::Error ? QMessageBox::Critical
                                                   : QMessageBox::Information,
                    QString(), text, QMessageBox::Ok, owner);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

QString toolText(const std::string& cp1250) {
    return QString::fromStdString(cp1250ToUtf8(cp1250));
}

std::string toolBytes(const QString& text) {
    const std::string utf8 = text.toStdString();
    // Text typed into a widget may hold characters the code page lacks; they become "?",
    // as the system's own conversion does.
    if (auto bytes = utf8ToCp1250(utf8)) {
        return *bytes;
    }
    std::string out;
    for (const QChar c : text) {
        const auto byte = codePointToCp1250(c.unicode());
        out += byte ? static_cast<char>(*byte) : '?';
    }
    return out;
}

} // namespace vorpanel
