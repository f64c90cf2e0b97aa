// Every row of every window's text table reaches what it names: a language section where each
// number has a text of its own is applied to the main window, the port dialog and the FST
// clock dialog, and each row's text is looked for on the widget, slot or column it names.

#include "console_test_support.h"

#include "console/logic/fst_language.h"
#include "lang/texttables.h"
#include "platform/qt/qstring_cp1250.h"
#include "tools/dialog_language.h"
#include "tools/tf_set_date.h"
#include "tools/tf_set_port.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>

#include <fstream>
#include <set>
#include <span>

using namespace vorpanel;
using namespace vorpanel::test;

namespace {

// The same name heads the generated file's only section and is the language chosen for each
// window, so every text the windows show must come from that section.
constexpr const char* kSection = "Proba";

// Each number gets a text no other number has: 23 gives "Tekst 23". A text found on a widget
// therefore shows which row put it there.
std::string textOf(int number) {
    return "Tekst " + std::to_string(number);
}

// A language file whose one section gives every number of the three tables its own text.
std::string distinctTextsFile(const QTemporaryDir& dir) {
    // The set keeps each number once when two tables share it, and in ascending order, so each key
    // is written exactly once.
    std::set<int> numbers;
    for (const auto& table :
         {mainWindowTextTable(), portDialogTextTable(), dateDialogTextTable()}) {
        for (const LanguageTextRow& row : table) {
            numbers.insert(row.number);
        }
    }
    std::string content = std::string("[") + kSection + "]\r\n";
    for (const int n : numbers) {
        content += std::to_string(n) + "=" + textOf(n) + "\r\n";
    }
    const std::string path = dir.filePath(QStringLiteral("lang.ini")).toStdString();
    // Binary mode keeps the "\r\n" line ends as written. The temporary stream is closed, and its
    // content flushed, at the end of this statement, before the path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

// The texts the object shows for a property, read from the widgets themselves.
QStringList shown(QWidget& window, std::string_view target) {
    // A target reads "name.Property" and is split at its last dot. "bOK.Caption" gives the name
    // "bOK" and the property "Caption".
    const auto dot = target.rfind('.');
    const QString name = QString::fromLatin1(target.data(), static_cast<qsizetype>(dot));
    const std::string_view property = target.substr(dot + 1);
    QString windowClass = QString::fromLatin1(window.metaObject()->className());
    // The namespace is stripped from the class name, so "vorpanel::TfSetPort" becomes "TfSetPort".
    // A row that names the window's own class means its title.
    windowClass = windowClass.mid(windowClass.lastIndexOf(QLatin1Char(':')) + 1);
    if (name == windowClass) {
        return {window.windowTitle()};
    }
    QObject* object = window.findChild<QObject*>(name);
    // An object that is not found yields an empty list, so the caller's contains fails and reports
    // the row's target.
    if (object == nullptr) {
        return {};
    }
    // A "Hint" row reads the tooltip, from the action if the object is one and otherwise from the
    // widget.
    if (property == "Hint") {
        if (auto* action = qobject_cast<QAction*>(object)) {
            return {action->toolTip()};
        }
        return {qobject_cast<QWidget*>(object)->toolTip()};
    }
    // The row does not say what kind of object it names, so every text the object can carry is
    // gathered. The checks are not exclusive: a group box used as a tab page gives both its title
    // and its tab text.
    QStringList texts;
    if (auto* action = qobject_cast<QAction*>(object)) {
        texts << action->text();
    }
    if (auto* menu = qobject_cast<QMenu*>(object)) {
        texts << menu->title();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(object)) {
        texts << button->text();
    }
    if (auto* group = qobject_cast<QGroupBox*>(object)) {
        texts << group->title();
    }
    if (auto* label = qobject_cast<QLabel*>(object)) {
        texts << label->text();
    }
    if (auto* page = qobject_cast<QWidget*>(object)) {
        for (auto* tabs : window.findChildren<QTabWidget*>()) {
            // A page is looked for in every tab widget of the window. indexOf is -1 where the page
            // is not a tab of that widget.
            if (const int index = tabs->indexOf(page); index >= 0) {
                texts << tabs->tabText(index);
            }
        }
    }
    return texts;
}

// Slots are checked by assigning the row's text once more: a slot that holds it stays equal.
template <typename Slots>
bool slotHolds(const Slots& actual, std::string_view target, const std::string& text) {
    // The copy takes the text again and is compared with the original. The result is true only if
    // assign accepts the target and the slot already held exactly that text.
    Slots probe = actual;
    return probe.assign(target, text) && probe == actual;
}

template <typename Slots> bool isSlot(std::string_view target) {
    // A default-constructed probe accepts only the targets its type knows, so this sorts rows into
    // slots and widget targets.
    Slots probe;
    return probe.assign(target, "");
}

} // namespace

class LanguageTextsTest : public QObject {
    Q_OBJECT

private slots:
    // Test mode moves the standard locations away from the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void everyRowOfTheMainWindowReachesItsTarget();
    void everyRowOfThePortDialogReachesItsWidget();
    void everyRowOfTheDateDialogReachesItsTarget();
};

void LanguageTextsTest::everyRowOfTheMainWindowReachesItsTarget() {
    QTemporaryDir dir;
    const std::string file = distinctTextsFile(dir);
    WindowFixture f([](MemorySettingsStore& s) { s.write("Jezyk", kSection); }, true, file);
    TfMain& window = *f.window;
    // This first checks that the section was really chosen, before any row is looked at.
    QCOMPARE(window.LanguageName(), std::string(kSection));
    for (const LanguageTextRow& row : mainWindowTextTable()) {
        const std::string text = textOf(row.number);
        const std::string target(row.target);
        // Each row is tried as a text slot, then as an FST table header column, and otherwise as a
        // widget property.
        if (isSlot<MainWindowTextSlots>(row.target)) {
            QVERIFY2(slotHolds(window.TextSlots(), row.target, text), target.c_str());
        } else if (const auto column = fstHeaderColumn(row.target)) {
            QCOMPARE(window.table().headers()[*column], text);
        } else {
            // The texts are CP1250 bytes, so they are converted before they are compared with Qt
            // strings.
            QVERIFY2(shown(window, row.target).contains(fromCp1250(text)), target.c_str());
        }
    }
}

void LanguageTextsTest::everyRowOfThePortDialogReachesItsWidget() {
    QTemporaryDir dir;
    const std::string file = distinctTextsFile(dir);
    MemorySettingsStore settings;
    TfSetPort dialog(nullptr, settings, {}, [] { return std::vector<DetectedSerialDevice>{}; });
    // portDialogLanguage builds a function that applies the section's texts, and the dialog is
    // passed to it straight away.
    portDialogLanguage(file, kSection)(dialog);
    for (const LanguageTextRow& row : portDialogTextTable()) {
        const std::string target(row.target);
        QVERIFY2(shown(dialog, row.target).contains(fromCp1250(textOf(row.number))),
                 target.c_str());
    }
}

void LanguageTextsTest::everyRowOfTheDateDialogReachesItsTarget() {
    QTemporaryDir dir;
    const std::string file = distinctTextsFile(dir);
    QtDispatcher dispatcher;
    SetDateServices services;
    services.dispatcher = &dispatcher;
    TfSetDate dialog(nullptr, 1, services);
    dateDialogLanguage(file, kSection)(dialog);
    for (const LanguageTextRow& row : dateDialogTextTable()) {
        const std::string text = textOf(row.number);
        const std::string target(row.target);
        if (isSlot<DateDialogTextSlots>(row.target)) {
            QVERIFY2(slotHolds<DateDialogTextSlots>(dialog, row.target, text), target.c_str());
        } else {
            QVERIFY2(shown(dialog, row.target).contains(fromCp1250(text)), target.c_str());
        }
    }
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(LanguageTextsTest)
#include "language_texts_test.moc"
