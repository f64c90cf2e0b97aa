#pragma once
// What the console's tables show alike: Windows-1250 texts, rows numbered from 1 down the
// side, the column titles across the top, a click on a title sorts by that column. A table
// says only how many rows it shows, a cell's text, a title and how it sorts.

#include <QAbstractTableModel>

#include <cstddef>
#include <string>

namespace vorpanel {

class TextTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    int rowCount(const QModelIndex& parent = QModelIndex()) const final;
    int columnCount(const QModelIndex& parent = QModelIndex()) const final;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const final;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const final;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) final;

protected:
    TextTableModel(std::size_t columns, QObject* parent);

private:
    virtual int rows() const = 0;
    // The text of a cell of a shown row, or null when there is none.
    virtual const std::string* cellText(std::size_t row, std::size_t column) const = 0;
    // The title of a column, or null when there is none.
    virtual const std::string* columnTitle(std::size_t column) const = 0;
    virtual void sortBy(std::size_t column, Qt::SortOrder order) = 0;

    int columns_;
};

} // namespace vorpanel
