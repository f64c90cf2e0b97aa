#include "tools/widget_text.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QWidget>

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

bool setCaption(QObject* object, const QString& text) {
    if (auto* action = qobject_cast<QAction*>(object)) {
        action->setText(text);
    } else if (auto* menu = qobject_cast<QMenu*>(object)) {
        menu->setTitle(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(object)) {
        button->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(object)) {
        group->setTitle(text);
    } else if (auto* label = qobject_cast<QLabel*>(object)) {
        label->setText(text);
    } else if (auto* page = qobject_cast<QWidget*>(object); page != nullptr && tabWidgetOf(page)) {
        QTabWidget* tabs = tabWidgetOf(page);
        tabs->setTabText(tabs->indexOf(page), text);
    } else {
        return false;
    }
    return true;
}

bool setHint(QObject* object, const QString& text) {
    if (auto* action = qobject_cast<QAction*>(object)) {
        action->setToolTip(text);
    } else if (auto* widget = qobject_cast<QWidget*>(object)) {
        widget->setToolTip(text);
    } else {
        return false;
    }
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
        return setCaption(object, text);
    }
    if (property == "Hint") {
        return setHint(object, text);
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
