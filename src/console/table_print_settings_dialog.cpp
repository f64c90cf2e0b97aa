/*
 * Edits table print settings in a modal dialog with a live preview. Four tabs of grouped controls
 * mirror the fields of TablePrintSettings; setSettings() fills them and settings() reads them
 * back, with combo boxes carrying enum values as item data. Each control change calls
 * updatePreview(), which passes the rows and current settings to TablePrintPreview::setTable().
 * There the table is laid out with layoutTablePrint and its first page painted on an A4 image.
 * Load and Save use the ini path given at construction, and editTablePrintSettings() copies the
 * result back only on acceptance.
 */
#include "console/table_print_settings_dialog.h"

#include "console/logic/console_texts.h"
#include "console/print_table.h"
#include "platform/qt/qstring_cp1250.h"
#include "tools/console_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>
#include <string>

namespace vorpanel {

namespace {

// QFile::encodeName gives the name in the file system's local 8-bit encoding, so the path is built
// from the bytes the platform expects.
std::filesystem::path toPath(const QString& name) {
    return std::filesystem::path(QFile::encodeName(name).toStdString());
}

// A4 in millimetres, the paper of the preview.
constexpr double kPaperWidthMm = 210;
constexpr double kPaperHeightMm = 297;

// Order of the items in every position combo box; since selectData falls back to index 0, None is
// also the fallback choice.
const PrintPosition kPositions[] = {
    PrintPosition::None,        PrintPosition::TopLeft,    PrintPosition::TopCenter,
    PrintPosition::TopRight,    PrintPosition::BottomLeft, PrintPosition::BottomCenter,
    PrintPosition::BottomRight,
};

// Finds the item whose data is the enum's int value; a value that no item carries selects the
// first item rather than leaving the box without a selection.
template <typename E> void selectData(QComboBox* box, E value) {
    const int index = box->findData(static_cast<int>(value));
    box->setCurrentIndex(index < 0 ? 0 : index);
}

// Inverse of selectData; relies on each item's data being an int made from an E.
template <typename E> E dataOf(const QComboBox* box) {
    return static_cast<E>(box->currentData().toInt());
}

} // namespace

// Prefers an ini file beside the executable when that folder exists and is writable. Otherwise the
// file goes into a subfolder of the user's generic config location, which mkpath creates first.
// Only the path is returned; the file itself is not opened here.
std::filesystem::path tablePrintSettingsPath() {
    const QString beside = QCoreApplication::applicationDirPath();
    const QFileInfo folder(beside);
    if (!beside.isEmpty() && folder.isDir() && folder.isWritable())
        return toPath(QDir(beside).filePath(QStringLiteral("Vorpanel.ini")));
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QDir(config).mkpath(QStringLiteral("Omberly"));
    return toPath(QDir(config).filePath(QStringLiteral("Omberly/Vorpanel.ini")));
}

// ---- preview -------------------------------------------------------------------------

TablePrintPreview::TablePrintPreview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("preview"));
    // 200 by 280 keeps roughly the proportions of an A4 page.
    setMinimumSize(200, 280);
}

