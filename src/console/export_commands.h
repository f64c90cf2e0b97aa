#pragma once
// The table's export commands: the save dialog with the filter and offered name, then
// the CSV or XLSX file; a file that cannot be written gives an error box. One call each
// from the window's handlers.

#include "console/logic/table_rows.h"
#include "console/logic/xlsx_export.h"
#include "lang/langfile.h"

#include <QString>

#include <string>

class QWidget;

namespace vorpanel {

class ConsoleDialogs;

inline constexpr const char* kXlsxFilter = "Microsoft Excel|*.xlsx";

// A filter in the "Description|*.ext|Description|*.a;*.b" form as Qt writes it,
// "Description (*.ext);;Description (*.a *.b)". Empty stays empty.
QString qtFileFilter(const QString& pipeFilter);

// The extension of the first pattern of the filter ("xlsx" of "…|*.xlsx"), or "" when it
// names none (an empty filter, "*.*", "*").
QString filterDefaultSuffix(const QString& pipeFilter);

// `fileName` with ".suffix" added when it has no extension and suffix is not empty.
QString withDefaultSuffix(const QString& fileName, const QString& suffix);

// EksportujdoCSV1Click: filter `csvFilter`, offered name `csvFileName` (both language
// texts, Windows-1250). Returns true when a file was written.
bool exportTableToCsv(QWidget* owner, ConsoleDialogs& dialogs, const TableRows& rows,
                      const std::string& csvFilter, const std::string& csvFileName,
                      const std::string& errorCaption, const LanguageTexts* texts = nullptr);

// ZapiszdoXLS1Click: filter "Microsoft Excel|*.xlsx", offered name `xlsFileName`; a
// name typed without extension gets ".xlsx". Returns true when a file was written.
// `values` and `formats` make numbers and dates cells a spreadsheet computes with.
bool exportTableToXlsx(QWidget* owner, ConsoleDialogs& dialogs, const TableRows& rows,
                       const std::string& xlsFileName, const std::string& errorCaption,
                       const SheetValues& values = {}, const SheetDateFormats& formats = {},
                       const LanguageTexts* texts = nullptr);

} // namespace vorpanel
