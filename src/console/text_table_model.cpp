/*
 * Adapts a subclass's rows, cellText, columnTitle and sortBy to Qt's flat table model, turning
 * Windows-1250 strings into QString and numbering rows from 1. The column count is fixed at
 * construction.
 */
#include "console/text_table_model.h"

#include "platform/qt/qstring_cp1250.h"

namespace vorpanel {

TextTableModel::TextTableModel(std::size_t columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(static_cast<int>(columns)) {}

int TextTableModel::rowCount(const QModelIndex& parent) const {
    // A flat table: a valid parent has no child rows.
    return parent.isValid() ? 0 : rows();
}

int TextTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant TextTableModel::data(const QModelIndex& index, int role) const {
    // Only the display role is served; a row at or past rows() gives an empty value.
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= rows()) {
        return {};
    }
    const std::string* text =
        cellText(static_cast<std::size_t>(index.row()), static_cast<std::size_t>(index.column()));
    // A missing cell gives an empty QVariant, so the view shows it blank.
    return text != nullptr ? QVariant(fromCp1250(*text)) : QVariant();
}

QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Vertical) {
        // Vertical header section 0 shows 1.
        return section + 1;
    }
    const std::string* title =
        section < 0 ? nullptr : columnTitle(static_cast<std::size_t>(section));
    return title != nullptr ? QVariant(fromCp1250(*title)) : QVariant();
}

void TextTableModel::sort(int column, Qt::SortOrder order) {
    // A view asks for column -1 to go back to no order; the rows keep the order they have.
    if (column < 0) {
        return;
    }
    sortBy(static_cast<std::size_t>(column), order);
}

} // namespace vorpanel
