/*
 * Drives the find bar over the FST grid without filtering rows. queryChanged() searches forward
 * starting at the current row, step() moves one row past it in either direction, and select()
 * makes the found row current and scrolls to it. Searches run on table_, whose rows count from 1,
 * while the grid and model count from 0. Model changes only restart recount_, which refreshes the
 * bar's count and leaves the selection alone.
 */
#include "console/table_finder.h"

#include "console/find_bar.h"
#include "console/fst_table_model.h"
#include "console/logic/fst_table.h"

#include <QItemSelectionModel>
#include <QTableView>

namespace vorpanel {

TableFinder::TableFinder(FindBar& bar, QTableView& grid, FstTableModel& model, FstTable& table,
                         QObject* parent)
    : QObject(parent), bar_(bar), grid_(grid), model_(model), table_(table) {
    // A single-shot zero-interval timer merges the several model signals of one change into one
    // showStatus() once control returns to the event loop.
    recount_.setSingleShot(true);
    recount_.setInterval(0);
    connect(&recount_, &QTimer::timeout, this, &TableFinder::showStatus);
    bar_.connectFinder(
        this, [this] { queryChanged(); }, [this](FindDirection direction) { step(direction); });
    connect(&bar_, &FindBar::opened, this, [this] {
        if (!bar_.empty()) {
            queryChanged();
        }
    });
    // New rows, a sort, a clear: the count follows, the selection stays where it is.
    const auto recount = [this] {
        // Nothing is counted while the bar is hidden or the query matches nothing; reopening the
        // bar re-runs a non-empty query instead.
        if (searching() && !bar_.isHidden()) {
            recount_.start();
        }
    };
    connect(&model_, &QAbstractItemModel::rowsInserted, this, recount);
    connect(&model_, &QAbstractItemModel::modelReset, this, recount);
    connect(&model_, &QAbstractItemModel::layoutChanged, this, recount);
    connect(&model_, &QAbstractItemModel::dataChanged, this, recount);
}

bool TableFinder::searching() const {
    return query_ && !query_->matchesNothing();
}

std::optional<std::size_t> TableFinder::currentRow() const {
    const QModelIndex index = grid_.currentIndex();
    if (!index.isValid()) {
        return std::nullopt;
    }
    // Model row 0 is table row 1.
    return static_cast<std::size_t>(index.row()) + 1;
}

void TableFinder::queryChanged() {
    query_ = bar_.query();
    if (bar_.empty()) {
        query_.reset();
        bar_.showNothing();
        return;
    }
    if (!searching()) {
        bar_.showNotFound();
        return;
    }
    model_.sync();
    if (const auto row =
            findTableRow(table_, *query_, currentRow().value_or(1), FindDirection::Forward)) {
        select(*row);
    }
    showStatus();
}

void TableFinder::step(FindDirection direction) {
    if (!searching()) {
        return;
    }
    model_.sync();
    const std::optional<std::size_t> current = currentRow();
    // Example: with row 5 current the search runs forward from 6 or backward from 4; with no
    // current row it starts at 1 forward or 0 backward.
    std::size_t from = direction == FindDirection::Forward ? 1 : 0;
    if (current) {
        from = direction == FindDirection::Forward ? *current + 1 : *current - 1;
    }
    if (const auto row = findTableRow(table_, *query_, from, direction)) {
        select(*row);
    }
    showStatus();
}

void TableFinder::select(std::size_t row) {
    const std::size_t column = firstMatchingColumn(table_, row, *query_).value_or(0);
    // Converts the table's 1-based row to the model's 0-based one. The first matching cell's
    // column, else column 0, becomes current, and Rows selects the whole row.
    const QModelIndex index = model_.index(static_cast<int>(row) - 1, static_cast<int>(column));
    grid_.selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
    grid_.scrollTo(index);
}

void TableFinder::showStatus() {
    if (!searching()) {
        return;
    }
    const std::size_t total = countTableRows(table_, *query_);
    if (total == 0) {
        bar_.showNotFound();
        return;
    }
    std::optional<std::size_t> index;
    if (const auto row = currentRow(); row && tableRowMatches(table_, *row, *query_)) {
        // Position among the matches: with matches in rows 2, 5 and 9 and row 5 current, one match
        // lies before it, so the index is 2 of 3. A current row that does not match leaves the
        // index empty.
        index = countTableRowsBefore(table_, *query_, *row) + 1;
    }
    bar_.showCount(index, total, true);
}

} // namespace vorpanel
