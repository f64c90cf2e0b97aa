/*
 * Prints the text page by letting layoutTextPrint place text and lines in the printer's device
 * units, then replaying its steps. The font is the page font with its point size passed through
 * textPrintPointSize. Widths are measured in that same font on the printer, so the layout matches
 * what is painted.
 */
#include "console/print_text_page.h"

#include "console/logic/text_print_layout.h"
#include "platform/qt/qstring_cp1250.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include <cmath>

namespace vorpanel {

QFont textPrintFont(const QFont& pageFont) {
    QFont font = pageFont;
    int points = font.pointSize();
    // For example, 16 pixels give lround(16 * 72 / 96) = 12 points.
    if (points <= 0 && font.pixelSize() > 0) // a font given in pixels: 96 pixels per inch
        points = static_cast<int>(std::lround(font.pixelSize() * 72.0 / 96.0));
    // A font with neither a point size nor a pixel size keeps its size unchanged.
    if (points > 0)
        font.setPointSize(textPrintPointSize(points));
    return font;
}

bool printTextPage(QPrinter& printer, const std::vector<std::string>& lines, const QFont& pageFont,
                   int copies) {
    const QFont font = textPrintFont(pageFont);
    const QFontMetrics metrics(font, &printer);
    TextPrintMetrics measure{
        [&](const std::string& text) { return metrics.horizontalAdvance(fromCp1250(text)); },
        [&](const std::string&) { return metrics.height(); },
    };
    const TextPrintPage page{printer.width(), printer.height()};
    const std::vector<TextPrintStep> steps = layoutTextPrint(lines, measure, page, copies);
    // With no steps the printer is never started, so no empty document is produced.
    if (steps.empty())
        return true;

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    painter.setFont(font);
    // A step's y is the top of its line, while drawText takes a baseline, so the ascent is added.
    const int ascent = painter.fontMetrics().ascent();
    for (const TextPrintStep& step : steps) {
        switch (step.kind) {
        case TextPrintStep::Kind::NewPage:
            printer.newPage();
            break;
        case TextPrintStep::Kind::Line:
            painter.drawLine(step.x, step.y, step.x2, step.y2);
            break;
        case TextPrintStep::Kind::Text:
            painter.drawText(step.x, step.y + ascent, fromCp1250(step.text));
            break;
        }
    }
    return painter.end();
}

} // namespace vorpanel
