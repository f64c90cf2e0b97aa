#pragma once
// Prints the FST table with its print settings, and paints single pages of it (for the
// printer and for the settings dialog's preview).

#include "console/logic/table_print_layout.h"
#include "console/logic/table_print_settings.h"
#include "console/logic/table_rows.h"

#include <QFont>

class QPaintDevice;
class QPainter;
class QPrinter;

namespace vorpanel {

QFont printFont(const PrintFont& font);

// Measures in the settings' fonts on a paint device (its resolution decides the units).
TablePrintMetrics tablePrintMetrics(const TablePrintSettings& settings, QPaintDevice* device);

// The date and time now, for the date position.
CivilDateTime currentPrintDateTime();

// Paints one laid-out page in device units.
void paintTablePage(QPainter& painter, const TablePrintPage& page, const TablePrintLayout& layout,
                    const TablePrintSettings& settings);

// Applies orientation and full-page mode to the printer and prints every page of the
// table, `copies` times. Returns false when the printer could not start the document.
bool printTable(QPrinter& printer, const TableRows& rows, const TablePrintSettings& settings,
                int copies, const CivilDateTime& when = currentPrintDateTime());

} // namespace vorpanel
