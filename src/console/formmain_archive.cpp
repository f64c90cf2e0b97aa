// The main window's part of the archive: the page "Archiwum", its texts, its exports, and
// the setting dialog "Ustawienia" / "Archiwum...".

#include "console/archive_page.h"
#include "console/archive_settings_dialog.h"
#include "console/export_commands.h"
#include "console/formmain.h"
#include "console/logic/archive_rows.h"
#include "console/logic/archive_texts.h"
#include "platform/qt/qstring_cp1250.h"

#include <QAction>
#include <QTabWidget>

namespace vorpanel {

void TfMain::buildArchivePage() {
    ArchivePageServices services;
    services.settings = &settings_;
    services.dialogs = &dialogs_;
    services.fstTexts = [this] { return fstTexts(); };
    services.regionalFormat = [this] { return regionalFormat(); };
    // The closures call back into the window each time the page asks, so the page follows the
    // current language and regional format. The tab starts with no caption, which
    // applyArchiveTexts sets.
    archivePage = new ArchivePage(std::move(services));
    AdvOfficePager1->addTab(archivePage, QString());
}

// The null check lets this be asked before buildArchivePage has run.
bool TfMain::archivePageInFront() const {
    return archivePage != nullptr && AdvOfficePager1->currentWidget() == archivePage;
}

// Needs buildArchivePage to have run first, since archivePage is dereferenced. indexOf finds the
// tab wherever it sits, and both captions come from Windows-1250 text.
void TfMain::applyArchiveTexts() {
    const ArchivePageTexts texts = archivePageTexts(language_);
    archivePage->applyTexts(texts);
    AdvOfficePager1->setTabText(AdvOfficePager1->indexOf(archivePage),
                                fromCp1250(texts.pageCaption));
    Archiwum1->setText(fromCp1250(texts.menuCaption));
}

void TfMain::exportArchivePage(ExportFormat format) {
    const ArchivePageTexts& texts = archivePage->texts();
    // CSV writes the page's filtered rows as they stand. XLSX builds its rows and sheet values
    // from one copy of the filtered tests, so the two line up.
    if (format == ExportFormat::Csv) {
        exportTableToCsv(this, dialogs_, archivePage->filteredRows(), slots_.CsvFilter,
                         texts.csvFileName, slots_.ErrorCaption, &language_);
    } else {
        // The typed workbook of the FST table: numbers as numbers, dates as dates.
        const std::vector<archive::ArchiveTest> tests = archivePage->filteredTests();
        const TableRows rows = archiveTableRows(tests, archivePage->fstTexts(), texts.columns,
                                                archivePage->regionalFormat());
        exportTableToXlsx(this, dialogs_, rows, texts.xlsFileName, slots_.ErrorCaption,
                          archiveSheetValues(tests), sheetDateFormats(), &language_);
    }
}

void TfMain::Archiwum1Click() {
    // The archive is reopened only when runArchiveSettings returns true.
    if (runArchiveSettings(this, settings_, dialogs_, archivePage->texts())) {
        archivePage->openArchive();
    }
}

} // namespace vorpanel
