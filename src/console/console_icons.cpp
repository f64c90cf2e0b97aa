/*
 * Paints the toolbar icons and the logo at run time on transparent pixmaps with antialiasing.
 * consoleIcon gives each icon a 16 by 16 pixmap and hands the painter to one draw function, whose
 * coordinates are pixels. consoleLogo draws in an 80 by 80 space and scales it to the size asked
 * for.
 */
#include "console/console_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace vorpanel {

namespace {

// The fill is needed because a new QPixmap's pixels are undefined; this makes everything outside
// the drawn shapes transparent.
QPixmap blank(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Two polygons, the lighter one drawn last so it overlaps the darker shape behind it.
void drawOpen(QPainter& p) {
    p.setPen(QColor(0x8a, 0x61, 0x16));
    p.setBrush(QColor(0xe8, 0xb6, 0x4c));
    p.drawPolygon(QPolygonF({{1, 4}, {6, 4}, {7, 5}, {13, 5}, {13, 7}, {4, 7}, {1, 13}}));
    p.setBrush(QColor(0xf6, 0xd4, 0x7a));
    p.drawPolygon(QPolygonF({{4, 7}, {15, 7}, {12, 14}, {1, 14}}));
}

// Half-pixel coordinates such as 1.5 put a one-pixel pen line on pixel centres, so antialiasing
// keeps the outline sharp.
void drawSave(QPainter& p) {
    p.setPen(QColor(0x1d, 0x3c, 0x66));
    p.setBrush(QColor(0x3b, 0x6f, 0xb6));
    p.drawPolygon(QPolygonF({{1.5, 1.5}, {12.5, 1.5}, {14.5, 3.5}, {14.5, 14.5}, {1.5, 14.5}}));
    // Inner rectangles are filled without an outline.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4, 2, 7, 4));
    p.setBrush(QColor(0xdf, 0xe8, 0xf5));
    p.drawRect(QRectF(4, 9, 8, 5));
}

void drawPrint(QPainter& p) {
    p.setPen(QColor(0x55, 0x55, 0x55));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4, 1.5, 8, 4));
    p.setBrush(QColor(0x9a, 0xa3, 0xad));
    p.drawRoundedRect(QRectF(1.5, 5.5, 13, 6), 1, 1);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4, 9.5, 8, 5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x33, 0xcc, 0x33));
    p.drawEllipse(QPointF(12.5, 7.5), 0.9, 0.9);
}

void drawClear(QPainter& p) {
    p.setPen(QColor(0x66, 0x66, 0x66));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 1.5, 10, 13));
    // A two-pixel pen draws the crossing lines over the sheet.
    p.setPen(QPen(QColor(0xdd, 0x22, 0x22), 2));
    p.drawLine(QPointF(5, 5), QPointF(12, 12));
    p.drawLine(QPointF(12, 5), QPointF(5, 12));
}

void drawPort(QPainter& p) {
    p.setPen(QColor(0x22, 0x22, 0x33));
    p.setBrush(QColor(0x5a, 0x6b, 0x7d));
    p.drawPolygon(QPolygonF({{1.5, 4.5}, {14.5, 4.5}, {12.5, 11.5}, {3.5, 11.5}}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xd5, 0x4a));
    // Two rows of dots: four in the upper row and three in the lower, set between them.
    for (double x : {4.5, 7.0, 9.5, 12.0}) {
        p.drawEllipse(QPointF(x, 6.5), 0.9, 0.9);
    }
    for (double x : {5.8, 8.3, 10.8}) {
        p.drawEllipse(QPointF(x, 9.2), 0.9, 0.9);
    }
}

} // namespace

// Each enum value has a case; a value outside the switch would return the blank transparent icon.
// p.end() finishes painting before the pixmap is copied into the icon.
QIcon consoleIcon(ConsoleIcon which) {
    QPixmap pixmap = blank(16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (which) {
    case ConsoleIcon::Open:
        drawOpen(p);
        break;
    case ConsoleIcon::Save:
        drawSave(p);
        break;
    case ConsoleIcon::Print:
        drawPrint(p);
        break;
    case ConsoleIcon::Clear:
        drawClear(p);
        break;
    case ConsoleIcon::Port:
        drawPort(p);
        break;
    }
    p.end();
    return QIcon(pixmap);
}

// A breath-alcohol instrument in a ring.
QPixmap consoleLogo(int size) {
    QPixmap pixmap = blank(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The drawing uses an 80-unit square, so a size of 40 scales everything by 0.5.
    p.scale(size / 80.0, size / 80.0);
    p.setPen(QPen(QColor(0x0b, 0x4f, 0x7a), 4));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(40, 40), 36, 36);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(2, 114, 170));
    p.drawRoundedRect(QRectF(30, 12, 20, 44), 6, 6);
    p.setBrush(QColor(0xbf, 0xe6, 0xff));
    p.drawRoundedRect(QRectF(34, 18, 12, 10), 2, 2);
    p.setBrush(QColor(0xff, 0xd5, 0x4a));
    p.drawEllipse(QPointF(40, 42), 4, 4);
    p.setBrush(QColor(0x0b, 0x4f, 0x7a));
    p.drawRect(QRectF(37, 56, 6, 6));
    // The named font is a request; Qt substitutes another when it is not installed. The 7-pixel
    // size is in the 80-unit space and scales with the logo.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(7);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0x0b, 0x4f, 0x7a));
    p.drawText(QRectF(0, 63, 80, 10), Qt::AlignCenter, QStringLiteral("VORPANEL"));
    p.end();
    return pixmap;
}

} // namespace vorpanel
