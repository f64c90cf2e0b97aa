#pragma once
// The archive page's table as a Qt model over the archive store. It holds the count of
// the tests that match the query and a few pages of rows around what was last shown;
// rows are fetched from the database when the view asks for them, so the size of the
// archive does not matter. Sorting is the database's.

#include "archive/archive_store.h"
#include "console/logic/table_rows.h"
#include "console/text_table_model.h"

#include <array>
#include <cstddef>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <vector>

namespace vorpanel {

class ArchiveTableModel : public TextTableModel {
    Q_OBJECT
public:
    // The cells of a test, Windows-1250.
    using RowMaker = std::function<TableRow(const archive::ArchiveTest&)>;

    static constexpr int kPageRows = 200;
    static constexpr std::size_t kPagesKept = 8;

    explicit ArchiveTableModel(QObject* parent = nullptr);

    // The store to read (not owned; null: no archive, no rows).
    void setStore(archive::ArchiveStore* store);
    void setRowMaker(RowMaker maker);
    void setHeaders(const std::vector<std::string>& headers);
    // Shows the tests of the query (its sort included) from the top.
    void setQuery(const archive::ArchiveQuery& query);
    const archive::ArchiveQuery& query() const { return query_; }

    // Counts again; when more tests match now, the rows grow (the view keeps its rows).
    // Returns true when the count changed.
    bool refresh();

    std::size_t matching() const { return count_; }
    // The test of a row, fetched when it is not held.
    std::optional<archive::ArchiveTest> testAt(int row) const;
    // Every test of the query in the model's order.
    std::vector<archive::ArchiveTest> allTests() const;
    // How many rows are held in memory now.
    std::size_t rowsHeld() const;
    // The last failure of the store ("" when the last call worked), UTF-8.
    const std::string& error() const { return error_; }

signals:
    // The store failed (message in UTF-8) or works again ("").
    void storeState(const QString& error);

private:
    struct Page {
        std::size_t first = 0;
        std::vector<archive::ArchiveTest> tests;
        std::vector<TableRow> rows;
    };
    int rows() const override { return static_cast<int>(count_); }
    const std::string* cellText(std::size_t row, std::size_t column) const override;
    const std::string* columnTitle(std::size_t column) const override;
    void sortBy(std::size_t column, Qt::SortOrder order) override;
    const Page* pageOf(std::size_t row) const;
    void countAgain();
    void setError(const std::string& error) const;

    archive::ArchiveStore* store_ = nullptr;
    RowMaker rowMaker_;
    std::vector<std::string> headers_;
    archive::ArchiveQuery query_;
    std::size_t count_ = 0;
    mutable std::list<Page> pages_; // most recently used first
    mutable std::string error_;
};

} // namespace vorpanel
