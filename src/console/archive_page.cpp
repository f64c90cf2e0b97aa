/*
 * Shows the archive as a filter bar over a table backed by ArchiveTableModel. The store is opened
 * lazily, on the first show or the first applied filter. Each widget change restarts a debounce
 * timer. On timeout, the filters and the header's sort column and order become an ArchiveQuery
 * handed to the model. filling_ silences filter scheduling while combo boxes are refilled in code.
 * archiveChanged() refreshes the model and then puts the current row, the selection and the top
 * row back by test keys. Column widths and order are saved as the header's base64 state;
 * fitColumns() only widens columns, and only until the operator has widths of their own.
 */
#include "console/archive_page.h"

#include "console/archive_settings_dialog.h"
#include "console/archive_table_model.h"
#include "console/logic/archive_location.h"
#include "console/logic/archive_record.h"
#include "console/logic/settings.h"
#include "console/table_columns.h"
#include "platform/qt/qstring_cp1250.h"
#include "tools/console_dialogs.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace vorpanel {

namespace {

// Short form for turning the language's Windows-1250 texts into QString.
QString q(const std::string& cp1250) {
    return fromCp1250(cp1250);
}

// The date filter starts from today back to this many days before.
constexpr int kDefaultDays = 30;

} // namespace

ArchivePage::ArchivePage(ArchivePageServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("ArchivePage"));
    buildLayout();
    // Each change restarts the timer, so only the last of a burst applies, kDebounceMs after it.
    debounce_.setSingleShot(true);
    debounce_.setInterval(kDebounceMs);
    connect(&debounce_, &QTimer::timeout, this, [this] { applyFilterNow(); });
    // Restored before the header signals are connected, so restoring neither counts as an operator
    // change nor writes the setting back.
    restoreColumns();
    // Only what the operator changes from here on is remembered.
    QHeaderView* header = table->horizontalHeader();
    // fitColumns() also resizes sections; fitting_ tells its resizes apart, so only manual resizes
    // set operatorColumns_ and stop later fitting.
    connect(header, &QHeaderView::sectionResized, this, [this] {
        if (!fitting_) {
            operatorColumns_ = true;
            rememberColumns();
        }
    });
    // Moves are saved but do not set operatorColumns_, so widths keep being fitted after a
    // reorder.
    connect(header, &QHeaderView::sectionMoved, this, [this] { rememberColumns(); });
}

// The model is a child QObject and would otherwise be deleted in ~QObject, after store_ is
// destroyed, while still holding the raw store pointer. The view lets go of it first.
ArchivePage::~ArchivePage() {
    // The model reads the store; it goes first.
    table->setModel(nullptr);
    delete model;
    model = nullptr;
}

