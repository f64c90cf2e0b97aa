#include "tools/widget_text.h"

#include <QLabel>
#include <QTabWidget>
#include <QWidget>

#include <initializer_list>

namespace vorpanel {

namespace {

// The class name of `window` without its namespace: "TfSetPort".
QString className(const QWidget& window) {
    const QString name = QString::fromLatin1(window.metaObject()->className());
    return name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
}

// The tab widget that shows `page` as one of its pages, or null.
QTabWidget* tabWidgetOf(QWidget* page) {
    for (QWidget* up = page->parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(up);
            tabs != nullptr && tabs->indexOf(page) >= 0) {
            return tabs;
        }
    }
    return nullptr;
}

// Sets the first of `properties` that the object declares (text, title, toolTip: the
// properties actions, menus and widgets share), never adding one it lacks.
bool setDeclared(QObject* object, std::initializer_list<const char*> properties,
                 const QString& text) {
    for (const char* name : properties) {
        if (object->metaObject()->indexOfProperty(name) >= 0) {
            return object->setProperty(name, text);
        }
    }
    return false;
}

// A tab widget's page shows its caption on its tab.
bool setTabText(QObject* object, const QString& text) {
    auto* page = qobject_cast<QWidget*>(object);
    QTabWidget* tabs = page != nullptr ? tabWidgetOf(page) : nullptr;
    if (tabs == nullptr) {
        return false;
    }
    tabs->setTabText(tabs->indexOf(page), text);
    return true;
}

} // namespace

bool setWidgetText(QWidget& window, std::string_view target, const QString& text) {
    const auto dot = target.rfind('.');
    if (dot == std::string_view::npos) {
        return false;
    }
    const QString name = QString::fromLatin1(target.data(), static_cast<qsizetype>(dot));
    const std::string_view property = target.substr(dot + 1);
    if (name == className(window)) {
        if (property != "Caption") {
            return false;
        }
        window.setWindowTitle(text);
        return true;
    }
    QObject* object = window.findChild<QObject*>(name);
    if (object == nullptr) {
        return false;
    }
    if (property == "Caption") {
        // An action's, a button's or a label's text; a menu's or a group box's title.
        return setDeclared(object, {"text", "title"}, text) || setTabText(object, text);
    }
    if (property == "Hint") {
        return setDeclared(object, {"toolTip"}, text);
    }
    if (property == "HTMLText") {
        auto* label = qobject_cast<QLabel*>(object);
        if (label == nullptr) {
            return false;
        }
        label->setText(text);
        return true;
    }
    return false;
}

} // namespace vorpanel
