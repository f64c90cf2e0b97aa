#pragma once
// The table `Grid` as a Qt model over FstTable. Row 0 of the table is the header of the
// view; data rows 1.. are view rows 0... New rows reach the view at sync(), which the
// window calls on its display timer, so ten thousand records cost one layout.

#include <QAbstractTableModel>

#include <cstdint>

namespace vorpanel {

class FstTable;

class FstTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit FstTableModel(FstTable& table, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Shows rows added to the table since the last call and the first row's new content.
    void sync();
    // The table was cleared.
    void reset();
    void headersChanged();

private:
    FstTable& table_;
    int shownRows_ = 1;
    std::uint64_t shownRevision_ = 0;
};

} // namespace vorpanel