void TablePrintPreview::setTable(const TableRows& rows, const TablePrintSettings& settings) {
    // The page is laid out and drawn at a fixed resolution, then shrunk to the widget, so
    // the preview and its page count match the printout rather than the widget's size.
    constexpr double dotsPerMm = 150 / 25.4;
    const bool landscape = settings.orientation == PageOrientation::Landscape;
    const double paperW = landscape ? kPaperHeightMm : kPaperWidthMm;
    const double paperH = landscape ? kPaperWidthMm : kPaperHeightMm;
    // At 150 / 25.4 ≈ 5.906 dots per mm, portrait A4 becomes a 1240 by 1753 image and landscape
    // 1753 by 1240, with the products truncated to int.
    QImage image(static_cast<int>(paperW * dotsPerMm), static_cast<int>(paperH * dotsPerMm),
                 QImage::Format_RGB32);
    // 5.906 × 1000 truncates to 5905 dots per metre, so the image reports about 150 dpi to
    // anything that uses it as a paint device.
    image.setDotsPerMeterX(static_cast<int>(dotsPerMm * 1000));
    image.setDotsPerMeterY(static_cast<int>(dotsPerMm * 1000));
    image.fill(Qt::white);
    const TablePrintPaper paper{static_cast<double>(image.width()),
                                static_cast<double>(image.height()), dotsPerMm};
    // The date text is formatted from the current time, so each refresh shows the moment of that
    // refresh.
    const TablePrintLayout layout =
        layoutTablePrint(rows, settings, tablePrintMetrics(settings, &image), paper,
                         printDateText(settings, currentPrintDateTime()));
    // Every page is counted, but only the first is painted; with no pages the image stays plain
    // white.
    pageCount_ = static_cast<int>(layout.pages.size());
    if (!layout.pages.empty()) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        paintTablePage(painter, layout.pages.front(), layout, settings);
    }
    page_ = image;
    update();
}

void TablePrintPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    if (page_.isNull())
        return;
    // Rescaled on every paint to the widget minus 4 pixels on each side, keeping the page's
    // proportions, then centred.
    const QImage shown =
        page_.scaled(size() - QSize(8, 8), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter.drawImage(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2),
                      shown);
}

// ---- dialog --------------------------------------------------------------------------

QDoubleSpinBox* TablePrintSettingsDialog::mmBox(const QString& name, double maximum) {
    // Millimetre fields run from 0 to maximum in 0.5 steps with one decimal; callers may refine
    // decimals and step afterwards.
    auto* box = new QDoubleSpinBox(this);
    box->setObjectName(name);
    box->setRange(0, maximum);
    box->setDecimals(1);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" mm"));
    connect(box, &QDoubleSpinBox::valueChanged, this, [this] { updatePreview(); });
    return box;
}

QComboBox* TablePrintSettingsDialog::positionBox(const QString& name) {
    auto* box = new QComboBox(this);
    box->setObjectName(name);
    for (const PrintPosition position : kPositions)
        box->addItem(positionText(position), static_cast<int>(position));
    connect(box, &QComboBox::currentIndexChanged, this, [this] { updatePreview(); });
    return box;
}

QWidget* TablePrintSettingsDialog::buildFontRow(FontControls& controls, const QString& name) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Family, size, bold and italic sit side by side, with the family taking the spare width;
    // their object names share the given prefix.
    controls.family = new QFontComboBox(row);
    controls.family->setObjectName(name + QStringLiteral("Family"));
    controls.size = new QSpinBox(row);
    controls.size->setObjectName(name + QStringLiteral("Size"));
    controls.size->setRange(1, 200);
    controls.size->setSuffix(QStringLiteral(" pt"));
    controls.bold = new QCheckBox(text(442), row);
    controls.bold->setObjectName(name + QStringLiteral("Bold"));
    controls.italic = new QCheckBox(text(443), row);
    controls.italic->setObjectName(name + QStringLiteral("Italic"));
    layout->addWidget(controls.family, 1);
    layout->addWidget(controls.size);
    layout->addWidget(controls.bold);
    layout->addWidget(controls.italic);
    connect(controls.family, &QFontComboBox::currentFontChanged, this, [this] { updatePreview(); });
    connect(controls.size, &QSpinBox::valueChanged, this, [this] { updatePreview(); });
    connect(controls.bold, &QCheckBox::toggled, this, [this] { updatePreview(); });
    connect(controls.italic, &QCheckBox::toggled, this, [this] { updatePreview(); });
    return row;
}