void ArchivePage::buildLayout() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 2);
    column->setSpacing(4);
    auto* filters = new QGridLayout;
    filters->setHorizontalSpacing(6);
    filters->setVerticalSpacing(3);

    // Labels get object names so that applyTexts() can find them and set their text.
    const auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    serialBox = new QComboBox(this);
    serialBox->setObjectName(QStringLiteral("archiveSerial"));
    kindBox = new QComboBox(this);
    kindBox->setObjectName(QStringLiteral("archiveKind"));
    // The index order is what filter() relies on: 1 is FST and 2 is IV. Item 0 means every kind
    // and gets its text in applyTexts().
    kindBox->addItems({QString(), QStringLiteral("FST"), QStringLiteral("IV")});
    fromEdit = new QDateEdit(this);
    fromEdit->setObjectName(QStringLiteral("archiveFrom"));
    toEdit = new QDateEdit(this);
    toEdit->setObjectName(QStringLiteral("archiveTo"));
    for (QDateEdit* edit : {fromEdit, toEdit}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    const QDate today = QDate::currentDate();
    toEdit->setDate(today);
    fromEdit->setDate(today.addDays(-kDefaultDays));
    resultBox = new QComboBox(this);
    resultBox->setObjectName(QStringLiteral("archiveResult"));
    // Four placeholders named in applyTexts(); index 3 is the "at least" choice, the only one that
    // enables atLeastEdit.
    resultBox->addItems({QString(), QString(), QString(), QString()});
    atLeastEdit = new QDoubleSpinBox(this);
    atLeastEdit->setObjectName(QStringLiteral("archiveAtLeast"));
    atLeastEdit->setDecimals(3);
    atLeastEdit->setRange(0, 100000);
    atLeastEdit->setSingleStep(0.1);
    atLeastEdit->setEnabled(false);
    testTypeBox = new QComboBox(this);
    testTypeBox->setObjectName(QStringLiteral("archiveTestType"));
    searchEdit = new QLineEdit(this);
    searchEdit->setObjectName(QStringLiteral("archiveSearch"));
    searchEdit->setClearButtonEnabled(true);

    filters->addWidget(label("archiveSerialLabel"), 0, 0);
    filters->addWidget(serialBox, 0, 1);
    filters->addWidget(label("archiveKindLabel"), 0, 2);
    filters->addWidget(kindBox, 0, 3);
    filters->addWidget(label("archiveFromLabel"), 0, 4);
    filters->addWidget(fromEdit, 0, 5);
    filters->addWidget(label("archiveToLabel"), 0, 6);
    filters->addWidget(toEdit, 0, 7);
    filters->addWidget(label("archiveResultLabel"), 1, 0);
    auto* resultRow = new QHBoxLayout;
    resultRow->addWidget(resultBox, 1);
    resultRow->addWidget(atLeastEdit);
    filters->addLayout(resultRow, 1, 1);
    filters->addWidget(label("archiveTestTypeLabel"), 1, 2);
    filters->addWidget(testTypeBox, 1, 3);
    filters->addWidget(label("archiveSearchLabel"), 1, 4);
    filters->addWidget(searchEdit, 1, 5, 1, 3);
    filters->setColumnStretch(1, 1);
    filters->setColumnStretch(3, 1);
    filters->setColumnStretch(5, 1);
    column->addLayout(filters);

    table = new QTableView(this);
    table->setObjectName(QStringLiteral("archiveTable"));
    model = new ArchiveTableModel(this);
    model->setRowMaker([this](const archive::ArchiveTest& t) { return rowOf(t); });
    table->setModel(model);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setWordWrap(false);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setDefaultSectionSize(20);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = table->horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSortIndicatorShown(true);
    // The initial sort indicator, which openArchive() reads to build the first query.
    header->setSortIndicator(4, Qt::AscendingOrder);
    header->setFixedHeight(22);
    QFont headerFont(QStringLiteral("Tahoma"));
    headerFont.setBold(true);
    header->setFont(headerFont);
    // Starting widths, one per column; restoreColumns() may replace them, and fitColumns() may
    // widen them.
    const int widths[kArchiveColumnCount] = {84, 54, 76, 66, 132, 61, 87, 44, 110, 90, 90, 132};
    for (int c = 0; c < static_cast<int>(kArchiveColumnCount); ++c) {
        table->setColumnWidth(c, widths[c]);
    }
    table->setSortingEnabled(true);
    // Sorting itself goes through the view, which calls the model's sort() when sorting is
    // enabled; here only the count line is refreshed.
    connect(header, &QHeaderView::sortIndicatorChanged, this, [this] { updateCount(); });
    connect(table, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { showRecord(index.row()); });
    connect(model, &ArchiveTableModel::storeState, this, [this] { updateCount(); });
    column->addWidget(table, 1);

    countLabel = new QLabel(this);
    countLabel->setObjectName(QStringLiteral("archiveCount"));
    column->addWidget(countLabel);

    // Every filter control goes through scheduleFilter(), so filling_ can silence the changes made
    // by code.
    for (QComboBox* box : {serialBox, kindBox, resultBox, testTypeBox}) {
        connect(box, &QComboBox::currentIndexChanged, this, [this] { scheduleFilter(); });
    }
    connect(resultBox, &QComboBox::currentIndexChanged, this,
            [this](int index) { atLeastEdit->setEnabled(index == 3); });
    connect(atLeastEdit, &QDoubleSpinBox::valueChanged, this, [this] { scheduleFilter(); });
    connect(fromEdit, &QDateEdit::dateChanged, this, [this] { scheduleFilter(); });
    connect(toEdit, &QDateEdit::dateChanged, this, [this] { scheduleFilter(); });
    connect(searchEdit, &QLineEdit::textChanged, this, [this] { scheduleFilter(); });
}

