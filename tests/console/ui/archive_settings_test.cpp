// "Ustawienia" / "Archiwum...": the dialog through the window's seam, on a SQLite file and
// on a PostgreSQL server the test starts; "Test connection" shows the engine's message.

#include "console/archive_page.h"
#include "console/archive_settings_dialog.h"
#include "console/archive_table_model.h"
#include "console/logic/archive_location.h"
#include "console_test_support.h"
#include "support/archive_sample.h"
#include "support/postgres_cluster.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

using namespace vorpanel;
using vorpanel::test::WindowFixture;

namespace {

// Points at the real language file in the source tree, so the dialog's texts and boxes carry their
// actual wording rather than the fixture's small generated file; every WindowFixture here passes
// it as the third argument.
std::string langFile() {
    return std::string(VORPANEL_SOURCE_DIR) + "/data/lang.ini";
}

} // namespace

// Each slot drives the dialog through RecordingDialogs::exec: it sets runDialog, calls
// Archiwum1Click, works the dialog's widgets inside the callback and returns Accepted or Rejected,
// then checks the recorded boxes and the stored setting.
class ArchiveSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void showsTheSettingAndKeepsTheDefaultAsNone();
    void sqliteFileChosenAndTested();
    void cancelChangesNothing();
    void postgresFieldsTestedAndStored();
    void failingConnectionShowsTheEnginesMessage();

private:
    // Shared by all slots: XDG_DATA_HOME points inside it, the SQLite archive is created in it,
    // and its path is the host of the "no server there" case.
    QTemporaryDir dir_;
    // Started once in initTestCase and kept for the whole run; the Postgres slots take its host,
    // port and user through postgresFieldsOf.
    std::unique_ptr<test::PostgresCluster> cluster_;
};