TablePrintSettingsDialog::TablePrintSettingsDialog(const TablePrintSettings& settings,
                                                   std::filesystem::path iniPath,
                                                   TableRows previewRows, ConsoleDialogs& dialogs,
                                                   LanguageTexts texts, QWidget* parent)
    : QDialog(parent), iniPath_(std::move(iniPath)), previewRows_(std::move(previewRows)),
      dialogs_(dialogs), texts_(std::move(texts)) {
    setObjectName(QStringLiteral("TablePrintSettingsDialog"));
    setWindowTitle(text(42));
    // Each helper wires its new control to updatePreview(). Controls can signal before preview_
    // exists, for example when a combo box's first addItem changes its current index, and the
    // !preview_ test in updatePreview() turns those calls away.
    auto lineEdit = [this](const QString& name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        connect(edit, &QLineEdit::textChanged, this, [this] { updatePreview(); });
        return edit;
    };
    auto checkBox = [this](const QString& name, const QString& caption) {
        auto* box = new QCheckBox(caption, this);
        box->setObjectName(name);
        connect(box, &QCheckBox::toggled, this, [this] { updatePreview(); });
        return box;
    };
    auto comboBox = [this](const QString& name) {
        auto* box = new QComboBox(this);
        box->setObjectName(name);
        connect(box, &QComboBox::currentIndexChanged, this, [this] { updatePreview(); });
        return box;
    };
    // A titled group of form rows; a row without a label spans the form (a check box).
    struct Row {
        QString label;
        QWidget* field;
    };
    // Group boxes are created without a parent; adding them to a page's layout, and the page to
    // the tabs, gives them their owner.
    auto group = [](const QString& title, const QString& name, std::initializer_list<Row> rows) {
        auto* box = new QGroupBox(title);
        box->setObjectName(name);
        auto* form = new QFormLayout(box);
        for (const Row& row : rows) {
            // An empty label, written {{}, widget}, puts the widget on a row of its own across
            // both form columns.
            if (row.label.isEmpty())
                form->addRow(row.field);
            else
                form->addRow(row.label, row.field);
        }
        return box;
    };

    // Borders
    borders_ = comboBox(QStringLiteral("borders"));
    borders_->addItem(text(420), static_cast<int>(TableBorders::None));
    borders_->addItem(text(421), static_cast<int>(TableBorders::Outline));
    borders_->addItem(text(422), static_cast<int>(TableBorders::Inner));
    borders_->addItem(text(423), static_cast<int>(TableBorders::Grid));
    // The border width is capped at 5 mm and then refined to 2 decimals in 0.05 mm steps, finer
    // than the other millimetre fields.
    borderWidth_ = mmBox(QStringLiteral("borderWidth"), 5);
    borderWidth_->setDecimals(2);
    borderWidth_->setSingleStep(0.05);
    auto* bordersBox = group(text(424), QStringLiteral("groupBorders"),
                             {{text(425), borders_}, {text(426), borderWidth_}});

    // General
    repeatHeader_ = checkBox(QStringLiteral("repeatHeader"), text(427));
    centered_ = checkBox(QStringLiteral("centered"), text(428));
    fit_ = comboBox(QStringLiteral("fit"));
    fit_->addItem(text(429), static_cast<int>(TableFit::Scale));
    fit_->addItem(text(430), static_cast<int>(TableFit::Split));
    auto* generalBox = group(text(431), QStringLiteral("groupGeneral"),
                             {{{}, repeatHeader_}, {{}, centered_}, {text(432), fit_}});

    // Orientation
    orientation_ = comboBox(QStringLiteral("orientation"));
    orientation_->addItem(text(433), static_cast<int>(PageOrientation::Portrait));
    orientation_->addItem(text(434), static_cast<int>(PageOrientation::Landscape));
    auto* orientationBox =
        group(text(435), QStringLiteral("groupOrientation"), {{text(436), orientation_}});

    // Fonts
    auto* fontsBox = group(text(437), QStringLiteral("groupFonts"),
                           {{text(438), buildFontRow(headerFont_, QStringLiteral("headerFont"))},
                            {text(439), buildFontRow(cellFont_, QStringLiteral("cellFont"))},
                            {text(440), buildFontRow(titleFont_, QStringLiteral("titleFont"))},
                            {text(441), buildFontRow(footerFont_, QStringLiteral("footerFont"))}});

    // Date and time
    datePosition_ = positionBox(QStringLiteral("datePosition"));
    dateFormat_ = lineEdit(QStringLiteral("dateFormat"));
    showTime_ = checkBox(QStringLiteral("showTime"), text(444));
    timeFormat_ = lineEdit(QStringLiteral("timeFormat"));
    auto* dateBox = group(text(47), QStringLiteral("groupDate"),
                          {{text(445), datePosition_},
                           {text(446), dateFormat_},
                           {{}, showTime_},
                           {text(447), timeFormat_}});

    // Title
    titlePosition_ = positionBox(QStringLiteral("titlePosition"));
    title_ = lineEdit(QStringLiteral("title"));
    auto* titleBox = group(text(448), QStringLiteral("groupTitle"),
                           {{text(445), titlePosition_}, {text(449), title_}});

    // Pages
    pageNumberPosition_ = positionBox(QStringLiteral("pageNumberPosition"));
    pageNumberPrefix_ = lineEdit(QStringLiteral("pageNumberPrefix"));
    pageNumberSeparator_ = lineEdit(QStringLiteral("pageNumberSeparator"));
    auto* pagesBox = group(text(450), QStringLiteral("groupPages"),
                           {{text(451), pageNumberPosition_},
                            {text(452), pageNumberPrefix_},
                            {text(453), pageNumberSeparator_}});

    // Margins
    marginLeft_ = mmBox(QStringLiteral("marginLeft"), 100);
    marginTop_ = mmBox(QStringLiteral("marginTop"), 100);
    marginRight_ = mmBox(QStringLiteral("marginRight"), 100);
    marginBottom_ = mmBox(QStringLiteral("marginBottom"), 100);
    auto* marginsBox = group(text(454), QStringLiteral("groupMargins"),
                             {{text(455), marginLeft_},
                              {text(456), marginTop_},
                              {text(457), marginRight_},
                              {text(458), marginBottom_}});

    // Spacing
    cellPadding_ = mmBox(QStringLiteral("cellPadding"), 20);
    headerSpacing_ = mmBox(QStringLiteral("headerSpacing"), 50);
    auto* spacingBox = group(text(459), QStringLiteral("groupSpacing"),
                             {{text(460), cellPadding_}, {text(461), headerSpacing_}});

    // Each tab stacks its groups at the top; the stretch takes up the spare height.
    auto page = [](std::initializer_list<QWidget*> groups) {
        auto* widget = new QWidget;
        auto* layout = new QVBoxLayout(widget);
        for (QWidget* g : groups)
            layout->addWidget(g);
        layout->addStretch(1);
        return widget;
    };
    auto* tabs = new QTabWidget(this);
    tabs->addTab(page({bordersBox, generalBox, orientationBox}), text(462));
    tabs->addTab(page({fontsBox}), text(437));
    tabs->addTab(page({titleBox, dateBox, pagesBox}), text(463));
    tabs->addTab(page({marginsBox, spacingBox}), text(454));

    preview_ = new TablePrintPreview(this);
    pagesLabel_ = new QLabel(this);
    pagesLabel_->setObjectName(QStringLiteral("pages"));
    auto* previewColumn = new QVBoxLayout;
    previewColumn->addWidget(preview_, 1);
    previewColumn->addWidget(pagesLabel_);

    auto* loadButton = new QPushButton(text(464), this);
    loadButton->setObjectName(QStringLiteral("load"));
    auto* saveButton = new QPushButton(text(6), this);
    saveButton->setObjectName(QStringLiteral("save"));
    connect(loadButton, &QPushButton::clicked, this, [this] { loadFromFile(); });
    connect(saveButton, &QPushButton::clicked, this, [this] { saveToFile(); });
    // OK and Cancel go through QDialog's accept and reject, which set the result that
    // editTablePrintSettings() checks.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    buttons->button(QDialogButtonBox::Ok)->setText(text(28));
    buttons->button(QDialogButtonBox::Cancel)->setText(text(19));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(loadButton);
    buttonRow->addWidget(saveButton);
    buttonRow->addStretch(1);
    buttonRow->addWidget(buttons);

    auto* body = new QHBoxLayout;
    // Tabs and preview share the width 3 : 2.
    body->addWidget(tabs, 3);
    body->addLayout(previewColumn, 2);
    auto* main = new QVBoxLayout(this);
    main->addLayout(body, 1);
    main->addLayout(buttonRow);

    // Filling the controls last means the first real preview is drawn only after every control and
    // preview_ exist.
    setSettings(settings);
}

