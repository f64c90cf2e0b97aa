#pragma once
// Prints the text page on a printer in side-by-side columns, executing the steps of the
// Qt-free layout in the printer's device units.

#include <QFont>

#include <string>
#include <vector>

class QPrinter;

namespace vorpanel {

// The font the text page prints in: the page's font, its size capped at 14 points.
QFont textPrintFont(const QFont& pageFont);

// Prints `copies` copies of the lines (Windows-1250). An empty text page prints nothing
// and returns true. Returns false when the printer could not start the document.
bool printTextPage(QPrinter& printer, const std::vector<std::string>& lines, const QFont& pageFont,
                   int copies);

} // namespace vorpanel
