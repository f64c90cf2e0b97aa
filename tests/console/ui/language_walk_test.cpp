// Every text a window, a dialog or a box shows comes from the section of the language chosen:
// the main window, the port dialog and the error boxes are walked in each section of the
// shipped lang.ini, and every caption, label, hint, item and box line must be one of that
// section's texts (a template's "%1" and "%2" standing for what it names) or one of the few
// words that no language changes (the program's name, "ASIV", port and device names).

#include "console_test_support.h"

#include "console/fst_table_model.h"
#include "lang/langfile.h"
#include "platform/qt/qstring_cp1250.h"
#include "tools/dialog_language.h"
#include "tools/port_dialog_command.h"
#include "tools/tf_set_port.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

using namespace vorpanel;
using namespace vorpanel::test;

namespace {

const std::string kLanguageFile = VORPANEL_SOURCE_DIR "/data/lang.ini";

// Texts no language changes (instrument names among them).
bool languageFree(const QString& line) {
    static const QRegularExpression free(QStringLiteral(
        "^(|Vorpanel v4\\.1|ASIV|FST|IV|Text|WWW|Zentor International|Omberly|Aa|COM\\d+|\\d+|"
        "/\\S+(: .*)?)$"));
    return free.match(line).hasMatch();
}

class SectionTexts {
public:
    explicit SectionTexts(const std::string& language) {
        const LanguageTexts texts = readLanguageTexts(kLanguageFile, language);
        for (const auto& [key, value] : texts.pairs()) {
            add(fromCp1250(value));
        }
        // The port-open box: the language's text, " COM" and the number.
        add(fromCp1250(texts.text(36)) + QStringLiteral(" COM%1"));
        for (const std::string& name : readLanguageNames(kLanguageFile)) {
            add(fromCp1250(name));
        }
    }

    bool holds(QString line) const {
        line.remove(QLatin1Char('&'));
        if (languageFree(line)) {
            return true;
        }
        for (const QRegularExpression& pattern : patterns_) {
            if (pattern.match(line).hasMatch()) {
                return true;
            }
        }
        return false;
    }

private:
    void add(const QString& text) {
        if (text.isEmpty()) {
            return;
        }
        // What stands for "%1" and "%2" is any text.
        QStringList parts;
        for (const QString& part : text.split(QRegularExpression(QStringLiteral("%[12]")))) {
            parts << QRegularExpression::escape(part);
        }
        QString pattern = parts.join(QStringLiteral(".+"));
        // A label ending in a colon is followed by its count.
        if (text.endsWith(QLatin1Char(':'))) {
            pattern += QStringLiteral("( \\d+)?");
        }
        patterns_.emplace_back(QRegularExpression::anchoredPattern(pattern));
    }
    std::vector<QRegularExpression> patterns_;
};

// Every text `window` shows, one per line, with where it was found.
void collect(QWidget& window, std::vector<std::pair<QString, QString>>& out,
             const QStringList& skipped = {}) {
    auto add = [&](const QString& where, const QString& text) {
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            out.emplace_back(where, line);
        }
    };
    add(window.objectName() + QStringLiteral(".title"), window.windowTitle());
    for (QAction* a : window.findChildren<QAction*>()) {
        // An item of a hidden submenu is never seen.
        auto* menu = qobject_cast<QMenu*>(a->parent());
        const bool inHiddenMenu = menu != nullptr && !menu->menuAction()->isVisible();
        if (a->isVisible() && !a->isSeparator() && !inHiddenMenu) {
            add(a->objectName() + QStringLiteral(" action"), a->text());
            add(a->objectName() + QStringLiteral(" hint"), a->toolTip());
        }
    }
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (skipped.contains(w->objectName())) {
            continue;
        }
        const QString where = w->objectName().isEmpty()
                                  ? QString::fromLatin1(w->metaObject()->className())
                                  : w->objectName();
        add(where + QStringLiteral(" hint"), w->toolTip());
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            add(where, b->text());
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            add(where, l->text());
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            add(where, g->title());
        } else if (auto* t = qobject_cast<QTabWidget*>(w)) {
            for (int i = 0; i < t->count(); ++i) {
                add(where + QStringLiteral(" tab"), t->tabText(i));
            }
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < c->count(); ++i) {
                add(where + QStringLiteral(" item"), c->itemText(i));
            }
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            add(where + QStringLiteral(" placeholder"), e->placeholderText());
        } else if (auto* m = qobject_cast<QMenu*>(w); m && m->menuAction()->isVisible()) {
            add(where + QStringLiteral(" menu"), m->title());
        }
    }
}