void TablePrintSettingsDialog::setSettings(const TablePrintSettings& s) {
    // updating_ suppresses the preview that each setter below would trigger; the single
    // updatePreview() at the end renders the finished state.
    updating_ = true;
    selectData(borders_, s.borders);
    borderWidth_->setValue(s.borderWidthMm);
    repeatHeader_->setChecked(s.repeatHeader);
    centered_->setChecked(s.centered);
    selectData(fit_, s.fit);
    const auto setFont = [](FontControls& c, const PrintFont& f) {
        c.family->setCurrentFont(QFont(fromCp1250(f.family)));
        // The combo box offers installed families only; keep the stored name visible.
        c.family->setEditText(fromCp1250(f.family));
        c.size->setValue(f.pointSize);
        c.bold->setChecked(f.bold);
        c.italic->setChecked(f.italic);
    };
    setFont(headerFont_, s.headerFont);
    setFont(cellFont_, s.cellFont);
    setFont(titleFont_, s.titleFont);
    setFont(footerFont_, s.footerFont);
    selectData(datePosition_, s.datePosition);
    dateFormat_->setText(fromCp1250(s.dateFormat));
    showTime_->setChecked(s.showTime);
    timeFormat_->setText(fromCp1250(s.timeFormat));
    selectData(titlePosition_, s.titlePosition);
    title_->setText(fromCp1250(s.title));
    selectData(pageNumberPosition_, s.pageNumberPosition);
    pageNumberPrefix_->setText(fromCp1250(s.pageNumberPrefix));
    pageNumberSeparator_->setText(fromCp1250(s.pageNumberSeparator));
    marginLeft_->setValue(s.marginLeftMm);
    marginTop_->setValue(s.marginTopMm);
    marginRight_->setValue(s.marginRightMm);
    marginBottom_->setValue(s.marginBottomMm);
    cellPadding_->setValue(s.cellPaddingMm);
    headerSpacing_->setValue(s.headerSpacingMm);
    selectData(orientation_, s.orientation);
    updating_ = false;
    updatePreview();
}

