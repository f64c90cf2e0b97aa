#pragma once
// Sets a text of a window's text table (lang/texttables.h) on the widget it names. The table
// names each target "<object>.<property>" after the widget's object name, so the table is
// the one place that ties a text number to a widget: the windows write no target name again.

#include <QString>

#include <string_view>

class QWidget;

namespace vorpanel {

// `target` within `window`:
//   "<class>.Caption"   the window's own title, where <class> is its class (TfSetPort)
//   "<object>.Caption"  a menu's title, an action's, a button's or a label's text, a group
//                       box's title, or the tab text of a tab widget's page
//   "<object>.Hint"     a widget's or an action's tool tip
//   "<object>.HTMLText" a label's text (rich text)
// where <object> is the object name of a widget or an action inside the window. False when
// nothing inside the window has that name or the property does not fit what has it; the
// window then shows its earlier text.
bool setWidgetText(QWidget& window, std::string_view target, const QString& text);

} // namespace vorpanel
