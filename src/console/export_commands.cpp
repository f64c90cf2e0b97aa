/*
 * Exports the table through one shared flow. exportTable turns a pipe-form filter into Qt's form,
 * asks the dialog seam for a file name, adds a default extension and runs the writer under a busy
 * pointer. A writer's exception becomes an error box. The CSV and XLSX commands supply only their
 * filter, offered name and writer. The three filter helpers parse the "Description|patterns" form
 * and are also used by other dialogs.
 */
#include "console/export_commands.h"

#include "console/logic/console_texts.h"
#include "console/logic/csv_export.h"
#include "console/logic/xlsx_export.h"
#include "platform/qt/qstring_cp1250.h"
#include "tools/console_dialogs.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <exception>
#include <filesystem>
#include <functional>

namespace vorpanel {

namespace {

// The busy pointer while a file is written; restored on every path.
class BusyCursor {
public:
    // The override is set on construction and restored on destruction, so an exception from the
    // writer still restores the pointer.
    BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Returns false both when the dialog is cancelled and when writing fails.
bool exportTable(QWidget* owner, ConsoleDialogs& dialogs, const QString& pipeFilter,
                 const std::string& offeredName, const std::string& errorCaption,
                 const std::function<void(const std::filesystem::path&)>& write,
                 const LanguageTexts* texts) {
    const QString suffix = filterDefaultSuffix(pipeFilter);
    const QString chosen =
        dialogs.saveFileName(owner, qtFileFilter(pipeFilter), suffix, fromCp1250(offeredName));
    if (chosen.isEmpty())
        return false;
    // Applied after the dialog because a name typed without an extension may come back unchanged.
    const QString fileName = withDefaultSuffix(chosen, suffix);
    try {
        BusyCursor busy;
        // encodeName gives the name in the file system's local encoding, and the path is made from
        // those bytes.
        write(std::filesystem::path(QFile::encodeName(fileName).toStdString()));
        return true;
    } catch (const std::exception& error) {
        // In the operator's language when the texts are given, else as the writer said it.
        dialogs.errorBox(owner, fromCp1250(errorCaption),
                         texts ? fromCp1250(errorText(error, *texts))
                               : QString::fromUtf8(error.what()));
        return false;
    }
}

} // namespace

QString qtFileFilter(const QString& pipeFilter) {
    if (pipeFilter.isEmpty())
        return {};
    // Parts alternate description and patterns: "CSV|*.csv;*.txt|All|*.*" becomes "CSV (*.csv
    // *.txt);;All (*.*)".
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        const QString patterns = i + 1 < parts.size()
                                     ? parts[i + 1]
                                           .split(QLatin1Char(';'), Qt::SkipEmptyParts)
                                           .join(QLatin1Char(' '))
                                           .simplified()
                                     : QString();
        // A description that already ends with its patterns in brackets ("Pliki CSV
        // (*.csv)") is shown as it is, not with the patterns a second time.
        const bool showsPatterns =
            description.endsWith(QLatin1Char('(') + patterns + QLatin1Char(')'));
        // An odd part count leaves the last description without patterns, and it is shown alone.
        if (patterns.isEmpty() || showsPatterns)
            filters << description;
        else if (description.isEmpty())
            filters << patterns;
        else
            filters << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    return filters.join(QStringLiteral(";;"));
}

// "Microsoft Excel|*.xlsx" gives "xlsx". "All|*.*" leaves "*", which contains a star and gives "".
// A filter with no "|" also gives "".
QString filterDefaultSuffix(const QString& pipeFilter) {
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    if (parts.size() < 2)
        return {};
    const QString first = parts[1].split(QLatin1Char(';')).value(0).trimmed();
    if (!first.startsWith(QStringLiteral("*.")))
        return {};
    const QString suffix = first.mid(2);
    if (suffix.isEmpty() || suffix.contains(QLatin1Char('*')) || suffix.contains(QLatin1Char('?')))
        return {};
    return suffix;
}

// "report" with "xlsx" becomes "report.xlsx"; "report.old" keeps its own extension.
QString withDefaultSuffix(const QString& fileName, const QString& suffix) {
    if (suffix.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    return fileName + QLatin1Char('.') + suffix;
}

bool exportTableToCsv(QWidget* owner, ConsoleDialogs& dialogs, const TableRows& rows,
                      const std::string& csvFilter, const std::string& csvFileName,
                      const std::string& errorCaption, const LanguageTexts* texts) {
    // The writer captures by reference; this is sound because exportTable calls it before
    // returning.
    return exportTable(
        owner, dialogs, fromCp1250(csvFilter), csvFileName, errorCaption,
        [&](const std::filesystem::path& path) { writeCsvFile(path, rows); }, texts);
}

bool exportTableToXlsx(QWidget* owner, ConsoleDialogs& dialogs, const TableRows& rows,
                       const std::string& xlsFileName, const std::string& errorCaption,
                       const SheetValues& values, const SheetDateFormats& formats,
                       const LanguageTexts* texts) {
    // The filter is the fixed kXlsxFilter rather than a language text; only the offered name comes
    // from the texts.
    return exportTable(
        owner, dialogs, QString::fromLatin1(kXlsxFilter), xlsFileName, errorCaption,
        [&](const std::filesystem::path& path) { writeXlsxFile(path, rows, values, formats); },
        texts);
}

} // namespace vorpanel