void ArchivePage::applyTexts(const ArchivePageTexts& texts) {
    texts_ = texts;
    const std::pair<const char*, const std::string*> labels[] = {
        {"archiveSerialLabel", &texts.instrument}, {"archiveKindLabel", &texts.kind},
        {"archiveFromLabel", &texts.from},         {"archiveToLabel", &texts.to},
        {"archiveResultLabel", &texts.result},     {"archiveTestTypeLabel", &texts.testType},
        {"archiveSearchLabel", &texts.search},
    };
    for (const auto& [name, text] : labels) {
        if (auto* l = findChild<QLabel*>(QString::fromLatin1(name))) {
            l->setText(q(*text));
        }
    }
    // While item texts are rewritten, any change signal they cause does not schedule a filter.
    filling_ = true;
    kindBox->setItemText(0, q(texts.allKinds));
    resultBox->setItemText(0, q(texts.allResults));
    resultBox->setItemText(1, q(texts.positive));
    resultBox->setItemText(2, q(texts.negative));
    resultBox->setItemText(3, q(texts.atLeast));
    // Item 0 exists only after fillChoices() has run; until then that function adds it from texts_
    // itself.
    if (serialBox->count() > 0) {
        serialBox->setItemText(0, q(texts.allInstruments));
    }
    if (testTypeBox->count() > 0) {
        testTypeBox->setItemText(0, q(texts.allTestTypes));
    }
    filling_ = false;
    searchEdit->setPlaceholderText(q(texts.searchHint));
    const FstTexts fst = fstTexts();
    const auto headers = archiveHeaders(fst, texts.columns);
    model->setHeaders({headers.begin(), headers.end()});
    // The cells hold language words (test types): made again in the new language.
    model->setRowMaker([this](const archive::ArchiveTest& t) { return rowOf(t); });
    fitColumns();
    updateCount();
}

void ArchivePage::fitColumns() {
    if (operatorColumns_) {
        return;
    }
    fitting_ = true;
    for (int c = 0; c < static_cast<int>(kArchiveColumnCount); ++c) {
        const QString header = model->headerData(c, Qt::Horizontal).toString();
        // The FST table's seven columns first, the download time last.
        int needed = headerWidthFor(*table, header);
        if (c < static_cast<int>(kFstColumnCount)) {
            needed = fstColumnWidthFor(*table, static_cast<std::size_t>(c), header);
        } else if (c == static_cast<int>(kArchiveColumnCount) - 1) {
            needed = std::max(needed, cellWidthFor(*table, widestDateTime()));
        }
        // Columns are only widened: a width that is already larger is kept.
        if (table->columnWidth(c) < needed) {
            table->setColumnWidth(c, needed);
        }
    }
    fitting_ = false;
}

TableRow ArchivePage::rowOf(const archive::ArchiveTest& test) const {
    const FstTexts fst = fstTexts();
    const RegionalFormat format = regionalFormat();
    return archiveRow(test, fst, format);
}

// Without a provider the cells use default FstTexts.
FstTexts ArchivePage::fstTexts() const {
    return services_.fstTexts ? services_.fstTexts() : FstTexts{};
}

RegionalFormat ArchivePage::regionalFormat() const {
    RegionalFormat format;
    if (services_.regionalFormat) {
        format = services_.regionalFormat();
    }
    // A missing provider, or one without a date formatter, falls back to formatDateTimeFixed.
    if (!format.formatDateTime) {
        format.formatDateTime = formatDateTimeFixed;
    }
    return format;
}

void ArchivePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // opened_ is set even when opening fails, so showing the page again does not retry; only a
    // direct openArchive() call does.
    if (!opened_) {
        openArchive();
    }
}

void ArchivePage::openArchive() {
    opened_ = true;
    // The model drops its store pointer before the old store is destroyed.
    model->setStore(nullptr);
    store_.reset();
    openError_.clear();
    // An open failure, including one from the password prompt, is kept in openError_ and shown
    // under the table by updateCount().
    try {
        const std::string location = archiveLocationOf(
            services_.settings ? readSetting(*services_.settings, kSettingArchiveDatabase) : "");
        store_ = openArchiveAskingPassword(location, this, services_.dialogs, texts_);
    } catch (const std::exception& e) {
        openError_ = e.what();
    }
    // The instruments and test types take a pass over the whole archive: they come after
    // the first rows are on screen.
    QTimer::singleShot(0, this, [this] { fillChoices(); });
    applied_ = filter();
    // The section is clamped to 0 because the header reports -1 when no sort column is set.
    model->setQuery(archiveQueryOf(
        applied_,
        static_cast<std::size_t>(std::max(0, table->horizontalHeader()->sortIndicatorSection())),
        table->horizontalHeader()->sortIndicatorOrder() == Qt::DescendingOrder));
    // The store is attached only after the query, so the model's first read already uses the
    // current filters.
    model->setStore(store_.get());
    updateCount();
    emit filterApplied();
}

