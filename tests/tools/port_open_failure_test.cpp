// What the operator is told for each kind of failed open, the same for the window's links
// and for the FST clock dialog.

#include "tools/port_open_failure.h"

#include "platform/qt/qstring_cp1250.h"

#include <QTest>

using namespace vorpanel;

// A Qt Test class: each private slot is a test, and everyKindIsMapped_data feeds its rows to
// everyKindIsMapped.
class PortOpenFailureTest : public QObject {
    Q_OBJECT

private slots:
    void everyKindIsMapped_data();
    void everyKindIsMapped();
    void noFailureIsNothing();
    void clockDialogTextIsTheErrorBoxBelowItsFirstLine();
};

// One row per OpenFailureKind; a non-empty hint is text that the line after the error must
// contain.
void PortOpenFailureTest::everyKindIsMapped_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("hint"); // part of the line that says what to do; empty: none
    QTest::newRow("missing") << int(OpenFailureKind::Missing) << int(PortOpenFailure::Kind::Missing)
                             << QString("Ustawienia / Port");
    QTest::newRow("permission") << int(OpenFailureKind::Permission)
                                << int(PortOpenFailure::Kind::Permission) << QString("dialout");
    QTest::newRow("busy") << int(OpenFailureKind::Busy) << int(PortOpenFailure::Kind::Busy)
                          << QString::fromUtf8("zaj\u0119ty");
    QTest::newRow("other") << int(OpenFailureKind::Other) << int(PortOpenFailure::Kind::Other)
                           << QString();
}

void PortOpenFailureTest::everyKindIsMapped() {
    QFETCH(int, kind);
    QFETCH(int, expected);
    QFETCH(QString, hint);
    SerialOpenError error;
    error.path = "/dev/ttyUSB7";
    // The failure's reason is taken from description, which is the text compared below.
    error.errnoValue = 5;
    error.description = "Input/output error";
    error.kind = static_cast<OpenFailureKind>(kind);

    const std::optional<PortOpenFailure> failure = portOpenFailureOf(error);
    QVERIFY(failure.has_value());
    QCOMPARE(int(failure->kind), expected);
    QCOMPARE(failure->devicePath, std::string("/dev/ttyUSB7"));
    QCOMPARE(failure->reason, std::string("Input/output error"));

    // The hints are byte strings, like the result text, so the hint column's QString is converted
    // with toCp1250 before it is searched for.
    const PortOpenHints hints{"Dodaj do grupy dialout.", "Port jest zaj\xEAty.",
                              "Wybierz port w Ustawienia / Port."};
    const std::string text = portOpenFailureText(error, hints);
    QVERIFY(text.starts_with("/dev/ttyUSB7: Input/output error"));
    // A newline appears only when a hint line follows the error line, so its presence shows
    // whether the kind got a hint; Other gets none.
    const bool hasHint = text.find('\n') != std::string::npos;
    QCOMPARE(hasHint, !hint.isEmpty());
    if (hasHint) {
        QVERIFY(text.find(toCp1250(hint).value()) != std::string::npos);
    }
}

void PortOpenFailureTest::noFailureIsNothing() {
    SerialOpenError error;
    error.path = "/dev/ttyS0";
    // With only a path set, the error maps to no failure.
    QVERIFY(!portOpenFailureOf(error).has_value());
    // An open step that failed without a reason still names the device.
    QCOMPARE(portOpenFailureText(error), std::string("/dev/ttyS0"));
}

void PortOpenFailureTest::clockDialogTextIsTheErrorBoxBelowItsFirstLine() {
    SerialOpenError error;
    error.path = "/dev/ttyACM0";
    error.description = "Permission denied";
    error.kind = OpenFailureKind::Permission;
    const std::string box =
        errorBoxText("", kPortOpenErrorCode, 3, "Port", portOpenFailureOf(error));
    QCOMPARE(box, "Port COM3\n" + portOpenFailureText(error));
}

// Runs the tests without a GUI; the .moc include compiles the Q_OBJECT class declared in this
// .cpp.
QTEST_GUILESS_MAIN(PortOpenFailureTest)
#include "port_open_failure_test.moc"