TablePrintSettings TablePrintSettingsDialog::settings() const {
    TablePrintSettings s;
    s.borders = dataOf<TableBorders>(borders_);
    s.borderWidthMm = borderWidth_->value();
    s.repeatHeader = repeatHeader_->isChecked();
    s.centered = centered_->isChecked();
    s.fit = dataOf<TableFit>(fit_);
    const auto fontOf = [](const FontControls& c, const PrintFont& fallback) {
        PrintFont f;
        const QString family = c.family->currentText().trimmed();
        // A family left blank or made only of spaces falls back to the same font's family in a
        // default-constructed TablePrintSettings.
        f.family = family.isEmpty() ? fallback.family : toCp1250Lossy(family);
        f.pointSize = c.size->value();
        f.bold = c.bold->isChecked();
        f.italic = c.italic->isChecked();
        return f;
    };
    // Used only as the source of those fallback family names.
    const TablePrintSettings defaults;
    s.headerFont = fontOf(headerFont_, defaults.headerFont);
    s.cellFont = fontOf(cellFont_, defaults.cellFont);
    s.titleFont = fontOf(titleFont_, defaults.titleFont);
    s.footerFont = fontOf(footerFont_, defaults.footerFont);
    s.datePosition = dataOf<PrintPosition>(datePosition_);
    // Text fields go through toCp1250Lossy, the counterpart of the fromCp1250 used when filling
    // them.
    s.dateFormat = toCp1250Lossy(dateFormat_->text());
    s.showTime = showTime_->isChecked();
    s.timeFormat = toCp1250Lossy(timeFormat_->text());
    s.titlePosition = dataOf<PrintPosition>(titlePosition_);
    s.title = toCp1250Lossy(title_->text());
    s.pageNumberPosition = dataOf<PrintPosition>(pageNumberPosition_);
    s.pageNumberPrefix = toCp1250Lossy(pageNumberPrefix_->text());
    s.pageNumberSeparator = toCp1250Lossy(pageNumberSeparator_->text());
    s.marginLeftMm = marginLeft_->value();
    s.marginTopMm = marginTop_->value();
    s.marginRightMm = marginRight_->value();
    s.marginBottomMm = marginBottom_->value();
    s.cellPaddingMm = cellPadding_->value();
    s.headerSpacingMm = headerSpacing_->value();
    s.orientation = dataOf<PageOrientation>(orientation_);
    return s;
}

