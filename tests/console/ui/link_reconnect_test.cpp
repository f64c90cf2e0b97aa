// Reconnecting by itself: a missing device is watched for and told once, a refused port is
// told once and retried only by the operator ("Połącz ponownie", F5).

#include "console_test_support.h"

#include "console/link_reconnect.h"
#include "console/link_status_bar.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>

using namespace vorpanel;
using namespace vorpanel::test;

class LinkReconnectTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void reconnectCommandIsInSettingsWithF5() {
        WindowFixture f;
        TfMain& w = *f.window;
        QVERIFY(w.Ustawienia1->actions().contains(w.Poczponownie1));
        QCOMPARE(w.Poczponownie1->shortcut(), QKeySequence(Qt::Key_F5));
        QCOMPARE(w.Poczponownie1->text(), QStringLiteral("Po\u0142\u0105cz ponownie"));
    }

    // The bound path is there but opening says the device is missing: one box, and the
    // console keeps trying once a second without another.
    void missingDeviceIsWatchedForAndToldOnce() {
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("usb-adapter")).toStdString();
        std::ofstream(path) << "";
        WindowFixture f(ivOnCom1(path));
        TfMain& w = *f.window;
        w.FormShow();
        QTRY_COMPARE(f.dialogs.boxes.size(), std::size_t{1});
        QVERIFY(w.reconnectWatch->watching());
        QCOMPARE(w.reconnectWatch->devicePath(), path);
        QTRY_VERIFY_WITH_TIMEOUT(f.opener.opened().size() >= 3, 20000);
        QCOMPARE(f.dialogs.boxes.size(), std::size_t{1});
        QCOMPARE(w.linkStatus->monitor().state(), LinkState::Reconnecting);
        QVERIFY2(w.statusText().endsWith(QStringLiteral("Ponowne \u0142\u0105czenie...")),
                 qPrintable(w.statusText()));
    }

    // A missing path is not opened at all: watching costs a look at the path.
    void absentPathIsNotOpened() {
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("not-there")).toStdString();
        WindowFixture f(ivOnCom1(path));
        TfMain& w = *f.window;
        w.FormShow();
        QTRY_COMPARE(f.dialogs.boxes.size(), std::size_t{1});
        QVERIFY(w.reconnectWatch->watching());
        QCOMPARE(f.opener.opened().size(), std::size_t{1});
        // It appears: the next look opens it.
        std::ofstream(path) << "";
        QTRY_VERIFY_WITH_TIMEOUT(f.opener.opened().size() >= 2, 20000);
        QCOMPARE(f.dialogs.boxes.size(), std::size_t{1});
    }

    void refusedPortIsToldOnceAndRetriedOnRequest_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("permission") << static_cast<int>(OpenFailureKind::Permission);
        QTest::newRow("busy") << static_cast<int>(OpenFailureKind::Busy);
    }
    void refusedPortIsToldOnceAndRetriedOnRequest() {
        QFETCH(int, kind);
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("usb-adapter")).toStdString();
        std::ofstream(path) << "";
        WindowFixture f(ivOnCom1(path), true, {}, [kind](RecordingOpener& o) {
            o.kind = static_cast<OpenFailureKind>(kind);
            o.errnoValue = 13;
            o.description = "refused";
        });
        TfMain& w = *f.window;
        w.FormShow();
        QTRY_COMPARE(f.dialogs.boxes.size(), std::size_t{1});
        QTRY_VERIFY(!w.AsIV().GetActive());
        QVERIFY(!w.reconnectWatch->watching());
        QCOMPARE(f.opener.opened().size(), std::size_t{1});
        w.Poczponownie1->trigger();
        QTRY_COMPARE(f.dialogs.boxes.size(), std::size_t{2});
        QCOMPARE(f.opener.opened().size(), std::size_t{2});
        QVERIFY(!w.reconnectWatch->watching());
    }
};

QTEST_MAIN(LinkReconnectTest)
#include "link_reconnect_test.moc"