void ArchiveSettingsTest::initTestCase() {
    QVERIFY(dir_.isValid());
    // Set before any WindowFixture exists, so any location the code derives from this variable
    // falls inside dir_.
    qputenv("XDG_DATA_HOME", dir_.filePath(QStringLiteral("data")).toUtf8());
    try {
        cluster_ = std::make_unique<test::PostgresCluster>();
        // The "desk" database is what the Postgres slots connect to; a failure to start the
        // cluster or create it ends in QFAIL here, so the Postgres slots do not run against a
        // missing server.
        cluster_->sql("CREATE DATABASE desk");
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
}

// With no stored setting, accepting with SQLite rechecked and the file untouched must write
// nothing.
void ArchiveSettingsTest::showsTheSettingAndKeepsTheDefaultAsNone() {
    WindowFixture f({}, true, langFile());
    QStringList seen;
    f.dialogs.runDialog = [&](QDialog& dialog) {
        auto* d = qobject_cast<ArchiveSettingsDialog*>(&dialog);
        if (d == nullptr) {
            return int(QDialog::Rejected);
        }
        // No setting: the default file, chosen as SQLite.
        const auto state = [&] {
            // Records four fields as "sqliteChecked fileEnabled hostEnabled fileText", with the
            // booleans printed as 1 or 0.
            seen << QStringLiteral("%1 %2 %3 %4")
                        .arg(d->sqliteChoice->isChecked())
                        .arg(d->fileEdit->isEnabled())
                        .arg(d->hostEdit->isEnabled())
                        .arg(d->fileEdit->text());
        };
        state();
        d->postgresChoice->setChecked(true);
        state();
        d->sqliteChoice->setChecked(true);
        return int(QDialog::Accepted);
    };
    f.window->Archiwum1Click();
    const QString file = QString::fromStdString(archive::defaultArchiveLocation());
    // Before the toggle: "1 1 0 <default>"; after choosing PostgreSQL: "0 0 1 <default>", so only
    // the enabled edits switch and the file text stays.
    QCOMPARE(seen, (QStringList{QStringLiteral("1 1 0 ") + file, QStringLiteral("0 0 1 ") + file}));
    QCOMPARE(QString::fromStdString(readSetting(f.settings, kSettingArchiveDatabase)), QString());
    // Checks that the key is absent and not merely empty, since readSetting alone returns an empty
    // string for both.
    QVERIFY(!f.settings.values().count(kSettingArchiveDatabase));
}

void ArchiveSettingsTest::sqliteFileChosenAndTested() {
    // Typed without an extension; the stored setting must gain ".sqlite".
    const QString file = dir_.filePath(QStringLiteral("desk/other"));
    {
        // The store lives only in this block, so it is gone before the window opens the same file;
        // the sample is dated at today's local midnight.
        auto store = archive::openArchiveStore((file + QStringLiteral(".sqlite")).toStdString());
        const QDate today = QDate::currentDate();
        test::storeSample(*store, 0, 10, 10,
                          test::localMidnight(today.year(), today.month(), today.day()), 0);
    }
    WindowFixture f({}, true, langFile());
    f.window->show();
    // The archive page is current and the window is shown before the dialog runs, so the page is
    // live when the setting changes.
    f.window->AdvOfficePager1->setCurrentWidget(f.window->archivePage);
    // Consumed by take() when the browse button opens a file dialog.
    f.dialogs.fileNames.push_back(file); // "Wybierz...": typed without the extension
    f.dialogs.runDialog = [&](QDialog& dialog) {
        auto* d = qobject_cast<ArchiveSettingsDialog*>(&dialog);
        if (d == nullptr) {
            return int(QDialog::Rejected);
        }
        QTest::mouseClick(d->browseButton, Qt::LeftButton);
        QTest::mouseClick(d->testButton, Qt::LeftButton);
        return int(QDialog::Accepted);
    };
    f.window->Archiwum1Click();
    QCOMPARE(f.dialogs.lastFilter, QStringLiteral("Archiwum SQLite (*.sqlite *.db)"));
    // A working test connection leaves exactly one information box.
    QCOMPARE(f.dialogs.information.size(), std::size_t(1));
    QCOMPARE(f.dialogs.information[0].text, QStringLiteral("Połączenie z archiwum działa."));
    QCOMPARE(QString::fromStdString(readSetting(f.settings, kSettingArchiveDatabase)),
             file + QStringLiteral(".sqlite"));
    // The page reads the archive just chosen, with every date.
    ArchivePage& page = *f.window->archivePage;
    // From yesterday onward, so today's sample falls in range and all 10 stored records match.
    page.fromEdit->setDate(QDate::currentDate().addDays(-1));
    page.applyFilterNow();
    QCOMPARE(page.model->matching(), std::size_t(10));
}

void ArchiveSettingsTest::cancelChangesNothing() {
    // The setting is stored before the window is built; the callback edits the path but rejects,
    // so the old path must remain.
    WindowFixture f([](MemorySettingsStore& s) { s.write(kSettingArchiveDatabase, "/x/a.sqlite"); },
                    true, langFile());
    f.dialogs.runDialog = [&](QDialog& dialog) {
        if (auto* d = qobject_cast<ArchiveSettingsDialog*>(&dialog)) {
            d->fileEdit->setText(QStringLiteral("/y/b.sqlite"));
        }
        return int(QDialog::Rejected);
    };
    f.window->Archiwum1Click();
    QCOMPARE(readSetting(f.settings, kSettingArchiveDatabase), std::string("/x/a.sqlite"));
}

void ArchiveSettingsTest::postgresFieldsTestedAndStored() {
    // The fields come from the running cluster; the password stays empty.
    const PostgresFields server = postgresFieldsOf(cluster_->url("desk"));
    WindowFixture f({}, true, langFile());
    f.dialogs.runDialog = [&](QDialog& dialog) {
        auto* d = qobject_cast<ArchiveSettingsDialog*>(&dialog);
        if (d == nullptr) {
            return int(QDialog::Rejected);
        }
        d->postgresChoice->setChecked(true);
        d->hostEdit->setText(QString::fromStdString(server.host));
        d->portEdit->setText(QString::fromStdString(server.port));
        d->databaseEdit->setText(QStringLiteral("desk"));
        d->userEdit->setText(QString::fromStdString(server.user));
        QTest::mouseClick(d->testButton, Qt::LeftButton);
        return int(QDialog::Accepted);
    };
    f.window->Archiwum1Click();
    // No error box and one information box mean the test connection succeeded before the dialog
    // was accepted.
    QCOMPARE(f.dialogs.boxes.size(), std::size_t(0));
    QCOMPARE(f.dialogs.information.size(), std::size_t(1));
    const std::string stored = readSetting(f.settings, kSettingArchiveDatabase);
    QVERIFY(archive::isPostgresLocation(stored));
    // The stored string must parse back to the typed fields with "desk" and an empty last field.
    QCOMPARE(postgresFieldsOf(stored),
             (PostgresFields{server.host, server.port, "desk", server.user, ""}));
    // The dialog shows the stored connection again.
    bool postgresShown = false;
    QString database;
    std::string again;
    // A second, rejected run reads what the dialog shows, and setting() must rebuild the stored
    // string exactly.
    f.dialogs.runDialog = [&](QDialog& dialog) {
        if (auto* d = qobject_cast<ArchiveSettingsDialog*>(&dialog)) {
            postgresShown = d->postgresChoice->isChecked();
            database = d->databaseEdit->text();
            again = d->setting();
        }
        return int(QDialog::Rejected);
    };
    f.window->Archiwum1Click();
    QVERIFY(postgresShown);
    QCOMPARE(database, QStringLiteral("desk"));
    QCOMPARE(again, stored);
    // And the page works on the server.
    f.window->show();
    f.window->AdvOfficePager1->setCurrentWidget(f.window->archivePage);
    QVERIFY(f.window->archivePage->store() != nullptr);
    // The "desk" database was created empty, so the page opens a store but finds no matching
    // records.
    QCOMPARE(f.window->archivePage->model->matching(), std::size_t(0));
}

void ArchiveSettingsTest::failingConnectionShowsTheEnginesMessage() {
    const PostgresFields server = postgresFieldsOf(cluster_->url("desk"));
    struct Case {
        const char* what;
        PostgresFields fields;
        const char* engineSays;
    };
    // The first case reaches the server but names a database that does not exist, and the second
    // points at a directory path on port 5999; each engine message must contain its marker, "nope"
    // or "5999".
    const Case cases[] = {
        {"no such database", {server.host, server.port, "nope", server.user, ""}, "nope"},
        {"no server there", {dir_.path().toStdString(), "5999", "desk", "vorpanel", ""}, "5999"},
    };
    for (const Case& c : cases) {
        // A fresh fixture each time, so the single-box check counts only this case's box.
        WindowFixture f({}, true, langFile());
        std::string message;
        f.dialogs.runDialog = [&](QDialog& dialog) {
            if (auto* d = qobject_cast<ArchiveSettingsDialog*>(&dialog)) {
                d->postgresChoice->setChecked(true);
                d->hostEdit->setText(QString::fromStdString(c.fields.host));
                d->portEdit->setText(QString::fromStdString(c.fields.port));
                d->databaseEdit->setText(QString::fromStdString(c.fields.database));
                d->userEdit->setText(QString::fromStdString(c.fields.user));
                // Called directly to capture the engine's text, which must be non-empty and appear
                // in the error box after the fixed prefix.
                message = d->testConnection();
            }
            return int(QDialog::Rejected);
        };
        f.window->Archiwum1Click();
        QVERIFY2(!message.empty(), c.what);
        QCOMPARE(f.dialogs.boxes.size(), std::size_t(1));
        const QString text = f.dialogs.boxes[0].text;
        QVERIFY2(text.startsWith(QStringLiteral("Nie można połączyć z archiwum:\n")),
                 qPrintable(text));
        QVERIFY2(text.contains(QString::fromLatin1(c.engineSays)), qPrintable(text));
        QVERIFY2(text.contains(QString::fromStdString(message)), qPrintable(text));
        // The failed test and the rejection leave the key unwritten.
        QVERIFY(!f.settings.values().count(kSettingArchiveDatabase));
    }
}

QTEST_MAIN(ArchiveSettingsTest)
#include "archive_settings_test.moc"
