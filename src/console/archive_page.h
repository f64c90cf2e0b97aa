#pragma once
// The "Archiwum" page: the archived tests of both instruments, filtered and sorted by the
// database, in a table that fetches its rows as they are scrolled to. Double-click shows
// a test in full with the raw bytes it came from. The window's exports and printing take
// the filtered tests from here when the page is in front.

#include "archive/archive_store.h"
#include "console/logic/archive_rows.h"
#include "console/logic/archive_texts.h"
#include "console/logic/table_rows.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace vorpanel {

class ArchiveTableModel;
class ConsoleDialogs;
class SettingsStore;

struct ArchivePageServices {
    SettingsStore* settings = nullptr;
    ConsoleDialogs* dialogs = nullptr;
    // The FST table's texts and the regional format of the window, for the cells.
    std::function<FstTexts()> fstTexts;
    std::function<RegionalFormat()> regionalFormat;
};

class ArchivePage : public QWidget {
    Q_OBJECT
public:
    // How long typing may pause before the filter applies.
    static constexpr int kDebounceMs = 300;
    // The setting that remembers the columns' widths and order.
    static constexpr const char* kColumnsSetting = "Archive/PageColumns";

    ArchivePage(ArchivePageServices services, QWidget* parent = nullptr);
    ~ArchivePage() override;

    void applyTexts(const ArchivePageTexts& texts);
    const ArchivePageTexts& texts() const { return texts_; }

    // (Re)opens the archive named by the setting; the page opens it by itself when it is
    // first shown. A failure shows under the table.
    void openArchive();
    archive::ArchiveStore* store() const { return store_.get(); }

    // The filters as they stand in the widgets.
    ArchiveFilter filter() const;
    // Applies the filters now, without waiting for the typing pause.
    void applyFilterNow();

    // Every filtered test as rows, header first, in the page's order (exports, print).
    TableRows filteredRows() const;
    std::vector<archive::ArchiveTest> filteredTests() const;

    // The record view of a row: the test in full and its raw bytes, as text.
    QString recordText(int row) const;
    void showRecord(int row);

    // The window's texts of the FST table and its regional format, as the cells use them.
    FstTexts fstTexts() const;
    RegionalFormat regionalFormat() const;

    // The text under the table ("Testów: 1234", or the archive's failure).
    QString countText() const;

    // Controls, for the window and the tests.
    QComboBox* serialBox = nullptr;
    QComboBox* kindBox = nullptr;
    QDateEdit* fromEdit = nullptr;
    QDateEdit* toEdit = nullptr;
    QComboBox* resultBox = nullptr;
    QDoubleSpinBox* atLeastEdit = nullptr;
    QComboBox* testTypeBox = nullptr;
    QLineEdit* searchEdit = nullptr;
    QTableView* table = nullptr;
    ArchiveTableModel* model = nullptr;
    QLabel* countLabel = nullptr;

public slots:
    // New tests may be in the archive: they show when they match, while the rows in view,
    // the current test and the selection stay where they are.
    void archiveChanged();

signals:
    // The filters were applied (after the pause, or at once).
    void filterApplied();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildLayout();
    void scheduleFilter();
    void fillChoices();
    void updateCount();
    void rememberColumns();
    void restoreColumns();
    // Widens the columns that cannot show their header, a serial or test number or a date
    // and time whole, until the operator's own widths hold.
    void fitColumns();
    TableRow rowOf(const archive::ArchiveTest& test) const;

    ArchivePageServices services_;
    ArchivePageTexts texts_;
    std::unique_ptr<archive::ArchiveStore> store_;
    bool opened_ = false;
    std::string openError_;
    QTimer debounce_;
    ArchiveFilter applied_;
    bool filling_ = false;
    bool operatorColumns_ = false; // remembered or dragged by the operator
    bool fitting_ = false;
};

} // namespace vorpanel
