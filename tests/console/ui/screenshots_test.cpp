// The main window after a simulated download (both pages) and the two dialogs, rendered
// and checked; with VORPANEL_SCREENSHOT_DIR set the pictures are also written there
// (docs/ takes them from a run under Xvfb).

#include "console_test_support.h"
#include "support/instrument_line.h"

#include "console/fst_table_model.h"
#include "platform/pseudo_terminal.h"
#include "sim/fst_download.h"
#include "tools/tf_set_date.h"
#include "tools/tf_set_port.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <thread>

using namespace vorpanel;
using namespace vorpanel::test;

namespace {

void save(const QPixmap& pixmap, const QString& name) {
    const QString dir = qEnvironmentVariable("VORPANEL_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        pixmap.save(QDir(dir).filePath(name));
    }
}

// A picture with something drawn on it: more than one colour.
bool hasContent(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage();
    if (image.isNull()) {
        return false;
    }
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            if (image.pixel(x, y) != first) {
                return true;
            }
        }
    }
    return false;
}

// The FST: "Running\n", the host's "U\n", then the download.
bool playFst(int master, const std::string& download) {
    return fstHandshake(master) && writeAll(master, download);
}

} // namespace

class ScreenshotsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void windowAndDialogs() {
        PseudoTerminal line;
        WindowFixture f(fstOnCom1(line.slavePath()), false, VORPANEL_SOURCE_DIR "/data/lang.ini");
        TfMain& w = *f.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY(w.AsFST().GetActive());
        bool played = false;
        std::thread player([&] { played = playFst(line.master(), sim::fstDownloadText(40, 11)); });
        QTRY_VERIFY_WITH_TIMEOUT(w.table().rowCount() == 41, 30000);
        player.join();
        QVERIFY(played);
        w.refreshDisplay();
        QCoreApplication::processEvents();

        const QPixmap text = w.grab();
        QVERIFY(hasContent(text));
        save(text, QStringLiteral("main-window-text.png"));

        w.AdvOfficePager1->setCurrentWidget(w.AdvOfficePager12);
        w.refreshDisplay();
        QCoreApplication::processEvents();
        const QPixmap table = w.grab();
        QVERIFY(hasContent(table));
        QVERIFY(table.toImage() != text.toImage());
        save(table, QStringLiteral("main-window-table.png"));

        int shown = 0;
        f.dialogs.runDialog = [&](QDialog& dialog) -> int {
            if (!QTest::qWaitForWindowExposed(&dialog)) {
                return QDialog::Rejected;
            }
            QCoreApplication::processEvents();
            if (auto* port = qobject_cast<TfSetPort*>(&dialog)) {
                port->cBox->setCurrentIndex(0);
                emit port->cBox->activated(0);
                QCoreApplication::processEvents();
                const QPixmap picture = port->grab();
                if (hasContent(picture)) {
                    ++shown;
                }
                save(picture, QStringLiteral("port-dialog.png"));
                port->bAnuluj->click();
            } else if (auto* date = qobject_cast<TfSetDate*>(&dialog)) {
                // The FST announces itself: the dialog shows its prompt.
                if (!writeAll(line.master(), "Running\n") ||
                    !QTest::qWaitFor([&] { return date->Label1->isVisible(); }, 10000)) {
                    return QDialog::Rejected;
                }
                QCoreApplication::processEvents();
                const QPixmap picture = date->grab();
                if (hasContent(picture)) {
                    ++shown;
                }
                save(picture, QStringLiteral("clock-dialog.png"));
                date->AdvGlowButton2Click();
            }
            return dialog.result();
        };
        w.Port1Click();
        w.FSTzmianadatyiczasu1Click();
        QCOMPARE(shown, 2);
        QTRY_VERIFY(w.AsFST().GetActive());
    }
};

QTEST_MAIN(ScreenshotsTest)
#include "screenshots_test.moc"
