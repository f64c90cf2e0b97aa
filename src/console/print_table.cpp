/*
 * Connects the Qt-free table layout to Qt: turns the settings' fonts into QFonts, gives the layout
 * width and height measures in those fonts on the printer, and paints each laid-out page's lines
 * and texts. printTable first sets orientation and full-page mode, because the paper size it
 * measures depends on them. It then lays the table out once and paints every page once per copy,
 * with a page break between pages and between copies.
 */
#include "console/print_table.h"

#include "platform/qt/qstring_cp1250.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPen>
#include <QPrinter>

#include <map>

namespace vorpanel {

namespace {

// The Cell role, and any value not listed, falls through to the cell font.
const PrintFont& fontOf(const TablePrintSettings& s, PrintFontRole role) {
    switch (role) {
    case PrintFontRole::Header:
        return s.headerFont;
    case PrintFontRole::Title:
        return s.titleFont;
    case PrintFontRole::Footer:
        return s.footerFont;
    case PrintFontRole::Cell:
        break;
    }
    return s.cellFont;
}

// Left, and any value not listed, aligns left.
Qt::Alignment alignment(PrintAlign align) {
    switch (align) {
    case PrintAlign::Center:
        return Qt::AlignHCenter;
    case PrintAlign::Right:
        return Qt::AlignRight;
    case PrintAlign::Left:
        break;
    }
    return Qt::AlignLeft;
}

} // namespace

QFont printFont(const PrintFont& font) {
    QFont f(fromCp1250(font.family));
    f.setPointSize(font.pointSize);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    return f;
}

TablePrintMetrics tablePrintMetrics(const TablePrintSettings& settings, QPaintDevice* device) {
    // Both closures share the map through shared_ptr, so the returned functions stay valid after
    // this call ends. Each role's metrics are built once. at() throws for a role outside the four.
    auto metrics = std::make_shared<std::map<PrintFontRole, QFontMetricsF>>();
    for (PrintFontRole role :
         {PrintFontRole::Header, PrintFontRole::Cell, PrintFontRole::Title, PrintFontRole::Footer})
        metrics->emplace(role, QFontMetricsF(printFont(fontOf(settings, role)), device));
    return {
        [metrics](const std::string& text, PrintFontRole role) {
            return metrics->at(role).horizontalAdvance(fromCp1250(text));
        },
        [metrics](PrintFontRole role) { return metrics->at(role).height(); },
    };
}

CivilDateTime currentPrintDateTime() {
    const QDateTime now = QDateTime::currentDateTime();
    return {now.date().year(), now.date().month(),  now.date().day(),
            now.time().hour(), now.time().minute(), now.time().second()};
}

void paintTablePage(QPainter& painter, const TablePrintPage& page, const TablePrintLayout& layout,
                    const TablePrintSettings& settings) {
    painter.save();
    QPen pen(Qt::black);
    pen.setWidthF(layout.borderWidth);
    painter.setPen(pen);
    for (const TablePrintLine& line : page.lines)
        painter.drawLine(QPointF(line.x1, line.y1), QPointF(line.x2, line.y2));
    for (const TablePrintText& text : page.texts) {
        painter.setFont(printFont(fontOf(settings, text.role)));
        painter.save();
        painter.translate(text.x, text.y);
        // A scale of zero or below counts as 1. The box is divided by the scale so that, once
        // scaled, it covers text.width by text.height device units. For example, width 200 at
        // scale 0.5 gives a box 400 wide drawn at half size.
        const double scale = text.scale > 0 ? text.scale : 1;
        painter.scale(scale, scale);
        painter.drawText(QRectF(0, 0, text.width / scale, text.height / scale),
                         static_cast<int>(alignment(text.align) | Qt::AlignVCenter),
                         fromCp1250(text.text));
        painter.restore();
    }
    painter.restore();
}

bool printTable(QPrinter& printer, const TableRows& rows, const TablePrintSettings& settings,
                int copies, const CivilDateTime& when) {
    printer.setFullPage(true);
    printer.setPageOrientation(settings.orientation == PageOrientation::Landscape
                                   ? QPageLayout::Landscape
                                   : QPageLayout::Portrait);
    // In full-page mode coordinates start at the paper's edge, so the full rectangle at the
    // printer's resolution is the whole sheet in device pixels.
    const QRect paperRect = printer.pageLayout().fullRectPixels(printer.resolution());
    const TablePrintPaper paper{static_cast<double>(paperRect.width()),
                                static_cast<double>(paperRect.height()),
                                printer.resolution() / 25.4};
    const TablePrintLayout layout =
        layoutTablePrint(rows, settings, tablePrintMetrics(settings, &printer), paper,
                         printDateText(settings, when));

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    bool first = true;
    for (int copy = 0; copy < copies; ++copy) {
        for (const TablePrintPage& page : layout.pages) {
            // A new page is started only before the second and later pages, so the document does
            // not open with a blank sheet.
            if (!first)
                printer.newPage();
            first = false;
            paintTablePage(painter, page, layout, settings);
        }
    }
    return painter.end();
}

} // namespace vorpanel
