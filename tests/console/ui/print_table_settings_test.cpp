// The table print settings dialog (OK, Cancel, load and save of Vorpanel.ini, preview)
// and the table printed with its settings to PDF.

#include "console/logic/table_print_settings.h"
#include "console/print_command.h"
#include "console/table_print_settings_dialog.h"
#include "print_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

using namespace vorpanel;
using vorpanel::testing::FakeDialogs;
using vorpanel::testing::runTool;

namespace {

// Builds a header row plus `dataRows` rows that differ only in their test number: T1001, T1002,
// and so on. The print tests find each row by it.
TableRows fstTable(int dataRows) {
    TableRows rows{{"Numer seryjny", "Protok\xF3\xB3", "Numer testu", "Wynik", "Data i czas",
                    "Typ testu", "Status testu"}};
    // Counts from 1, so dataRows = 3 gives T1001 to T1003.
    for (int i = 1; i <= dataRows; ++i)
        rows.push_back({"012345", "PL1", "T" + std::to_string(1000 + i), "0.045",
                        "12/03/2026 10:15", "Badanie", "Spe\xB3niono"});
    return rows;
}

// Looks a control up by object name. A missing name stops the whole run with qFatal instead of
// returning null.
template <typename T> T* child(QDialog& dialog, const char* name) {
    T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

// QFile::encodeName turns the name into the file system's local encoding before building the path.
std::filesystem::path toPath(const QString& name) {
    return std::filesystem::path(QFile::encodeName(name).toStdString());
}

} // namespace

class PrintTableSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void dialogShowsDefaultsAndEveryGroup();
    void okKeepsEditedSettings();
    void cancelChangesNothing();
    void saveWritesSectionAndLoadReadsItBack();
    void loadWithoutFileShowsErrorAndChangesNothing();
    void previewFollowsTheSettings();
    void settingsFileNameIsVorpanelIni();
    void tablePrintsWithTitlePageNumbersAndRepeatedHeader();
    void tablePrintHonoursOrientationAndSplit();

private:
    // One temporary folder for all test functions; each uses its own file name there, or a
    // "missing" subfolder that is never created.
    QTemporaryDir dir_;
};

void PrintTableSettingsTest::dialogShowsDefaultsAndEveryGroup() {
    FakeDialogs dialogs;
    TablePrintSettingsDialog dialog(TablePrintSettings{}, toPath(dir_.filePath("a.ini")),
                                    fstTable(3), dialogs, LanguageTexts{});
    // The default date format shows in lowercase "mm" form.
    QCOMPARE(child<QLineEdit>(dialog, "dateFormat")->text(), QStringLiteral("dd/mm/yyyy"));
    QCOMPARE(child<QLineEdit>(dialog, "pageNumberSeparator")->text(), QStringLiteral("/"));
    QVERIFY(child<QDoubleSpinBox>(dialog, "marginLeft")->suffix().contains(QStringLiteral("mm")));
    // Each named group box must exist; the failing name is printed.
    for (const char* group :
         {"groupBorders", "groupGeneral", "groupFonts", "groupDate", "groupTitle", "groupPages",
          "groupMargins", "groupSpacing", "groupOrientation"})
        QVERIFY2(dialog.findChild<QWidget*>(QString::fromLatin1(group)), group);
    QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("load")));
    QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("save")));
    // An untouched dialog gives back exactly the settings it was built with.
    QCOMPARE(dialog.settings(), TablePrintSettings{});

    // Every setting shown by the controls comes back unchanged.
    TablePrintSettings changed;
    changed.borders = TableBorders::Inner;
    changed.borderWidthMm = 0.5;
    changed.repeatHeader = false;
    changed.centered = true;
    changed.fit = TableFit::Split;
    changed.headerFont = {"DejaVu Serif", 12, false, true};
    changed.datePosition = PrintPosition::BottomLeft;
    changed.dateFormat = "yyyy-mm-dd";
    changed.showTime = true;
    changed.titlePosition = PrintPosition::TopLeft;
    // Bytes above 0x7F in the title check that those characters also survive the line edit.
    changed.title = "Wyniki \xA3\xF3"
                    "d\x9F";
    changed.pageNumberPosition = PrintPosition::TopRight;
    changed.pageNumberPrefix = "Strona ";
    changed.pageNumberSeparator = " z ";
    changed.marginLeftMm = 12.5;
    changed.marginBottomMm = 30;
    changed.cellPaddingMm = 2;
    changed.headerSpacingMm = 4.5;
    changed.orientation = PageOrientation::Landscape;
    dialog.setSettings(changed);
    // Settings put into the controls and read back must match in every field.
    QCOMPARE(dialog.settings(), changed);
}

