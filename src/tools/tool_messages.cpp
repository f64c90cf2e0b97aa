/*
 * Shows a tool's message in a blocking box that stops input to all of the application's windows
 * until it is closed.
 */
#include "tools/tool_messages.h"

#include <QMessageBox>

namespace vorpanel {

void showToolMessageBox(QWidget* owner, const QString& text, ToolMessageIcon icon) {
    // Any icon other than Error shows Information.
    QMessageBox box(icon == ToolMessageIcon::Error ? QMessageBox::Critical
                                                   : QMessageBox::Information,
                    QString(), text, QMessageBox::Ok, owner);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

} // namespace vorpanel
