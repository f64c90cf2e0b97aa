#pragma once
// The message boxes of the tools, behind a seam so that tests can record them instead of
// blocking on a modal box.

#include <QString>

#include <functional>
#include <string>

class QWidget;

namespace vorpanel {

enum class ToolMessageIcon { Error, Information };

// Shows `text` in a box owned by `owner`, with an empty caption.
using ToolMessageBox =
    std::function<void(QWidget* owner, const QString& text, ToolMessageIcon icon)>;

// The real box: application-modal, empty caption, the icon asked for.
void showToolMessageBox(QWidget* owner, const QString& text, ToolMessageIcon icon);

} // namespace vorpanel
