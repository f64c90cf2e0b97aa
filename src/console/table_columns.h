#pragma once
// The FST table's column widths on screen: the design widths scaled to the table's font and
// the screen, wide enough for the bold headers, a full date and time and a serial number;
// grown once to the content when the first rows of a download arrive; from then on, and
// after a restart, the operator's own widths (setting "Table/ColumnWidths").

#include "console/logic/column_widths.h"

#include <QObject>
#include <QString>

#include <cstddef>

class QTableView;

namespace vorpanel {

class SettingsStore;

inline constexpr std::string_view kColumnWidthsSetting = "Table/ColumnWidths";

// What a column of `table` needs, padding included, to show `text` whole: as its bold
// header, with room for the sort indicator beside it, or as a cell.
int headerWidthFor(const QTableView& table, const QString& text);
int cellWidthFor(const QTableView& table, const QString& text);
// What column `column` of the FST table needs to show its header and its widest number or
// date and time whole.
int fstColumnWidthFor(const QTableView& table, std::size_t column, const QString& header);
// The widest date and time of a year in the table's rendering (the locale's).
QString widestDateTime();

class TableColumns : public QObject {
    Q_OBJECT
public:
    TableColumns(QTableView* grid, SettingsStore& settings, QObject* parent = nullptr);

    // The stored widths when there are any, else the starting widths for the headers shown.
    void start();
    // The headers changed (language): widened where a header no longer fits, unless the
    // operator's widths hold.
    void headersChanged();
    // Rows are in the table: the first call after start() or newDownload() grows the
    // columns to their content.
    void rowsShown();
    // The next rows begin a download of their own.
    void newDownload() { grown_ = false; }

    bool operatorWidths() const { return operatorWidths_; }
    ColumnWidths widths() const;
    // What must fit in each column now, padding included.
    ColumnMeasures measures() const;

private:
    void apply(const ColumnWidths& widths);

    QTableView* grid_;
    SettingsStore& settings_;
    bool operatorWidths_ = false;
    bool grown_ = false;
    bool applying_ = false;
};

} // namespace vorpanel
