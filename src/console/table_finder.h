#pragma once
// The find bar on "Tabela FST": selects the next row that holds the text in any of its
// cells and scrolls to it. It filters nothing; rows that arrive only change the count.

#include "console/logic/find_query.h"
#include "console/logic/table_search.h"

#include <QObject>
#include <QTimer>

#include <cstddef>
#include <optional>

class QTableView;

namespace vorpanel {

class FindBar;
class FstTable;
class FstTableModel;

class TableFinder : public QObject {
    Q_OBJECT
public:
    TableFinder(FindBar& bar, QTableView& grid, FstTableModel& model, FstTable& table,
                QObject* parent = nullptr);

    // The table row (1 for the first data row) of the grid's current cell, if any.
    std::optional<std::size_t> currentRow() const;

private:
    void queryChanged();
    void step(FindDirection direction);
    void select(std::size_t row);
    void showStatus();
    bool searching() const;

    FindBar& bar_;
    QTableView& grid_;
    FstTableModel& model_;
    FstTable& table_;
    std::optional<FindQuery> query_;
    QTimer recount_;
};

} // namespace vorpanel