// Rebuilds both lists and keeps the chosen entries where they still exist. For example, if serial
// 1234 was chosen and is still in the archive, it is chosen again; if it is gone, findData gives
// -1, which is clamped to 0 (every instrument).
void ArchivePage::fillChoices() {
    filling_ = true;
    const QVariant serial = serialBox->currentData();
    // Index 0 is the "all" entry, so its language text is not kept as a choice.
    const QString type = testTypeBox->currentIndex() > 0 ? testTypeBox->currentText() : QString();
    serialBox->clear();
    serialBox->addItem(q(texts_.allInstruments));
    testTypeBox->clear();
    testTypeBox->addItem(q(texts_.allTestTypes));
    // Without a store only the "all" entries remain; a read failure is shown like an open failure.
    if (store_) {
        try {
            for (const std::int32_t s : store_->serials()) {
                serialBox->addItem(QString::number(s), s);
            }
            for (const std::string& t : store_->testTypes()) {
                testTypeBox->addItem(QString::fromStdString(t));
            }
        } catch (const std::exception& e) {
            openError_ = e.what();
        }
    }
    if (serial.isValid()) {
        serialBox->setCurrentIndex(std::max(0, serialBox->findData(serial)));
    }
    if (!type.isEmpty()) {
        testTypeBox->setCurrentIndex(std::max(0, testTypeBox->findText(type)));
    }
    filling_ = false;
}

ArchiveFilter ArchivePage::filter() const {
    ArchiveFilter f;
    if (serialBox->currentIndex() > 0) {
        f.serial = serialBox->currentData().toInt();
    }
    if (kindBox->currentIndex() == 1) {
        f.grammar = archive::Grammar::Fst;
    } else if (kindBox->currentIndex() == 2) {
        f.grammar = archive::Grammar::Iv;
    }
    // Both dates are passed as ISO text (yyyy-MM-dd).
    f.from = fromEdit->date().toString(Qt::ISODate).toStdString();
    f.to = toEdit->date().toString(Qt::ISODate).toStdString();
    switch (resultBox->currentIndex()) {
    case 1:
        f.result = ArchiveFilter::Result::Positive;
        break;
    case 2:
        f.result = ArchiveFilter::Result::Negative;
        break;
    case 3:
        f.result = ArchiveFilter::Result::AtLeast;
        f.atLeast = atLeastEdit->value();
        break;
    default:
        break;
    }
    if (testTypeBox->currentIndex() > 0) {
        f.testType = testTypeBox->currentText().toStdString();
    }
    f.text = searchEdit->text().toStdString();
    return f;
}

void ArchivePage::scheduleFilter() {
    if (!filling_) {
        debounce_.start();
    }
}

void ArchivePage::applyFilterNow() {
    // Stopped so that a pending timeout does not apply the same filters a second time.
    debounce_.stop();
    if (!opened_) {
        openArchive();
        return;
    }
    applied_ = filter();
    const QHeaderView* header = table->horizontalHeader();
    model->setQuery(archiveQueryOf(
        applied_, static_cast<std::size_t>(std::max(0, header->sortIndicatorSection())),
        header->sortIndicatorOrder() == Qt::DescendingOrder));
    updateCount();
    emit filterApplied();
}

void ArchivePage::archiveChanged() {
    if (!opened_ || !store_) {
        return;
    }
    // What the operator has in view, by the tests' identities.
    const QModelIndex current = table->currentIndex();
    std::optional<archive::ArchiveTestKey> currentKey;
    if (current.isValid()) {
        if (auto t = model->testAt(current.row())) {
            currentKey = archive::keyOf(*t);
        }
    }
    std::vector<archive::ArchiveTestKey> selected;
    for (const QModelIndex& index : table->selectionModel()->selectedRows()) {
        if (auto t = model->testAt(index.row())) {
            selected.push_back(archive::keyOf(*t));
        }
    }
    // rowAt(0) is the row at the top of the viewport, or -1 when the table is empty.
    const int top = table->rowAt(0);
    std::optional<archive::ArchiveTestKey> topKey;
    if (top >= 0) {
        if (auto t = model->testAt(top)) {
            topKey = archive::keyOf(*t);
        }
    }
    const int currentColumn = current.isValid() ? current.column() : 0;

    // Refilled first, so that new serials and test types are offered together with the new rows.
    fillChoices();
    // When refresh() reports no change, nothing is moved and only the count is refreshed.
    if (!model->refresh()) {
        updateCount();
        return;
    }
    // The same tests again, wherever the new ones put them.
    const archive::ArchiveQuery query = model->query();
    // A key whose test no longer matches the query, or whose lookup throws, gives -1 and is left
    // out of the restored view.
    const auto rowOfKey = [&](const archive::ArchiveTestKey& key) -> int {
        try {
            const auto at = store_->positionOf(query, key);
            return at ? static_cast<int>(*at) : -1;
        } catch (const std::exception&) {
            return -1;
        }
    };
    QItemSelectionModel* selection = table->selectionModel();
    selection->clearSelection();
    QItemSelection rows;
    for (const auto& key : selected) {
        const int row = rowOfKey(key);
        if (row >= 0) {
            rows.select(model->index(row, 0), model->index(row, model->columnCount() - 1));
        }
    }
    selection->select(rows, QItemSelectionModel::Select);
    if (currentKey) {
        const int row = rowOfKey(*currentKey);
        if (row >= 0) {
            // NoUpdate makes the row current without touching the selection just restored.
            selection->setCurrentIndex(model->index(row, currentColumn),
                                       QItemSelectionModel::NoUpdate);
        }
    }
    if (topKey) {
        const int row = rowOfKey(*topKey);
        if (row >= 0) {
            // With the table's default per-item scrolling, the scroll bar's value is a row number.
            table->verticalScrollBar()->setValue(row);
        }
    }
    updateCount();
}

