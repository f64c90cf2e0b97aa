/*
 * Adapts FstTable to the view through TextTableModel. cellText and columnTitle answer the view's
 * lookups, shownRows_ caps how many rows the view knows, and shownRevision_ lets sync return at
 * once when the table has not changed. Growth reaches the view as inserted rows, while any
 * shrinking goes through a full reset.
 */
#include "console/fst_table_model.h"

#include "console/logic/fst_table.h"

namespace vorpanel {

FstTableModel::FstTableModel(FstTable& table, QObject* parent)
    : TextTableModel(kFstColumnCount, parent), table_(table),
      shownRows_(static_cast<int>(table.rowCount() - 1)) {}

const std::string* FstTableModel::cellText(std::size_t row, std::size_t column) const {
    // Table row 0 is the header: view row 0 is table row 1.
    if (row + 1 >= table_.rowCount()) {
        return nullptr;
    }
    // The table is indexed column first, the reverse of the view's row and column order.
    return &table_.cell(column, row + 1);
}

const std::string* FstTableModel::columnTitle(std::size_t column) const {
    return column < kFstColumnCount ? &table_.headers()[column] : nullptr;
}

void FstTableModel::sortBy(std::size_t column, Qt::SortOrder order) {
    sync();
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    table_.sortBy(column, order == Qt::AscendingOrder);
    shownRevision_ = table_.revision();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    // A sort can move content into every shown row, so every cell from view row 0 to the last row
    // and column is announced as changed.
    emit dataChanged(index(0, 0), index(shownRows_ - 1, columnCount() - 1));
}

void FstTableModel::sync() {
    if (table_.revision() == shownRevision_) {
        return;
    }
    shownRevision_ = table_.revision();
    const int rows = static_cast<int>(table_.rowCount() - 1);
    // Only growth is shown as an insertion. A shorter table, after a clear or a rebuild, takes the
    // reset, which records the revision and row count itself.
    if (rows > shownRows_) {
        beginInsertRows(QModelIndex(), shownRows_, rows - 1);
        shownRows_ = rows;
        endInsertRows();
    } else if (rows < shownRows_) {
        reset();
        return;
    }
    // Row 1 is filled in place when the table was empty.
    emit dataChanged(index(0, 0), index(0, columnCount() - 1));
}

void FstTableModel::reset() {
    beginResetModel();
    shownRevision_ = table_.revision();
    shownRows_ = static_cast<int>(table_.rowCount() - 1);
    endResetModel();
}

void FstTableModel::headersChanged() {
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

} // namespace vorpanel