QString foreign(const SectionTexts& section,
                const std::vector<std::pair<QString, QString>>& texts) {
    QStringList wrong;
    for (const auto& [where, line] : texts) {
        if (!section.holds(line)) {
            wrong << where + QStringLiteral(": \"") + line + QLatin1Char('"');
        }
    }
    return wrong.join(QLatin1Char('\n'));
}

} // namespace

class LanguageWalkTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void everyTextIsTheSections_data() {
        QTest::addColumn<QString>("language");
        for (const std::string& name : readLanguageNames(kLanguageFile)) {
            QTest::newRow(qPrintable(fromCp1250(name))) << fromCp1250(name);
        }
    }

    void everyTextIsTheSections() {
        QFETCH(QString, language);
        const std::string name = toCp1250Lossy(language);
        const SectionTexts section(name);
        QTemporaryDir archiveDir;
        const std::string archive =
            archiveDir.filePath(QStringLiteral("archive.sqlite")).toStdString();
        WindowFixture f(
            [&](MemorySettingsStore& s) {
                s.write("Jezyk", name);
                s.write("Archive/Database", archive);
            },
            true, kLanguageFile);
        TfMain& w = *f.window;
        std::vector<std::pair<QString, QString>> texts;
        // The status bar tells the link's state; its words are the link state's own texts.
        collect(w, texts, {QStringLiteral("statusLink"), QStringLiteral("statusProgress")});
        for (int c = 0; c < 7; ++c) {
            texts.emplace_back(QStringLiteral("column %1").arg(c),
                               w.gridModel->headerData(c, Qt::Horizontal).toString());
        }

        // The port dialog, with a device bound that is not plugged in.
        f.settings.write("CommPort", "2");
        f.settings.write("Ports/COM3", "/dev/serial/by-id/usb-gone");
        PortDialogServices services;
        services.applyTexts = portDialogLanguage(kLanguageFile, name);
        services.devices = [] { return std::vector<DetectedSerialDevice>{}; };
        services.dialogs = &f.dialogs;
        f.dialogs.runDialog = [&](QDialog& dialog) {
            collect(dialog, texts);
            return int(QDialog::Rejected);
        };
        runPortDialog(&w, f.settings, services);

        // Error boxes: a port that cannot be opened for each reason, a file that cannot be
        // written, a setting that cannot be stored.
        for (const OpenFailureKind kind : {OpenFailureKind::Permission, OpenFailureKind::Busy,
                                           OpenFailureKind::Missing, OpenFailureKind::Other}) {
            RecordingOpener opener;
            opener.kind = kind;
            SerialOpenError error;
            error.path = "/dev/ttyUSB0";
            error.description = "No such file or directory";
            error.kind = kind;
            w.AsIV().SetSerialOpener([error](const std::string&, SerialAccess, SerialOpenError& e) {
                e = error;
                return std::unique_ptr<SerialPort>();
            });
            f.dialogs.boxes.clear();
            w.AsIV().PortSzeregowy = 3;
            w.AsIV().SetActive(true);
            QTRY_VERIFY_WITH_TIMEOUT(!f.dialogs.boxes.empty(), 20000);
            QTRY_VERIFY_WITH_TIMEOUT(!w.AsIV().GetActive(), 20000);
        }
        std::vector<RecordedBox> boxes = f.dialogs.boxes;
        f.dialogs.fileNames = {f.dir.filePath(QStringLiteral("no/such/folder/t.xlsx")),
                               f.dir.filePath(QStringLiteral("no/such/folder/t.csv"))};
        w.ZapiszdoXLS1Click();
        w.EksportujdoCSV1Click();
        f.settings.setFailWrites(true);
        w.rbFST_TEST->click();
        f.settings.setFailWrites(false);
        boxes.insert(boxes.end(), f.dialogs.boxes.begin(), f.dialogs.boxes.end());
        QVERIFY(boxes.size() >= 4);
        for (const RecordedBox& box : boxes) {
            texts.emplace_back(QStringLiteral("box caption"), box.caption);
            for (const QString& line : box.text.split(QLatin1Char('\n'))) {
                texts.emplace_back(QStringLiteral("box"), line);
            }
        }
        const QString wrong = foreign(section, texts);
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("not from [") + language +
                                             QStringLiteral("]:\n") + wrong));
    }
};

QTEST_MAIN(LanguageWalkTest)
#include "language_walk_test.moc"