void TablePrintSettingsDialog::updatePreview() {
    // Skipped while setSettings() is filling the controls and before the constructor has created
    // preview_.
    if (updating_ || !preview_)
        return;
    // The settings are rebuilt from every control and the page laid out again on each single
    // change.
    preview_->setTable(previewRows_, settings());
    // The page count is substituted into text 465 by fillTemplate.
    pagesLabel_->setText(
        fromCp1250(fillTemplate(texts_.text(465), std::to_string(preview_->pageCount()))));
}

QString TablePrintSettingsDialog::text(int number) const {
    return fromCp1250(texts_.text(number));
}

QString TablePrintSettingsDialog::positionText(PrintPosition position) const {
    switch (position) {
    // None, and any value outside the listed cases, ends at text 466.
    case PrintPosition::None:
        break;
    case PrintPosition::TopLeft:
        return text(467);
    case PrintPosition::TopCenter:
        return text(468);
    case PrintPosition::TopRight:
        return text(469);
    case PrintPosition::BottomLeft:
        return text(470);
    case PrintPosition::BottomCenter:
        return text(471);
    case PrintPosition::BottomRight:
        return text(472);
    }
    return text(466);
}

void TablePrintSettingsDialog::showError(const std::exception& error) {
    // errorText turns the exception into a message drawn from texts_.
    dialogs_.errorBox(this, text(23), fromCp1250(errorText(error, texts_)));
}

void TablePrintSettingsDialog::loadFromFile() {
    try {
        // If loading throws, every control stays as it was, since setSettings() only runs after a
        // successful load.
        setSettings(loadTablePrintSettings(iniPath_));
    } catch (const std::exception& error) {
        showError(error);
    }
}

void TablePrintSettingsDialog::saveToFile() {
    try {
        // Saves what the controls show now, whatever the dialog's later outcome.
        saveTablePrintSettings(iniPath_, settings());
    } catch (const std::exception& error) {
        showError(error);
    }
}

bool editTablePrintSettings(QWidget* owner, ConsoleDialogs& dialogs, TablePrintSettings& settings,
                            const std::filesystem::path& iniPath, const TableRows& previewRows,
                            const LanguageTexts& texts) {
    // The constructor takes previewRows and texts by value, so the dialog holds its own copies;
    // settings is only read here to fill the controls.
    TablePrintSettingsDialog dialog(settings, iniPath, previewRows, dialogs, texts, owner);
    if (dialogs.exec(dialog) != QDialog::Accepted)
        return false;
    settings = dialog.settings();
    return true;
}

} // namespace vorpanel