void PrintTableSettingsTest::okKeepsEditedSettings() {
    FakeDialogs dialogs;
    // Edits three controls the way an operator would, then accepts.
    dialogs.onExec = [](QDialog& dialog) {
        child<QLineEdit>(dialog, "title")->setText(QString::fromUtf8("Wyniki łódzkie"));
        child<QDoubleSpinBox>(dialog, "marginTop")->setValue(25);
        // Index 1 is the landscape choice, as the check below shows.
        child<QComboBox>(dialog, "orientation")->setCurrentIndex(1);
        return int(QDialog::Accepted);
    };
    TablePrintSettings settings;
    // Returns true on Accept and writes the dialog's settings into `settings`.
    QVERIFY(editTablePrintSettings(nullptr, dialogs, settings, toPath(dir_.filePath("b.ini")),
                                   fstTable(2), LanguageTexts{}));
    // The expected title is given as escaped bytes rather than the UTF-8 that was typed, so the
    // settings keep it in a different encoding.
    QCOMPARE(settings.title, std::string("Wyniki \xB3\xF3"
                                         "dzkie"));
    QCOMPARE(settings.marginTopMm, 25.0);
    QCOMPARE(settings.orientation, PageOrientation::Landscape);
    // Accepting does not write the settings file; only the save button does.
    QVERIFY(!QFile::exists(dir_.filePath("b.ini")));
}

void PrintTableSettingsTest::cancelChangesNothing() {
    FakeDialogs dialogs;
    dialogs.onExec = [](QDialog& dialog) {
        child<QLineEdit>(dialog, "title")->setText(QStringLiteral("zmieniony"));
        child<QCheckBox>(dialog, "repeatHeader")->setChecked(false);
        // Controls were changed, but the dialog is rejected.
        return int(QDialog::Rejected);
    };
    TablePrintSettings settings;
    settings.title = "poprzedni";
    const TablePrintSettings before = settings;
    // Reject makes the call return false.
    QVERIFY(!editTablePrintSettings(nullptr, dialogs, settings, toPath(dir_.filePath("c.ini")),
                                    fstTable(2), LanguageTexts{}));
    // Settings are left exactly as before.
    QCOMPARE(settings, before);
}

void PrintTableSettingsTest::saveWritesSectionAndLoadReadsItBack() {
    const QString ini = dir_.filePath(QStringLiteral("Vorpanel.ini"));
    FakeDialogs dialogs;
    // Save inside the dialog, then cancel it: the file has the edits, the run does not.
    dialogs.onExec = [](QDialog& dialog) {
        child<QLineEdit>(dialog, "title")->setText(QStringLiteral("Zapisany"));
        child<QDoubleSpinBox>(dialog, "marginRight")->setValue(33);
        child<QPushButton>(dialog, "save")->click();
        return int(QDialog::Rejected);
    };
    TablePrintSettings settings;
    QVERIFY(!editTablePrintSettings(nullptr, dialogs, settings, toPath(ini), fstTable(2),
                                    LanguageTexts{}));
    // Rejecting leaves the settings in force unchanged, although the file was written.
    QCOMPARE(settings, TablePrintSettings{});
    QVERIFY(dialogs.errors.empty());
    QFile file(ini);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // The file opens with the [PRINTSETTINGS] section.
    QVERIFY(content.startsWith("[PRINTSETTINGS]\n"));
    QVERIFY(content.contains("Title=Zapisany\n"));

    // A new dialog starts from the settings in force; the load button brings the file's.
    dialogs.onExec = [](QDialog& dialog) {
        if (child<QLineEdit>(dialog, "title")->text() != QString())
            return int(QDialog::Rejected);
        // Loading fills the controls from the file saved above.
        child<QPushButton>(dialog, "load")->click();
        return int(QDialog::Accepted);
    };
    QVERIFY(editTablePrintSettings(nullptr, dialogs, settings, toPath(ini), fstTable(2),
                                   LanguageTexts{}));
    // Accepting after the load brings the file's values into the settings.
    QCOMPARE(settings.title, std::string("Zapisany"));
    QCOMPARE(settings.marginRightMm, 33.0);
    QVERIFY(dialogs.errors.empty());
}

