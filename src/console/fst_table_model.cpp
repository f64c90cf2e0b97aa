#include "console/fst_table_model.h"

#include "console/logic/fst_table.h"
#include "platform/qt/qstring_cp1250.h"

namespace vorpanel {

FstTableModel::FstTableModel(FstTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table),
      shownRows_(static_cast<int>(table.rowCount() - 1)) {}

int FstTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownRows_;
}

int FstTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(kFstColumnCount);
}

QVariant FstTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= shownRows_ || role != Qt::DisplayRole ||
        static_cast<std::size_t>(index.row()) + 1 >= table_.rowCount()) {
        return {};
    }
    return fromCp1250(table_.cell(static_cast<std::size_t>(index.column()),
                                  static_cast<std::size_t>(index.row()) + 1));
}

QVariant FstTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Vertical) {
        return section + 1;
    }
    if (section < 0 || section >= static_cast<int>(kFstColumnCount)) {
        return {};
    }
    return fromCp1250(table_.headers()[static_cast<std::size_t>(section)]);
}

void FstTableModel::sort(int column, Qt::SortOrder order) {
    if (column < 0) {
        return;
    }
    sync();
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    table_.sortBy(static_cast<std::size_t>(column), order == Qt::AscendingOrder);
    shownRevision_ = table_.revision();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    emit dataChanged(index(0, 0), index(shownRows_ - 1, columnCount() - 1));
}

void FstTableModel::sync() {
    if (table_.revision() == shownRevision_) {
        return;
    }
    shownRevision_ = table_.revision();
    const int rows = static_cast<int>(table_.rowCount() - 1);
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
