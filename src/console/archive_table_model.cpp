/*
 * Serves the archive table to a Qt view from the store without loading it whole: count_ is the
 * number of tests matching query_, and pages_ is a most-recently-used list of pages of kPageRows
 * tests. pageOf fetches a page on demand and evicts beyond kPagesKept. cellText turns a page's
 * tests into cell text with rowMaker_ the first time one of its cells is asked for. setStore and
 * setQuery reset the model. refresh recounts and grows or resets the rows. Every store call
 * reports through setError, which signals only when the message changes.
 */
#include "console/archive_table_model.h"

#include "console/logic/archive_rows.h"

namespace vorpanel {

ArchiveTableModel::ArchiveTableModel(QObject* parent)
    : TextTableModel(kArchiveColumnCount, parent) {}

// A new store makes held pages and the count stale, so both are rebuilt inside one model reset.
void ArchiveTableModel::setStore(archive::ArchiveStore* store) {
    beginResetModel();
    store_ = store;
    pages_.clear();
    countAgain();
    endResetModel();
}

// Only the built cell text is dropped; fetched tests stay, so no page is read again, and the whole
// table is marked changed so views redraw.
void ArchiveTableModel::setRowMaker(RowMaker maker) {
    rowMaker_ = std::move(maker);
    for (Page& page : pages_) {
        page.rows.clear();
    }
    if (count_ > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
}

void ArchiveTableModel::setHeaders(const std::vector<std::string>& headers) {
    headers_ = headers;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void ArchiveTableModel::setQuery(const archive::ArchiveQuery& query) {
    beginResetModel();
    query_ = query;
    pages_.clear();
    countAgain();
    endResetModel();
}

bool ArchiveTableModel::refresh() {
    const std::size_t before = count_;
    countAgain();
    if (count_ == before) {
        return false;
    }
    // Where the new tests fall in the order is not known here: every row held may have
    // moved, so none is kept.
    pages_.clear();
    if (count_ > before) {
        // The rows the view has stay; the new ones are added after them.
        const std::size_t now = count_;
        // count_ is set back to the old value while beginInsertRows runs, because views may ask
        // rowCount then and must see the size before the insert. For example, 500 growing to 520
        // inserts rows 500 to 519.
        count_ = before;
        beginInsertRows({}, static_cast<int>(before), static_cast<int>(now) - 1);
        count_ = now;
        endInsertRows();
    } else {
        beginResetModel();
        endResetModel();
    }
    if (count_ > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
    return true;
}

// With no store, or on a store failure, the table shows zero rows; a failure's message is kept by
// setError.
void ArchiveTableModel::countAgain() {
    if (store_ == nullptr) {
        count_ = 0;
        return;
    }
    try {
        count_ = store_->count(query_);
        setError({});
    } catch (const std::exception& e) {
        count_ = 0;
        setError(e.what());
    }
}

// Emits only on a change, so repeated failures with the same message signal once. It is const
// because the const page fetch calls it.
void ArchiveTableModel::setError(const std::string& error) const {
    if (error != error_) {
        error_ = error;
        emit const_cast<ArchiveTableModel*>(this)->storeState(QString::fromStdString(error));
    }
}

const ArchiveTableModel::Page* ArchiveTableModel::pageOf(std::size_t row) const {
    if (store_ == nullptr || row >= count_) {
        return nullptr;
    }
    // Rounds down to the page start: row 450 with 200 rows a page gives first 400.
    const std::size_t first = row / kPageRows * kPageRows;
    for (auto it = pages_.begin(); it != pages_.end(); ++it) {
        if (it->first == first) {
            // splice moves the found page to the front without copying it, keeping the
            // most-recently-used order.
            pages_.splice(pages_.begin(), pages_, it);
            return &pages_.front();
        }
    }
    Page page;
    page.first = first;
    try {
        // A failed fetch caches nothing, so the next request for that page asks the store again.
        // The last page may hold fewer than kPageRows tests.
        page.tests = store_->list(query_, {.offset = first, .limit = kPageRows});
        setError({});
    } catch (const std::exception& e) {
        setError(e.what());
        return nullptr;
    }
    pages_.push_front(std::move(page));
    // At most 8 pages of 200, so 1600 tests, are held; the least recently used page is dropped.
    if (pages_.size() > kPagesKept) {
        pages_.pop_back();
    }
    return &pages_.front();
}

std::optional<archive::ArchiveTest> ArchiveTableModel::testAt(int row) const {
    if (row < 0) {
        return std::nullopt;
    }
    const Page* page = pageOf(static_cast<std::size_t>(row));
    // When page is null this offset is computed with 0 but never used, because the check below
    // returns first.
    const std::size_t at = static_cast<std::size_t>(row) - (page ? page->first : 0);
    if (page == nullptr || at >= page->tests.size()) {
        return std::nullopt;
    }
    return page->tests[at];
}

std::vector<archive::ArchiveTest> ArchiveTableModel::allTests() const {
    if (store_ == nullptr) {
        return {};
    }
    // Bypasses the page cache and reads the whole query in one call. Unlike countAgain and pageOf,
    // a store error is not caught here.
    return store_->list(query_, {});
}

std::size_t ArchiveTableModel::rowsHeld() const {
    std::size_t held = 0;
    for (const Page& page : pages_) {
        held += page.tests.size();
    }
    return held;
}

const std::string* ArchiveTableModel::cellText(std::size_t row, std::size_t column) const {
    if (!rowMaker_) {
        return nullptr;
    }
    const Page* found = pageOf(row);
    if (found == nullptr) {
        return nullptr;
    }
    Page& page = const_cast<Page&>(*found);
    const std::size_t at = row - page.first;
    if (at >= page.tests.size()) {
        return nullptr;
    }
    // Cell text for the whole page is built at the first request for one of its cells, and built
    // again after setRowMaker has emptied it.
    if (page.rows.size() != page.tests.size()) {
        page.rows.clear();
        page.rows.reserve(page.tests.size());
        for (const archive::ArchiveTest& test : page.tests) {
            page.rows.push_back(rowMaker_(test));
        }
    }
    const TableRow& cells = page.rows[at];
    return column < cells.size() ? &cells[column] : nullptr;
}

const std::string* ArchiveTableModel::columnTitle(std::size_t column) const {
    return column < headers_.size() ? &headers_[column] : nullptr;
}

// Sorting is done by the store, so it becomes a new query that resets the model and reads again
// from the top.
void ArchiveTableModel::sortBy(std::size_t column, Qt::SortOrder order) {
    archive::ArchiveQuery query = query_;
    query.sort = archiveSortOfColumn(column);
    query.descending = order == Qt::DescendingOrder;
    setQuery(query);
}

} // namespace vorpanel