void PrintTableSettingsTest::loadWithoutFileShowsErrorAndChangesNothing() {
    FakeDialogs dialogs;
    dialogs.onExec = [](QDialog& dialog) {
        child<QLineEdit>(dialog, "title")->setText(QStringLiteral("przed"));
        child<QPushButton>(dialog, "load")->click();
        // The dialog is accepted only if the load left the typed title alone; a changed title
        // rejects it and fails the check below.
        return child<QLineEdit>(dialog, "title")->text() == QStringLiteral("przed")
                   ? int(QDialog::Accepted)
                   : int(QDialog::Rejected);
    };
    TablePrintSettings settings;
    // The file lies in a folder that does not exist, so loading must fail.
    QVERIFY(editTablePrintSettings(nullptr, dialogs, settings,
                                   toPath(dir_.filePath("missing/Vorpanel.ini")), fstTable(2),
                                   LanguageTexts({{"23", "B\xB3\xB9"
                                                         "d"},
                                                  {"474", "Nie mo\xBFna odczyta\xE6 pliku %1: %2."},
                                                  {"478", "plik nie istnieje"}})));
    QCOMPARE(settings.title, std::string("przed"));
    QCOMPARE(dialogs.errors.size(), std::size_t(1));
    // The caption comes from the byte string given for text 23, checked here as UTF-8.
    QCOMPARE(dialogs.errors[0].first, QString::fromUtf8("Błąd"));
    QVERIFY(dialogs.errors[0].second.contains(QStringLiteral("Vorpanel.ini")));
    // The middle of the message carries the full path, so only its start and end are compared
    // whole.
    QVERIFY2(dialogs.errors[0].second.startsWith(QString::fromUtf8("Nie można odczytać pliku ")),
             qPrintable(dialogs.errors[0].second));
    QVERIFY2(dialogs.errors[0].second.endsWith(QStringLiteral(": plik nie istnieje.")),
             qPrintable(dialogs.errors[0].second));
}

void PrintTableSettingsTest::previewFollowsTheSettings() {
    FakeDialogs dialogs;
    TablePrintSettingsDialog dialog(
        TablePrintSettings{}, toPath(dir_.filePath("d.ini")), fstTable(200), dialogs,
        LanguageTexts(std::vector<LanguageTexts::Pair>{{"465", "Stron: %1"}}));
    // The preview needs a size before it can lay out pages.
    dialog.resize(900, 600);
    const int portraitPages = dialog.preview()->pageCount();
    QVERIFY(portraitPages >= 2);
    QVERIFY(!dialog.preview()->grab().isNull());
    // Landscape pages are shorter, so the same rows need more pages.
    child<QComboBox>(dialog, "orientation")->setCurrentIndex(1);
    QVERIFY(dialog.preview()->pageCount() > portraitPages);
    // A 100 mm top margin shrinks the printable height further, so more pages again.
    child<QDoubleSpinBox>(dialog, "marginTop")->setValue(100);
    QVERIFY(dialog.preview()->pageCount() > portraitPages + 1);
    // The pages label must show the preview's current count.
    QVERIFY(child<QLabel>(dialog, "pages")
                ->text()
                .contains(QString::number(dialog.preview()->pageCount())));
}

void PrintTableSettingsTest::settingsFileNameIsVorpanelIni() {
    const std::filesystem::path path = tablePrintSettingsPath();
    QCOMPARE(QString::fromStdString(path.filename().string()), QStringLiteral("Vorpanel.ini"));
    // The settings file path is absolute, so it does not depend on the working directory.
    QVERIFY(path.is_absolute());
}

