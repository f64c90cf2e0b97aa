// The window after a 1000-test FST download (text page, "Tabela FST", the archive page),
// its dialogs, and a Czech session's window, port dialog and error box: rendered and
// checked (every column of the table shows its header and cells whole). With
// VORPANEL_SCREENSHOT_DIR set the pictures are written there; docs/screenshots takes them
// from scripts/take-screenshots.sh, which runs this under Xvfb at 100 % and at 200 %
// (QT_SCALE_FACTOR=2: only the main window's pictures, named "-200").

#include "console_test_support.h"
#include "support/instrument_line.h"

#include "console/archive_page.h"
#include "console/archive_settings_dialog.h"
#include "console/archive_table_model.h"
#include "console/link_status_bar.h"
#include "console/logic/archive_location.h"
#include "lang/language.h"
#include "platform/pseudo_terminal.h"
#include "sim/fst_download.h"
#include "tools/tf_set_date.h"
#include "tools/tf_set_port.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace vorpanel;
using namespace vorpanel::test;

namespace {

constexpr std::size_t kTests = 1000;
constexpr std::uint32_t kSeed = 11;

// Writes the picture when VORPANEL_SCREENSHOT_DIR names a folder.
void save(const QPixmap& pixmap, const QString& name) {
    const QString dir = qEnvironmentVariable("VORPANEL_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        pixmap.save(QDir(dir).filePath(name), "PNG", 0); // quality 0: the smallest file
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

// The window's own picture, at the screen's scale.
QPixmap picture(QWidget& widget) {
    QCoreApplication::processEvents();
    return widget.grab();
}

// "-200" at 200 %, nothing at 100 %.
QString scaleSuffix(const QWidget& widget) {
    const qreal ratio = widget.devicePixelRatioF();
    return ratio > 1.0 ? QStringLiteral("-%1").arg(qRound(ratio * 100)) : QString();
}

// What must show whole in the table: every bold header (also beside the sort indicator),
// and the cells of the serial number, the test number and the date with its time (the
// other columns grow to their first rows' content once, as the download starts).
// "4 (120 < 131)" for each column that does not.
QString clippedColumns(QTableView& table) {
    QStringList clipped;
    QHeaderView* header = table.horizontalHeader();
    const QFontMetrics bold(header->font());
    for (int c = 0; c < header->count(); ++c) {
        const int size = header->sectionSize(c);
        const int text =
            bold.horizontalAdvance(table.model()->headerData(c, Qt::Horizontal).toString());
        if (sortedHeaderLabelWidth(header, size) < text) {
            clipped
                << QStringLiteral("header %1 (%2 px for %3 px of text)").arg(c).arg(size).arg(text);
        }
        const bool whole = c == 0 || c == 2 || c == 4;
        const int cells = static_cast<QAbstractItemView&>(table).sizeHintForColumn(c);
        if (whole && size < cells) {
            clipped << QStringLiteral("cells %1 (%2 < %3)").arg(c).arg(size).arg(cells);
        }
    }
    return clipped.join(QStringLiteral(", "));
}

// A window on the shipped language file in `language`, its FST memory link on `device`,
// its archive in `dir`.
std::unique_ptr<WindowFixture> window(const std::string& device, const QTemporaryDir& dir,
                                      const std::string& language) {
    const std::string archive = dir.filePath(QStringLiteral("archive.sqlite")).toStdString();
    return std::make_unique<WindowFixture>(
        [&](MemorySettingsStore& s) {
            fstOnCom1(device)(s);
            s.write(kSettingArchiveDatabase, archive);
            s.write(kLanguageSetting, language);
        },
        false, VORPANEL_SOURCE_DIR "/data/lang.ini");
}

// The FST's handshake and its memory download, from a thread of its own while the window
// serves its link; true when all went out and the table holds every test.
bool download(PseudoTerminal& line, TfMain& w) {
    std::atomic<bool> played{false};
    std::thread player([&] {
        played = fstHandshake(line.master()) &&
                 writeAll(line.master(), sim::fstDownloadText(kTests, kSeed));
    });
    const bool all = QTest::qWaitFor(
        [&] {
            w.refreshDisplay();
            return w.table().rowCount() == kTests + 1 &&
                   w.linkStatus->monitor().state() == LinkState::Complete;
        },
        60000);
    player.join();
    w.refreshDisplay();
    return all && played;
}

// The dates the download's tests span.
std::pair<QDate, QDate> testDates() {
    const sim::FstDownload d = sim::generateFstDownload(kTests, kSeed);
    QDate first, last;
    for (const sim::FstTest& t : d.tests) {
        const QDate date(t.time.year, t.time.month, t.time.day);
        if (!first.isValid() || date < first) {
            first = date;
        }
        if (!last.isValid() || date > last) {
            last = date;
        }
    }
    return {first, last};
}

} // namespace

class ScreenshotsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setApplicationName(QStringLiteral("Vorpanel"));
    }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void polishWindowAfterDownload() {
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
        PseudoTerminal line;
        QTemporaryDir dir;
        auto f = window(line.slavePath(), dir, "Polski");
        TfMain& w = *f->window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY(w.AsFST().GetActive());
        QVERIFY(download(line, w));
        const QString suffix = scaleSuffix(w);

        const QPixmap text = picture(w);
        QVERIFY(hasContent(text));
        QCOMPARE(text.size(), w.size() * w.devicePixelRatioF());
        save(text, QStringLiteral("main-window-text%1.png").arg(suffix));

        w.AdvOfficePager1->setCurrentWidget(w.AdvOfficePager12);
        w.refreshDisplay();
        w.Grid->scrollToBottom();
        const QPixmap table = picture(w);
        QVERIFY(hasContent(table));
        QVERIFY(table.toImage() != text.toImage());
        // Dates with their time, headers, serial numbers: nothing clipped.
        const QString clipped = clippedColumns(*w.Grid);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped));
        save(table, QStringLiteral("main-window-table%1.png").arg(suffix));
        if (!suffix.isEmpty()) {
            return; // the other pictures at 100 % only
        }

        // The archive page, over the days the download's tests span.
        w.AdvOfficePager1->setCurrentWidget(w.archivePage);
        ArchivePage& page = *w.archivePage;
        const auto [first, last] = testDates();
        page.fromEdit->setDate(first);
        page.toEdit->setDate(last);
        page.applyFilterNow();
        QTRY_COMPARE_WITH_TIMEOUT(page.countText(), QStringLiteral("Test\u00F3w: %1").arg(kTests),
                                  30000);
        QTRY_VERIFY(page.model->rowCount() > 0);
        const QPixmap archive = picture(w);
        QVERIFY(hasContent(archive));
        save(archive, QStringLiteral("archive-page.png"));

        int shown = 0;
        f->dialogs.runDialog = [&](QDialog& dialog) -> int {
            if (!QTest::qWaitForWindowExposed(&dialog)) {
                return QDialog::Rejected;
            }
            if (auto* settings = qobject_cast<ArchiveSettingsDialog*>(&dialog)) {
                // As an operator would fill it, not this run's temporary file.
                settings->sqliteChoice->setChecked(true);
                settings->fileEdit->setText(
                    QStringLiteral("/home/operator/.local/share/vorpanel/archive.sqlite"));
                const QPixmap p = picture(dialog);
                shown += hasContent(p) ? 1 : 0;
                save(p, QStringLiteral("archive-settings-dialog.png"));
            } else if (auto* port = qobject_cast<TfSetPort*>(&dialog)) {
                port->cBox->setCurrentIndex(0);
                emit port->cBox->activated(0);
                const QPixmap p = picture(dialog);
                shown += hasContent(p) ? 1 : 0;
                save(p, QStringLiteral("port-dialog.png"));
            } else if (auto* date = qobject_cast<TfSetDate*>(&dialog)) {
                // The FST announces itself: the dialog shows its prompt.
                if (!writeAll(line.master(), "Running\n") ||
                    !QTest::qWaitFor([&] { return date->Label1->isVisible(); }, 10000)) {
                    return QDialog::Rejected;
                }
                const QPixmap p = picture(dialog);
                shown += hasContent(p) ? 1 : 0;
                save(p, QStringLiteral("clock-dialog.png"));
                date->AdvGlowButton2Click();
                return dialog.result();
            }
            return QDialog::Rejected;
        };
        w.Archiwum1->trigger();
        w.Port1->trigger();
        w.FSTzmianadatyiczasu1->trigger();
        QCOMPARE(shown, 3);
        QTRY_VERIFY(w.AsFST().GetActive());
    }

    // A Czech session: the window after a download, the port dialog, and the box of a
    // port whose bound adapter is not plugged in.
    void czechWindowDialogAndBox() {
        QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
        PseudoTerminal line;
        QTemporaryDir dir;
        auto f = window(line.slavePath(), dir,
                        "\xC8"
                        "esky");
        TfMain& w = *f->window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (!scaleSuffix(w).isEmpty()) {
            QSKIP("the Czech pictures are taken at 100 % only");
        }
        QTRY_VERIFY(w.AsFST().GetActive());
        QVERIFY(download(line, w));
        w.AdvOfficePager1->setCurrentWidget(w.AdvOfficePager12);
        w.refreshDisplay();
        const QPixmap main = picture(w);
        QVERIFY(hasContent(main));
        const QString clipped = clippedColumns(*w.Grid);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped));
        save(main, QStringLiteral("cs-main-window.png"));

        bool portShown = false;
        const std::string adapter =
            "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A5XK3RJT-if00-port0";
        f->dialogs.runDialog = [&](QDialog& dialog) -> int {
            auto* port = qobject_cast<TfSetPort*>(&dialog);
            if (port == nullptr || !QTest::qWaitForWindowExposed(&dialog)) {
                return QDialog::Rejected;
            }
            port->cBox->setCurrentIndex(0);
            emit port->cBox->activated(0);
            const QPixmap p = picture(dialog);
            portShown = hasContent(p);
            save(p, QStringLiteral("cs-port-dialog.png"));
            return QDialog::Rejected;
        };
        w.Port1->trigger();
        QVERIFY(portShown);

        // The adapter bound to COM1 is unplugged: the box as the operator gets it.
        f->settings.write("Ports/COM1", adapter);
        w.FormShow();
        QTRY_COMPARE_WITH_TIMEOUT(f->dialogs.boxes.size(), std::size_t{1}, 30000);
        const RecordedBox& recorded = f->dialogs.boxes[0];
        QVERIFY2(recorded.text.startsWith(QStringLiteral("Nelze otev\u0159\u00EDt port COM1\n")),
                 qPrintable(recorded.text));
        QMessageBox box(QMessageBox::Critical, recorded.caption, recorded.text, QMessageBox::Ok,
                        &w);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QPixmap p = picture(box);
        QVERIFY(hasContent(p));
        save(p, QStringLiteral("cs-error-box.png"));
    }
};

QTEST_MAIN(ScreenshotsTest)
#include "screenshots_test.moc"