std::vector<archive::ArchiveTest> ArchivePage::filteredTests() const {
    return model->allTests();
}

TableRows ArchivePage::filteredRows() const {
    const FstTexts fst = fstTexts();
    const RegionalFormat format = regionalFormat();
    return archiveTableRows(filteredTests(), fst, texts_.columns, format);
}

QString ArchivePage::recordText(int row) const {
    const auto test = model->testAt(row);
    if (!test || !store_) {
        return {};
    }
    std::vector<archive::ArchiveChunk> chunks;
    try {
        // The bytes are those of the capture the test's download came in.
        std::string capture = test->download;
        for (const archive::ArchiveDownload& d : store_->downloads()) {
            if (d.id == test->download && !d.capture.empty()) {
                capture = d.capture;
            }
        }
        chunks = store_->chunks(capture);
    } catch (const std::exception&) {
        // The record is shown without its bytes; the heading says there are none.
    }
    const FstTexts fst = fstTexts();
    const RegionalFormat format = regionalFormat();
    return fromCp1250(archiveRecordText(*test, texts_, fst, format, chunks));
}

void ArchivePage::showRecord(int row) {
    const QString text = recordText(row);
    // Nothing opens when the row has no test, no store is open, or there is no dialog service.
    if (text.isEmpty() || services_.dialogs == nullptr) {
        return;
    }
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("archiveRecord"));
    dialog.setWindowTitle(q(texts_.recordCaption));
    auto* layout = new QVBoxLayout(&dialog);
    auto* view = new QPlainTextEdit(&dialog);
    view->setObjectName(QStringLiteral("archiveRecordText"));
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    view->setFont(mono);
    view->setPlainText(text);
    layout->addWidget(view);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    buttons->button(QDialogButtonBox::Close)->setText(q(texts_.close));
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(640, 520);
    services_.dialogs->exec(dialog);
}

QString ArchivePage::countText() const {
    return countLabel->text();
}

void ArchivePage::updateCount() {
    // An open failure takes precedence over the model's own error.
    const std::string& error = !openError_.empty() ? openError_ : model->error();
    if (!error.empty()) {
        countLabel->setText(q(texts_.unavailable) + QLatin1Char(' ') +
                            QString::fromStdString(error));
        return;
    }
    countLabel->setText(
        q(withValue(texts_.count, std::to_string(opened_ ? model->matching() : 0))));
}

void ArchivePage::rememberColumns() {
    if (services_.settings == nullptr) {
        return;
    }
    try {
        // The header state is stored as base64 text.
        writeSetting(*services_.settings, kColumnsSetting,
                     table->horizontalHeader()->saveState().toBase64().toStdString());
    } catch (const std::exception&) {
        // A store that cannot be written keeps the columns for this session only.
    }
}

void ArchivePage::restoreColumns() {
    if (services_.settings == nullptr) {
        return;
    }
    try {
        const std::string state = readSetting(*services_.settings, kColumnsSetting);
        if (!state.empty()) {
            // operatorColumns_ becomes true only when the header accepts the saved state, so
            // fitting is skipped after a successful restore.
            operatorColumns_ = table->horizontalHeader()->restoreState(
                QByteArray::fromBase64(QByteArray::fromStdString(state)));
        }
    } catch (const std::exception&) {
        // A malformed value leaves the columns as they are built.
    }
}

} // namespace vorpanel
