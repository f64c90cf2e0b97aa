/*
 * Sizes the FST table's columns and keeps the operator's widths in a SettingsStore. start()
 * applies the stored widths when there are any, else starting widths built from measures(): font,
 * logical DPI and each column's header or widest value. Once the operator drags a column,
 * operatorWidths_ freezes the widths and every later drag is written back. Until then,
 * headersChanged() and the first rowsShown() after start() or newDownload() may still adjust them.
 * apply() raises applying_ so the resize signal can tell its own changes from a drag.
 */
#include "console/table_columns.h"

#include "console/logic/settings.h"
#include "console/regional_format.h"
#include "platform/qt/qstring_cp1250.h"

#include <QHeaderView>
#include <QLocale>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace vorpanel {

// Formats four sample instants in the current locale and keeps the one with the most characters;
// because the comparison is strict, ties keep the earlier sample. Month and hour differ between
// the samples, so a locale whose month names or hours vary in length still yields its widest of
// the four.
QString widestDateTime() {
    const RegionalFormat format = regionalFormatOf(QLocale());
    QString widest;
    for (const CivilDateTime& sample :
         {CivilDateTime{2028, 12, 28, 23, 58, 58}, CivilDateTime{2028, 9, 28, 23, 58, 58},
          CivilDateTime{2028, 5, 28, 20, 58, 58}, CivilDateTime{2028, 2, 28, 18, 58, 58}}) {
        const QString text = fromCp1250(format.formatDateTime(sample));
        if (text.size() > widest.size()) {
            widest = text;
        }
    }
    return widest;
}

int headerWidthFor(const QTableView& table, const QString& text) {
    const QHeaderView* header = table.horizontalHeader();
    const QStyle* style = header->style();
    const int margin = style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // Text margins on both sides and the sort indicator beside the text.
    const int extra =
        2 * margin + style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + 2 * margin;
    return QFontMetrics(header->font()).horizontalAdvance(text) + extra;
}

int cellWidthFor(const QTableView& table, const QString& text) {
    // Example: with a focus frame margin of 2 this adds 2 * (2 + 1) + 4 = 10 pixels to the text's
    // advance.
    const int extra =
        2 * (table.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &table) + 1) + 4;
    return QFontMetrics(table.font()).horizontalAdvance(text) + extra;
}

int fstColumnWidthFor(const QTableView& table, std::size_t column, const QString& header) {
    const int forHeader = headerWidthFor(table, header);
    switch (column) {
    case 0: // the largest serial number
        return std::max(forHeader, cellWidthFor(table, QStringLiteral("2147483647")));
    case 2: // a test number
        return std::max(forHeader, cellWidthFor(table, QStringLiteral("999999")));
    case 4:
        return std::max(forHeader, cellWidthFor(table, widestDateTime()));
    default: // words, which the header measures
        return forHeader;
    }
}

TableColumns::TableColumns(QTableView* grid, SettingsStore& settings, QObject* parent)
    : QObject(parent), grid_(grid), settings_(settings) {
    // sectionResized also fires for the widths apply() sets, so applying_ is what separates those
    // from a drag.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (applying_) {
            return;
        }
        // A drag of the operator: kept from now on, and at the next start.
        operatorWidths_ = true;
        try {
            writeSetting(settings_, kColumnWidthsSetting, columnWidthsSetting(widths()));
        } catch (const SettingsError&) {
            // Widths are a comfort: a store that refuses them costs only the next start's.
        }
    });
}

ColumnWidths TableColumns::widths() const {
    ColumnWidths w{};
    for (std::size_t c = 0; c < kTableColumns; ++c) {
        w[c] = grid_->columnWidth(static_cast<int>(c));
    }
    return w;
}

void TableColumns::apply(const ColumnWidths& widths) {
    applying_ = true;
    for (std::size_t c = 0; c < kTableColumns; ++c) {
        grid_->setColumnWidth(static_cast<int>(c), widths[c]);
    }
    applying_ = false;
}

ColumnMeasures TableColumns::measures() const {
    ColumnMeasures m;
    const QFont font = grid_->font();
    // Qt reports -1 for whichever of point or pixel size the font was not set in; both are clamped
    // to 0 so the one that holds is the positive one.
    m.fontPointSize = font.pointSizeF() > 0 ? font.pointSizeF() : 0;
    m.fontPixelSize = font.pixelSize() > 0 ? font.pixelSize() : 0;
    m.dpi = grid_->logicalDpiY();

    QAbstractItemModel* model = grid_->model();
    for (std::size_t c = 0; c < kTableColumns; ++c) {
        // Without a model every header is empty text, so only the widest-value estimates of
        // columns 0, 2 and 4 remain.
        const QString text =
            model ? model->headerData(static_cast<int>(c), Qt::Horizontal).toString() : QString();
        m.mustFit[c] = fstColumnWidthFor(*grid_, c, text);
    }
    return m;
}

void TableColumns::start() {
    std::optional<ColumnWidths> stored;
    try {
        stored = columnWidthsOfSetting(readSetting(settings_, kColumnWidthsSetting));
    } catch (const SettingsError&) {
    }
    // A read that throws SettingsError leaves stored empty and falls through to the starting
    // widths, as when nothing is stored.
    if (stored) {
        operatorWidths_ = true;
        apply(*stored);
        return;
    }
    apply(startColumnWidths(measures()));
}

void TableColumns::headersChanged() {
    if (!operatorWidths_) {
        apply(grownToContent(widths(), measures().mustFit));
    }
}

void TableColumns::rowsShown() {
    // Growing happens once per download: grown_ is set on every path, and only newDownload()
    // clears it.
    if (grown_ || operatorWidths_) {
        grown_ = true;
        return;
    }
    grown_ = true;
    ColumnWidths content{};
    for (std::size_t c = 0; c < kTableColumns; ++c) {
        // sizeHintForColumn is protected in QTableView but public in QAbstractItemView; calling
        // through the base pointer still reaches the table's override.
        content[c] = static_cast<QAbstractItemView*>(grid_)->sizeHintForColumn(static_cast<int>(c));
    }
    apply(grownToContent(widths(), content));
}

} // namespace vorpanel
