#pragma once
// The table `Grid` as a Qt model over FstTable. Row 0 of the table is the header of the
// view; data rows 1.. are view rows 0... New rows reach the view at sync(), which the
// window calls on its display timer, so ten thousand records cost one layout.

#include "console/text_table_model.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorpanel {

class FstTable;

class FstTableModel : public TextTableModel {
    Q_OBJECT
public:
    explicit FstTableModel(FstTable& table, QObject* parent = nullptr);

    // Shows rows added to the table since the last call and the first row's new content.
    void sync();
    // The table was cleared.
    void reset();
    void headersChanged();

private:
    int rows() const override { return shownRows_; }
    const std::string* cellText(std::size_t row, std::size_t column) const override;
    const std::string* columnTitle(std::size_t column) const override;
    void sortBy(std::size_t column, Qt::SortOrder order) override;

    FstTable& table_;
    int shownRows_ = 1;
    std::uint64_t shownRevision_ = 0;
};

} // namespace vorpanel