void PrintTableSettingsTest::tablePrintsWithTitlePageNumbersAndRepeatedHeader() {
    const QString pdf = dir_.filePath(QStringLiteral("table.pdf"));
    FakeDialogs dialogs;
    // Sends the print dialog's output to a PDF; any other dialog is rejected.
    dialogs.onExec = [pdf](QDialog& dialog) {
        auto* printDialog = qobject_cast<QPrintDialog*>(&dialog);
        if (!printDialog)
            return int(QDialog::Rejected);
        printDialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        printDialog->printer()->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    };
    PrintCommandInput input;
    // With the table page in front the table is printed, not these text lines. The check below
    // confirms the text is absent.
    input.tablePageInFront = true;
    input.textLines = {"tekst strony, nie tabela"};
    input.textFont.setPointSize(20);
    input.tableRows = fstTable(150);
    input.tableSettings.title = "Wyniki FST";
    QVERIFY(runPrintCommand(nullptr, dialogs, LanguageTexts{}, input));

    bool ok = false;
    // pdfinfo reports the page count, which the later checks depend on.
    const QString info = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {pdf}, &ok));
    const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    QVERIFY2(match.hasMatch(), qPrintable(info));
    const int pages = match.captured(1).toInt();
    QVERIFY(pages >= 2);
    const QString text =
        QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, &ok));
    QVERIFY(ok);
    QVERIFY(!text.contains(QStringLiteral("tekst strony")));
    // The title and the header row must appear once on every page, so the header repeats after
    // each page break.
    QCOMPARE(text.count(QStringLiteral("Wyniki FST")), pages);
    QCOMPARE(text.count(QStringLiteral("Numer seryjny")), pages);
    QCOMPARE(text.count(QString::fromUtf8("Protokół")), pages);
    // Page numbers use the default "/" separator, e.g. "2/3" on page 2 of 3.
    for (int page = 1; page <= pages; ++page)
        QVERIFY2(text.contains(QStringLiteral("%1/%2").arg(page).arg(pages)), qPrintable(text));
    // Every one of the 150 rows appears somewhere in the printout.
    for (int row = 1; row <= 150; ++row)
        QVERIFY(text.contains(QStringLiteral("T%1").arg(1000 + row)));
}

void PrintTableSettingsTest::tablePrintHonoursOrientationAndSplit() {
    struct Case {
        PageOrientation orientation;
        TableFit fit;
        const char* name;
    };
    // Holds each case's page size line and page count.
    std::map<std::string, std::pair<QString, int>> results; // page size line, page count
    for (const Case& c : {Case{PageOrientation::Portrait, TableFit::Scale, "portrait"},
                          Case{PageOrientation::Landscape, TableFit::Scale, "landscape"},
                          Case{PageOrientation::Portrait, TableFit::Split, "split"}}) {
        const QString pdf = dir_.filePath(QStringLiteral("%1.pdf").arg(QLatin1String(c.name)));
        FakeDialogs dialogs;
        dialogs.onExec = [pdf](QDialog& dialog) {
            auto* printDialog = qobject_cast<QPrintDialog*>(&dialog);
            printDialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            printDialog->printer()->setOutputFileName(pdf);
            return int(QDialog::Accepted);
        };
        PrintCommandInput input;
        input.tablePageInFront = true;
        // Seven wide columns: more than a portrait page holds.
        input.tableRows = fstTable(3);
        // Appends 25 characters to every cell, header included, to widen all seven columns.
        for (TableRow& row : input.tableRows)
            for (std::string& cell : row)
                cell += std::string(25, 'x');
        input.tableSettings.orientation = c.orientation;
        input.tableSettings.fit = c.fit;
        QVERIFY(runPrintCommand(nullptr, dialogs, LanguageTexts{}, input));
        bool ok = false;
        const QString info = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {pdf}, &ok));
        const auto size =
            QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(info);
        const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
        QVERIFY2(size.hasMatch() && pages.hasMatch(), qPrintable(info));
        // A page is landscape when its width exceeds its height in pdfinfo's output.
        const bool landscape = size.captured(1).toDouble() > size.captured(2).toDouble();
        QCOMPARE(landscape, c.orientation == PageOrientation::Landscape);
        results[c.name] = {size.captured(0), pages.captured(1).toInt()};
    }
    // With Scale the wide table fits on one page in both orientations.
    QCOMPARE(results["portrait"].second, 1);
    QCOMPARE(results["landscape"].second, 1);
    // With Split the columns that do not fit go to further pages, so there are at least two.
    QVERIFY(results["split"].second >= 2);
}

QTEST_MAIN(PrintTableSettingsTest)
#include "print_table_settings_test.moc"
