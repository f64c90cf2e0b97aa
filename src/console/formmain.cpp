/*
 * Builds and runs the main window: the menus, the toolbar, the text, table and archive pages, the
 * status bar, and two link components that read a device over a serial port. The radio buttons
 * pick a mode. FormShow is the connection routine: it stops both components, reapplies mode and
 * port from the settings, and activates the mode's component, which is asFST_ for FST memory and
 * asIV_ otherwise. Component callbacks feed chunks to the text page and records to both the text
 * page and the table, while only the mode's component drives the link status bar and the reconnect
 * watch. A 50 ms timer moves received data into the table view, and every menu, toolbar and logo
 * command runs through runGuarded, which turns a std::exception into an error box.
 */
#include "console/formmain.h"

#include "console/archive_hook.h"
#include "console/archive_page.h"
#include "console/console_icons.h"
#include "console/export_commands.h"
#include "console/find_command.h"
#include "console/fst_table_model.h"
#include "console/link_reconnect.h"
#include "console/link_status_bar.h"
#include "console/logic/console_texts.h"
#include "console/logic/error_message.h"
#include "console/logic/find_texts.h"
#include "console/logic/fst_language.h"
#include "console/logic/fst_record_of.h"
#include "console/logic/link_state.h"
#include "console/logic/settings.h"
#include "console/logic/web_links.h"
#include "console/print_command.h"
#include "console/regional_format.h"
#include "console/table_columns.h"
#include "console/table_print_settings_dialog.h"
#include "console/text_page_view.h"
#include "console/utf8_text.h"
#include "datafile/datafile.h"
#include "devicelink/alcosensor_texts.h"
#include "lang/lang.h"
#include "platform/dispatcher.h"
#include "platform/qt/qstring_cp1250.h"
#include "tools/console_dialogs.h"
#include "tools/dialog_language.h"
#include "tools/fst_clock_command.h"
#include "tools/port_dialog_command.h"
#include "tools/port_open_failure.h"
#include "tools/widget_text.h"

#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

namespace vorpanel {

namespace {

// This bounds each wait in deactivateBoth: 10000 ms is 10 s per component, so a full stop waits at
// most 20 s.
constexpr std::chrono::milliseconds kStopBound{10000};

// What kind of failure an error event reports.
LinkFailure linkFailureOf(const std::string& error, int code) {
    // The order settles overlapping cases: the port-open code wins even when the text starts with
    // the disconnect text, and a nonzero code counts as a parser error only after that. Example:
    // code 0 with text starting with kTextDisconnected gives Disconnect; code 0 with any other
    // text gives Other.
    if (code == kPortOpenErrorCode) {
        return LinkFailure::OpenFailed;
    }
    // rfind from position 0 can match only at the very start, so this is a prefix test.
    if (error.rfind(kTextDisconnected, 0) == 0) {
        return LinkFailure::Disconnect;
    }
    if (code != 0) {
        return LinkFailure::ParserError;
    }
    return LinkFailure::Other;
}

} // namespace

TfMain::TfMain(Dispatcher& dispatcher, SettingsStore& settings, ConsoleDialogs& dialogs,
               MainWindowOptions options)
    : dispatcher_(dispatcher), settings_(settings), dialogs_(dialogs),
      options_(std::move(options)) {
    asIV_ = std::make_unique<TAlcosensorIV>(dispatcher_);
    asFST_ = std::make_unique<TAlcosensorFST>(dispatcher_);
    asIV_->ParserEnabled = false;
    // A serial opener given in the options replaces the opener of both components; without one,
    // they keep their own.
    if (options_.serialOpener) {
        asIV_->SetSerialOpener(options_.serialOpener);
        asFST_->SetSerialOpener(options_.serialOpener);
    }
    buildLayout();
    // This is created after buildLayout, because it takes the menu, tabs, memo and grid built
    // there, and before ApplyLanguageTexts, which passes it the find texts.
    findCommand = new FindCommand({Edycja1, AdvOfficePager1, AdvOfficePager11, Memo, &page_,
                                   AdvOfficePager12, Grid, gridModel, &table_},
                                  this);
    // This also creates reconnectWatch through connectLinkStatus, and the destructor and
    // deactivateBoth rely on it from here on.
    connectComponents();
    connectArchive();
    AdvOfficePager1->setCurrentWidget(AdvOfficePager11);
    printSettingsPath_ = tablePrintSettingsPath();

    const std::string key = ReadSetting(kSettingDataFileKey);
    // An empty setting falls back to the built-in data file key.
    dataFileKey_ = key.empty() ? std::string(kDefaultDataFileKey) : key;
    // The language name must be known before the language menu marks its checked item and before
    // the texts are read.
    languageName_ = initialLanguageName(ReadSetting(kLanguageSetting));
    BuildLanguageMenu();
    ApplyLanguageTexts();
    tableColumns->start();
    restoreWindowState();

    // Every 50 ms, up to 20 times a second, this runs the same steps as refreshDisplay, except
    // refreshing the text page.
    displayTimer_.setInterval(50);
    connect(&displayTimer_, &QTimer::timeout, this, [this] {
        archive_->beforeDisplay(); // the table shows only what the archive holds
        gridModel->sync();
        // Column handling hears that rows are shown only once column 1 of the first row holds
        // text.
        if (!table_.cell(0, 1).empty()) {
            tableColumns->rowsShown();
        }
    });
    displayTimer_.start();
    updateStatus();
}

TfMain::~TfMain() {
    // No reconnect may start while the components below are taken down.
    reconnectWatch->stop();
    // The components stop their readers first, while every widget a handler uses exists.
    asIV_.reset();
    asFST_.reset();
    archive_.reset(); // ends the archive's session normally
}

std::string TfMain::ReadSetting(std::string_view name) const {
    return readSetting(settings_, name);
}

void TfMain::WriteSetting(std::string_view name, std::string_view value) {
    writeSetting(settings_, name, value);
}

std::filesystem::path TfMain::languageFile() const {
    if (!options_.languageFile.empty()) {
        return options_.languageFile;
    }
    const std::filesystem::path exeDir = QCoreApplication::applicationDirPath().toStdString();
    // Without an explicit file, the language file is searched for in the executable's directory
    // and in share/vorpanel under that directory's parent.
    return findLanguageFile(exeDir, exeDir.parent_path() / "share" / "vorpanel");
}

// ---- layout ---------------------------------------------------------------------------

void TfMain::buildLayout() {
    setWindowTitle(QStringLiteral("Vorpanel v4.1"));
    setWindowIcon(QIcon(consoleLogo(64)));
    resize(698, 544);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(2, 114, 170));
    setPalette(pal);
    setAutoFillBackground(true);

    // Menus and toolbar come before the pages, and all of them come before linkStatus, so no
    // handler connected here may run during the build.
    buildMenus();
    buildToolbar();
    buildPages();

    // Errors reported by the status bar open an error box owned by the window.
    linkStatus = new LinkStatusBar(
        statusBar(), [this](const std::string& text) { showError(fromCp1250(text), true); });
    statusArchive = new QLabel(this);
    statusArchive->setObjectName(QStringLiteral("statusArchive"));
    statusBar()->addPermanentWidget(statusArchive);
}

void TfMain::buildMenus() {
    // Each action's handler runs through runGuarded, so an exception ends in an error box and
    // never leaves the Qt slot.
    auto action = [this](QMenu* menu, const char* objectName, const char* caption,
                         void (TfMain::*handler)()) {
        QAction* a = menu->addAction(u8(caption));
        a->setObjectName(QString::fromLatin1(objectName));
        connect(a, &QAction::triggered, this,
                [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); });
        return a;
    };
    QMenuBar* bar = menuBar();
    Plik1 = bar->addMenu(u8("Plik"));
    Plik1->setObjectName(QStringLiteral("Plik1"));
    Bezszyfrowania1 = Plik1->addMenu(u8("Bez szyfrowania"));
    Bezszyfrowania1->setObjectName(QStringLiteral("Bezszyfrowania1"));
    Bezszyfrowania1->menuAction()->setVisible(false);
    Zapisz3 = action(Bezszyfrowania1, "Zapisz3", "Zapisz", &TfMain::Zapisz3Click);
    Otworz1 = action(Bezszyfrowania1, "Otworz1", "Otwórz", &TfMain::Otworz1Click);
    Zapisz1 = action(Plik1, "Zapisz1", "Zapisz", &TfMain::bSaveClick);
    ZapiszdoXLS1 = action(Plik1, "ZapiszdoXLS1", "Eksportuj do XLS", &TfMain::ZapiszdoXLS1Click);
    EksportujdoCSV1 =
        action(Plik1, "EksportujdoCSV1", "Eksportuj do CSV", &TfMain::EksportujdoCSV1Click);
    Otwrz1 = action(Plik1, "Otwrz1", "Otwórz", &TfMain::bOpenClick);
    Drukuj1 = action(Plik1, "Drukuj1", "Drukuj", &TfMain::bPrintClick);
    Ustawieniawydrukutabeli1 =
        action(Plik1, "Ustawieniawydrukutabeli1", "Ustawienia wydruku tabeli",
               &TfMain::Ustawieniawydrukutabeli1Click);
    Zamknij1 = action(Plik1, "Zamknij1", "Zamknij", &TfMain::Zamknij1Click);

    Edycja1 = bar->addMenu(u8("Edycja"));
    Edycja1->setObjectName(QStringLiteral("Edycja1"));
    Wyczy1 = action(Edycja1, "Wyczy1", "Wyczyść", &TfMain::Wyczy1Click);

    Narzdzia1 = bar->addMenu(u8("Narzędzia"));
    Narzdzia1->setObjectName(QStringLiteral("Narzdzia1"));
    FSTzmianadatyiczasu1 = action(Narzdzia1, "FSTzmianadatyiczasu1", "FST - zmiana daty i czasu",
                                  &TfMain::FSTzmianadatyiczasu1Click);
    FSTzmianadatyiczasu1->setEnabled(false);

    Ustawienia1 = bar->addMenu(u8("Ustawienia"));
    Ustawienia1->setObjectName(QStringLiteral("Ustawienia1"));
    Port1 = action(Ustawienia1, "Port1", "Port", &TfMain::Port1Click);
    Archiwum1 = action(Ustawienia1, "Archiwum1", "", &TfMain::Archiwum1Click);
    Poczponownie1 =
        action(Ustawienia1, "Poczponownie1", "Połącz ponownie", &TfMain::Poczponownie1Click);
    // F5 reaches the connection routine from anywhere in the window.
    Poczponownie1->setShortcut(QKeySequence(Qt::Key_F5));

    Jzyk1 = bar->addMenu(u8("Język"));
    Jzyk1->setObjectName(QStringLiteral("Jzyk1"));
    // The exclusive group keeps exactly one language checked; BuildLanguageMenu fills it.
    languageGroup = new QActionGroup(this);
    languageGroup->setExclusive(true);

    WWW1 = bar->addMenu(u8("WWW"));
    WWW1->setObjectName(QStringLiteral("WWW1"));
    Stronadomowaproduktu1 = action(WWW1, "Stronadomowaproduktu1", "Strona domowa produktu",
                                   &TfMain::Stronadomowaproduktu1Click);
    Stronadomowaproduktu1->setVisible(false);
    ZentorInternational1 =
        action(WWW1, "ZentorInternational1", "Zentor International", &TfMain::AdvPicture1Click);
    Omberly1 = action(WWW1, "Omberly1", "Omberly", &TfMain::Omberly1Click);
    Omberly1->setVisible(false);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Otwrz2 = action(PopupMenu1, "Otwrz2", "Otwórz", &TfMain::bOpenClick);
    Zapisz2 = action(PopupMenu1, "Zapisz2", "Zapisz", &TfMain::bSaveClick);
    Wyczy2 = action(PopupMenu1, "Wyczy2", "Wyczyść", &TfMain::Wyczy1Click);
}

void TfMain::buildToolbar() {
    QToolBar* bar = addToolBar(QStringLiteral("AdvToolBar2"));
    bar->setObjectName(QStringLiteral("AdvToolBar2"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->toggleViewAction()->setVisible(false); // the toolbar always shows
    bar->setIconSize(QSize(16, 16));
    auto button = [this, bar](const char* name, ConsoleIcon icon, void (TfMain::*handler)()) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(consoleIcon(icon));
        b->setFixedSize(23, 22);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this,
                [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); });
        bar->addWidget(b);
        return b;
    };
    bOpen = button("bOpen", ConsoleIcon::Open, &TfMain::bOpenClick);
    bSave = button("bSave", ConsoleIcon::Save, &TfMain::bSaveClick);
    bar->addSeparator();
    bPrint = button("bPrint", ConsoleIcon::Print, &TfMain::bPrintClick);
    bClear = button("bClear", ConsoleIcon::Clear, &TfMain::Wyczy1Click);
    bar->addSeparator();
    bSetPort = button("bSetPort", ConsoleIcon::Port, &TfMain::Port1Click);
    bar->addSeparator();

    ComboBox1 = new QComboBox(bar);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({"8", "9", "10", "11", "12", "14", "16", "18", "20"});
    // The value is set before the change handler is connected, so the build never calls
    // ComboBox1Change while Memo does not exist yet; buildPages gives the memo the same 14 points.
    ComboBox1->setCurrentText(QStringLiteral("14"));
    ComboBox1->setMinimumWidth(47);
    connect(ComboBox1, &QComboBox::currentTextChanged, this, [this] { ComboBox1Change(); });
    bar->addWidget(ComboBox1);

    auto* panel = new QWidget(bar);
    panel->setObjectName(QStringLiteral("AdvPanel1"));
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(8, 0, 4, 0);
    rbASIV = new QRadioButton(QStringLiteral("ASIV"), panel);
    rbASIV->setObjectName(QStringLiteral("rbASIV"));
    rbFST_MEM = new QRadioButton(u8("FST - Pamięć"), panel);
    rbFST_MEM->setObjectName(QStringLiteral("rbFST_MEM"));
    rbFST_TEST = new QRadioButton(u8("FST - Test"), panel);
    rbFST_TEST->setObjectName(QStringLiteral("rbFST_TEST"));
    auto* group = new QButtonGroup(panel);
    for (QRadioButton* rb : {rbASIV, rbFST_MEM, rbFST_TEST}) {
        group->addButton(rb);
        layout->addWidget(rb);
    }
    // The default is checked before the toggled handlers are connected, so the build never runs
    // the connection routine while linkStatus and reconnectWatch are still missing.
    rbASIV->setChecked(true);
    for (QRadioButton* rb : {rbASIV, rbFST_MEM, rbFST_TEST}) {
        // A switch emits toggled for both the button losing the check and the one gaining it; only
        // the newly checked one acts.
        connect(rb, &QRadioButton::toggled, this, [this](bool checked) {
            if (!checked) {
                return;
            }
            if (inConnection_) {
                // Selected by the connection routine: a failure ends its guarded block.
                try {
                    rbASIVClick();
                } catch (const std::exception&) {
                    // FormShow reads this flag after setChecked returns and turns it into its own
                    // failure.
                    nestedFailure_ = true;
                }
            } else {
                runGuarded([this] { rbASIVClick(); });
            }
        });
    }
    bar->addWidget(panel);
}

void TfMain::buildPages() {
    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    AdvOfficePager1 = new QTabWidget(central);
    AdvOfficePager1->setObjectName(QStringLiteral("AdvOfficePager1"));
    AdvOfficePager1->setTabPosition(QTabWidget::South);
    AdvOfficePager1->setAutoFillBackground(true);

    AdvOfficePager11 = new QWidget;
    AdvOfficePager11->setObjectName(QStringLiteral("AdvOfficePager11"));
    auto* textLayout = new QVBoxLayout(AdvOfficePager11);
    textLayout->setContentsMargins(0, 0, 0, 0);
    Memo = new TextPageView(page_, AdvOfficePager11);
    QFont memoFont(QStringLiteral("ER Courier"));
    memoFont.setStyleHint(QFont::TypeWriter);
    // Fallback families keep the page monospaced when the first font is missing.
    memoFont.setFamilies({QStringLiteral("ER Courier"), QStringLiteral("Courier New"),
                          QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Monospace")});
    memoFont.setPointSize(14);
    memoFont.setBold(true);
    memoFont.setItalic(true);
    Memo->setFont(memoFont);
    Memo->setContextMenuPolicy(Qt::CustomContextMenu);
    // The right-click menu of the text page is PopupMenu1, shown at the cursor.
    connect(Memo, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(Memo->mapToGlobal(pos)); });
    textLayout->addWidget(Memo);
    AdvOfficePager1->addTab(AdvOfficePager11, QStringLiteral("Text"));

    AdvOfficePager12 = new QWidget;
    AdvOfficePager12->setObjectName(QStringLiteral("AdvOfficePager12"));
    auto* gridLayout = new QVBoxLayout(AdvOfficePager12);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    Grid = new QTableView(AdvOfficePager12);
    Grid->setObjectName(QStringLiteral("Grid"));
    // The grid shows table_ through this model; the timer's sync call keeps it current.
    gridModel = new FstTableModel(table_, this);
    Grid->setModel(gridModel);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    Grid->setShowGrid(true);
    Grid->setSortingEnabled(true);
    Grid->horizontalHeader()->setSortIndicatorShown(true);
    // A section index of -1 means no column starts out sorted.
    Grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    Grid->horizontalHeader()->setFixedHeight(22);
    QFont headerFont(QStringLiteral("Tahoma"));
    headerFont.setBold(true);
    Grid->horizontalHeader()->setFont(headerFont);
    Grid->verticalHeader()->setVisible(false);
    Grid->verticalHeader()->setDefaultSectionSize(20);
    tableColumns = new TableColumns(Grid, settings_, this);
    gridLayout->addWidget(Grid);
    AdvOfficePager1->addTab(AdvOfficePager12, u8("Tabela FST"));
    // The archive page is added here as the third tab, after text and table.
    buildArchivePage();
    row->addWidget(AdvOfficePager1, 1);

    AdvPicture1 = new QLabel(central);
    AdvPicture1->setObjectName(QStringLiteral("AdvPicture1"));
    AdvPicture1->setFixedWidth(95);
    AdvPicture1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    AdvPicture1->setPixmap(consoleLogo(80));
    AdvPicture1->setCursor(Qt::PointingHandCursor);
    // The filter routes clicks on the logo to eventFilter, because a label emits no click signal.
    AdvPicture1->installEventFilter(this);
    row->addWidget(AdvPicture1);
    setCentralWidget(central);
}

bool TfMain::eventFilter(QObject* watched, QEvent* event) {
    // Only a left-button release opens the link, and the event is consumed.
    if (watched == AdvPicture1 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        runGuarded([this] { AdvPicture1Click(); });
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfMain::connectComponents() {
    asIV_->OnData = [this](TAlcosensor* s, const char* b) { AsIVData(s, b); };
    asIV_->OnError = [this](TAlcosensor* s, const std::string& e, int c, int x) {
        AsIVError(s, e, c, x);
    };
    asFST_->OnItem = [this](TAlcosensor* s, TASFSTData* item) { AsFSTItem(s, item); };
    asFST_->OnError = [this](TAlcosensor* s, const std::string& e, int c, int x) {
        AsFSTError(s, e, c, x);
    };
    for (TAlcosensor* c :
         {static_cast<TAlcosensor*>(asIV_.get()), static_cast<TAlcosensor*>(asFST_.get())}) {
        // connectLinkStatus later wraps these handlers and calls them first, so reassigning them
        // after it would drop the link status part.
        c->OnActivate = [this](TAlcosensor*) {
            connected_ = true;
            updateStatus();
        };
        c->OnDeactivate = [this](TAlcosensor*) {
            connected_ = false;
            updateStatus();
        };
    }
    connectLinkStatus();
}

void TfMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first show schedules the restore offer and the connection; later shows, after
    // minimising for example, do nothing extra.
    if (!shownOnce_) {
        shownOnce_ = true;
        // After the window is on screen, as the on-show event of the original did; a run
        // that ended abnormally is offered before the link starts adding to the pages.
        QTimer::singleShot(0, this, [this] {
            // Each step is guarded on its own, so a failed restore offer still lets the link
            // start.
            runGuarded([this] { offerRestore(); });
            runGuarded([this] { FormShow(); });
        });
    }
}

// ---- errors ---------------------------------------------------------------------------

void TfMain::showError(const QString& text, bool owned) {
    // When owned is false, the box gets no parent window.
    dialogs_.errorBox(owned ? this : nullptr, fromCp1250(slots_.ErrorCaption), text);
}

void TfMain::showException(const std::exception& error) {
    dialogs_.errorBox(this, fromCp1250(slots_.ErrorCaption),
                      fromCp1250(errorText(error, language_)));
}

// Commands end at an exception, which the standard error box shows (as the class library's
// default handler did).
void TfMain::runGuarded(const std::function<void()>& command) {
    // Only std::exception is caught; any other throw passes on to the caller.
    try {
        command();
    } catch (const std::exception& error) {
        showException(error);
    }
}

// ---- connection -----------------------------------------------------------------------

Mode TfMain::selectedMode() const {
    // When neither FST button is checked, the mode is ASIV.
    if (rbFST_MEM->isChecked()) {
        return Mode::FstMemory;
    }
    if (rbFST_TEST->isChecked()) {
        return Mode::FstTest;
    }
    return Mode::Asiv;
}

void TfMain::deactivateBoth() {
    asIV_->SetActive(false);
    asFST_->SetActive(false);
    linkStatus->stopped();
    reconnectWatch->stop();
    // The readers may be handing over a chunk, a record or an error right now: keep
    // serving them until both have let go.
    dispatcher_.serveUntil([this] { return !asIV_->GetActive(); }, kStopBound);
    dispatcher_.serveUntil([this] { return !asFST_->GetActive(); }, kStopBound);
    connected_ = false;
}

void TfMain::activate(TAlcosensor& component) {
    const std::uint32_t port = component.PortSzeregowy;
    // The resolver ties the port number to the settings, and lastDevice_ is kept for the status
    // bar and the reconnect watch.
    PortResolver resolver = boundPortResolver(settings_, port);
    lastDevice_ = resolvePortDevice(port, resolver);
    component.SetPortResolver(std::move(resolver));
    // The status shows "starting" only when the component goes from inactive to active.
    if (!component.GetActive()) {
        linkStatus->starting(selectedMode());
    }
    component.SetActive(true);
}

void TfMain::FormShow() {
    deactivateBoth();
    updateStatus();
    // When the radio handler runs FormShow nested inside setChecked, outer is false; only the
    // outermost call clears inConnection_, so the whole chain counts as one connection.
    const bool outer = !inConnection_;
    inConnection_ = true;
    try {
        const auto port = portNumberOfSetting(ReadSetting(kSettingCommPort));
        if (!port) {
            // A non-numeric port setting jumps to the catch below, which skips the mode switch as
            // well.
            throw std::invalid_argument("CommPort is not a number");
        }
        const Mode mode = modeOfSetting(ReadSetting(kSettingMode));
        QRadioButton* button = mode == Mode::FstMemory ? rbFST_MEM
                               : mode == Mode::FstTest ? rbFST_TEST
                                                       : rbASIV;
        // The flag is reset right before the switch, so only a failure from this switch counts.
        nestedFailure_ = false;
        if (!button->isChecked()) {
            button->setChecked(true); // runs the mode switch and, nested, this routine
        }
        if (nestedFailure_) {
            throw std::runtime_error("mode switch failed");
        }
        FSTzmianadatyiczasu1->setEnabled(clockToolEnabled(mode));
        // Both components get the port, so a later mode switch keeps it.
        asIV_->PortSzeregowy = static_cast<std::uint32_t>(*port);
        asFST_->PortSzeregowy = static_cast<std::uint32_t>(*port);
    } catch (const std::exception&) {
        // A missing or malformed setting leaves mode and port as they are.
    }
    if (outer) {
        inConnection_ = false;
    }
    // Activation runs even when the try block failed, on the port each component already had: FST
    // memory uses asFST_, the other two modes use asIV_.
    activate(rbFST_MEM->isChecked() ? static_cast<TAlcosensor&>(*asFST_)
                                    : static_cast<TAlcosensor&>(*asIV_));
    updateStatus();
}

void TfMain::rbASIVClick() {
    const Mode mode = selectedMode();
    // The mode is written before FormShow reads it back. Example: choosing FST test stores its
    // setting, and FormShow then finds rbFST_TEST already checked and does not toggle again.
    WriteSetting(kSettingMode, settingOfMode(mode));
    FSTzmianadatyiczasu1->setEnabled(clockToolEnabled(mode));
    FormShow();
}

// ---- commands -------------------------------------------------------------------------

void TfMain::Port1Click() {
    bool confirmed = false;
    // A port dialog given in the options replaces the built-in one.
    if (options_.portDialog) {
        confirmed = options_.portDialog(this);
    } else {
        PortDialogServices services;
        services.applyTexts = portDialogLanguage(languageFile(), languageName_);
        services.dialogs = &dialogs_;
        services.errorText = [this](const std::exception& error) {
            return errorText(error, language_);
        };
        services.errorCaption = slots_.ErrorCaption;
        confirmed = runPortDialog(this, settings_, services);
    }
    // Only a confirmed dialog restarts the connection with the new settings.
    if (confirmed) {
        FormShow();
    }
}

void TfMain::ComboBox1Change() {
    bool ok = false;
    // Example: "14" gives a 14-point text page, and the same value is stored as the remembered
    // font size.
    const int size = ComboBox1->currentText().toInt(&ok);
    if (!ok || size <= 0) {
        throw std::invalid_argument("'" + ComboBox1->currentText().toStdString() +
                                    "' is not a valid integer value");
    }
    QFont font = Memo->font();
    font.setPointSize(size);
    Memo->setFont(font);
    rememberWindowState(kTextPageFontSizeSetting, std::to_string(size));
}

void TfMain::Wyczy1Click() {
    // The table and its model are cleared together, column handling treats what follows as a new
    // download, and the text page is emptied and redrawn.
    table_.clear();
    gridModel->reset();
    tableColumns->newDownload();
    page_.clear();
    Memo->refresh();
}

void TfMain::Zamknij1Click() {
    close();
}

void TfMain::openUrl(const std::string& address) {
    dialogs_.openUrl(QUrl(QString::fromStdString(address)));
}

void TfMain::AdvPicture1Click() {
    // The logo's link depends on the current language.
    openUrl(webLinkAddress(settings_, logoLink(languageName_)));
}

void TfMain::Stronadomowaproduktu1Click() {
    openUrl(webLinkAddress(settings_, WebLink::ProductPage));
}

void TfMain::Omberly1Click() {
    openUrl(webLinkAddress(settings_, WebLink::Maker));
}

QString TfMain::dataFileFilter() const {
    // This forms a filter of the shape "label (*.extension)" from the two data file constants.
    return QStringLiteral("%1 (*.%2)")
        .arg(QString::fromLatin1(kDataFileTypeLabel.data(),
                                 static_cast<qsizetype>(kDataFileTypeLabel.size())),
             QString::fromLatin1(kDataFileExtension.data(),
                                 static_cast<qsizetype>(kDataFileExtension.size())));
}

void TfMain::bSaveClick() {
    const std::string text = page_.text(); // the text as it is before the dialog
    const QString name = dialogs_.saveFileName(this, dataFileFilter(), QStringLiteral("zdf"), {});
    if (name.isEmpty()) {
        return;
    }
    // The data is written encrypted with the key read at start-up, and it is the text taken before
    // the dialog, even if the page changed meanwhile.
    saveDataFile(name.toStdString(), text, dataFileKey_);
}

void TfMain::bOpenClick() {
    const QString name = dialogs_.openFileName(this, dataFileFilter(), QStringLiteral("zdf"));
    if (name.isEmpty()) {
        return;
    }
    // The page is cleared before reading, so a file that fails to open leaves an empty page; the
    // error box then opens without a parent.
    page_.clear();
    DataFileResult result = openDataFile(name.toStdString(), dataFileKey_);
    if (!result) {
        Memo->refresh();
        showError(fromCp1250(slots_.BadFileMessage), false);
        return;
    }
    page_.setText(std::move(result).text());
    Memo->refresh();
}

void TfMain::Zapisz3Click() {
    const QString name = dialogs_.saveFileName(this, dataFileFilter(), QStringLiteral("zdf"), {});
    if (!name.isEmpty()) {
        // This writes the page as plain text, without the data file key.
        savePlainText(name.toStdString(), page_.text());
    }
}

void TfMain::Otworz1Click() {
    const QString name = dialogs_.openFileName(this, dataFileFilter(), QStringLiteral("zdf"));
    if (name.isEmpty()) {
        return;
    }
    std::string text = openPlainText(name.toStdString());
    // The page is replaced only when the file's text differs from it.
    if (text != page_.text()) {
        page_.setText(std::move(text));
    }
}

std::vector<std::string> TfMain::textPageLines() const {
    std::vector<std::string> lines;
    std::size_t count = page_.lineCount();
    if (!page_.empty() && page_.text().back() == '\n') {
        --count; // the empty line after the last line break is no line of the page
    }
    if (page_.empty()) {
        count = 0;
    }
    lines.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        lines.emplace_back(page_.line(i));
    }
    return lines;
}

void TfMain::bPrintClick() {
    PrintCommandInput input;
    input.tablePageInFront = AdvOfficePager1->currentWidget() == AdvOfficePager12;
    // With the archive page in front, its filtered rows print as a table whatever the other pages
    // hold.
    if (archivePageInFront()) {
        input.tablePageInFront = true;
        input.tableRows = archivePage->filteredRows();
    } else if (input.tablePageInFront) {
        input.tableRows = table_.toRows();
    } else {
        input.textLines = textPageLines();
    }
    // The text font and table print settings go along in every case; runPrintCommand picks what it
    // needs.
    input.textFont = Memo->font();
    input.tableSettings = tablePrintSettings_;
    runPrintCommand(this, dialogs_, language_, input);
}

void TfMain::ZapiszdoXLS1Click() {
    exportPageInFront(ExportFormat::Xlsx);
}

void TfMain::EksportujdoCSV1Click() {
    exportPageInFront(ExportFormat::Csv);
}

void TfMain::exportPageInFront(ExportFormat format) {
    // The archive page has its own export; the other pages export table_.
    if (archivePageInFront()) {
        exportArchivePage(format);
        return;
    }
    if (format == ExportFormat::Csv) {
        exportTableToCsv(this, dialogs_, table_.toRows(), slots_.CsvFilter, slots_.CsvFileName,
                         slots_.ErrorCaption, &language_);
    } else {
        // Dates in the workbook use the formats from sheetDateFormats and the table's sheet
        // values.
        exportTableToXlsx(this, dialogs_, table_.toRows(), slots_.XlsFileName, slots_.ErrorCaption,
                          table_.sheetValues(), sheetDateFormats(), &language_);
    }
}

void TfMain::Ustawieniawydrukutabeli1Click() {
    editTablePrintSettings(this, dialogs_, tablePrintSettings_, printSettingsPath_, table_.toRows(),
                           language_);
}

void TfMain::FSTzmianadatyiczasu1Click() {
    if (options_.clockCommand) {
        options_.clockCommand(this);
        return;
    }
    FstLinkControl link;
    link.getActive = [this] { return asFST_->GetActive(); };
    // The clock command switches the link through this: turning it on goes through activate, so
    // the resolver and lastDevice_ are refreshed, and turning it off stops only asFST_.
    link.setActive = [this](bool active) {
        if (active) {
            activate(*asFST_);
        } else {
            asFST_->SetActive(false);
            linkStatus->stopped();
            connected_ = false;
        }
        updateStatus();
    };
    link.portNumber = [this] { return static_cast<int>(asFST_->PortSzeregowy); };
    FstClockCommandServices services;
    services.dispatcher = &dispatcher_;
    services.resolver = boundPortResolver(settings_, asFST_->PortSzeregowy);
    services.applyTexts = dateDialogLanguage(languageFile(), languageName_);
    services.hints = portOpenHints(language_);
    services.dialogs = &dialogs_;
    runFstClockCommand(this, link, slots_.FstInactiveMessage, services);
}

// ---- languages ------------------------------------------------------------------------

void TfMain::BuildLanguageMenu() {
    for (const LanguageMenuItem& item :
         languageMenuItems(readLanguageNames(languageFile()), languageName_)) {
        QAction* a = Jzyk1->addAction(fromCp1250(item.caption));
        a->setCheckable(true);
        a->setChecked(item.checked);
        languageGroup->addAction(a);
        connect(a, &QAction::triggered, this,
                [this, a] { runGuarded([this, a] { LanguageItemClick(a); }); });
    }
}

void TfMain::LanguageItemClick(QAction* item) {
    item->setChecked(true);
    // The caption is converted to the code page, replacing what does not fit, and mapped back to a
    // language name, which is then stored.
    languageName_ = languageNameFromCaption(toCp1250Lossy(item->text()));
    WriteSetting(kLanguageSetting, languageName_);
    ApplyLanguageTexts();
}

bool TfMain::setLanguageText(std::string_view target, const std::string& text) {
    // The first taker wins: caption slots, then FST table headers, then a widget found by the
    // target's name.
    if (slots_.assign(target, text)) {
        return true;
    }
    if (const auto column = fstHeaderColumn(target)) {
        table_.setHeader(*column, text);
        return true;
    }
    return setWidgetText(*this, target, fromCp1250(text));
}

void TfMain::ApplyLanguageTexts() {
    // The language texts are read first; every later step uses language_.
    language_ = readLanguageTexts(languageFile(), languageName_);
    applyLanguageTexts(mainWindowTextTable(), language_,
                       [this](std::string_view target, const std::string& text) {
                           setLanguageText(target, text);
                       });
    const LanguageTexts& texts = language_;
    qtDialogs_.apply(texts.text(599));
    findCommand->applyTexts(findBarTexts(texts));
    linkStatus->applyTexts(linkTexts(texts));
    // The reconnect caption comes from the link texts just applied to linkStatus.
    Poczponownie1->setText(fromCp1250(linkStatus->texts().reconnectCommand));
    archive_->applyTexts(texts);
    // setLanguageText has already replaced table_'s headers, so the model and columns are told
    // only now.
    gridModel->headersChanged();
    tableColumns->headersChanged();
    applyArchiveTexts();
    menuBar()->update();
    updateStatus();
}

// ---- component events -----------------------------------------------------------------

void TfMain::AsIVData(TAlcosensor* Sender, const char* buffer) {
    const std::string_view chunk =
        buffer == nullptr ? std::string_view() : std::string_view(buffer);
    showChunk(chunk, selectedMode());
    // The chunk always reaches the text page, but it feeds the link state only when it comes from
    // the mode's component.
    if (Sender == &modeComponent()) {
        linkStatus->data(chunk);
    }
}

void TfMain::showChunk(std::string_view chunk, Mode mode) {
    // In FST test mode the chunk is formatted as a printout, with Slovak labels only when the
    // language is Slovak; other modes append it unchanged.
    if (mode == Mode::FstTest) {
        page_.appendPrintout(chunk,
                             languageName_ == kSlovakLanguage ? &slots_.SlovakLabels : nullptr);
    } else {
        page_.appendRaw(chunk);
    }
    Memo->scrollToEndSoon();
}

void TfMain::AsIVError(TAlcosensor* Sender, const std::string& Error, int ErrorCode,
                       int ErrorCodeExt) {
    std::optional<PortOpenFailure> failure;
    // Details of an open failure are fetched only for the port-open code and a known sender.
    if (ErrorCode == kPortOpenErrorCode && Sender != nullptr) {
        failure = portOpenFailureOf(Sender->LastOpenError());
    }
    if (ErrorCode == kPortOpenErrorCode) {
        connected_ = false;
    }
    updateStatus();
    std::string boxText = errorBoxText(linkErrorText(Error, language_), ErrorCode, ErrorCodeExt,
                                       slots_.PortOpenErrorText, failure, portOpenHints(language_));
    FailureReaction reaction;
    // A sender of another mode keeps a default-constructed reaction and leaves the watch and link
    // status alone.
    if (Sender == &modeComponent()) {
        const LinkFailure kind = linkFailureOf(Error, ErrorCode);
        // The box of the error that ended a download also says what it left missing.
        if (const auto incomplete = linkStatus->failed(kind)) {
            // A download that was still going when the error came gets its missing part added to
            // the box text.
            boxText += "\n" + *incomplete;
        }
        reaction = reactToLinkFailure(kind, Sender->LastOpenError().kind);
    }
    if (!reaction.showBox) {
        return;
    }
    const QString text = fromCp1250(boxText);
    if (reaction.boxLater) {
        // After the hand-off: the reader ends, and the link may come back while the box
        // is open.
        QTimer::singleShot(0, this, [this, text] { runGuarded([&] { showLinkBox(text); }); });
        return;
    }
    showLinkBox(text);
}

void TfMain::showLinkBox(const QString& text) {
    // While one link box is open, further link boxes are dropped, not queued.
    if (errorBoxOpen_) {
        return; // one box at a time: the operator already has the link's failure in front
    }
    errorBoxOpen_ = true;
    try {
        showError(text, true);
    } catch (...) {
        // The flag is cleared before rethrowing, so a failed box does not block every later one.
        errorBoxOpen_ = false;
        throw;
    }
    errorBoxOpen_ = false;
}

void TfMain::AsFSTError(TAlcosensor* Sender, const std::string& Error, int ErrorCode,
                        int ErrorCodeExt) {
    // FST errors take the same path as the other component's errors.
    AsIVError(Sender, Error, ErrorCode, ErrorCodeExt);
}

FstTexts TfMain::fstTexts() const {
    return fstTextsOf(table_.headers(), slots_);
}

RegionalFormat TfMain::regionalFormat() const {
    return regionalFormatOf(QLocale());
}

// The workbook's dates look as the table's do.
SheetDateFormats TfMain::sheetDateFormats() const {
    const QLocale locale;
    const std::string date = sheetFormatOfQtPattern(fourDigitYearDateFormat(locale).toStdString());
    const std::string time = sheetFormatOfQtPattern(timeFormatWithoutZone(locale).toStdString());
    return {date + "\\ " + time, date};
}

void TfMain::AsFSTItem(TAlcosensor*, TASFSTData* Item) {
    // A null record is ignored and changes neither the pages nor the progress.
    if (Item == nullptr) {
        return;
    }
    showFstRecord(*Item);
    // The progress shown is the number of records received so far against the number of tests.
    linkStatus->record(Item->RecordsReceived, Item->TestsTotal);
}

void TfMain::showFstRecord(const TASFSTData& item) {
    // A record count of 0 or 1 marks the start of a new download for column handling.
    if (item.RecordsReceived <= 1) {
        tableColumns->newDownload();
    }
    // One block is built with the current headers and locale; its lines go to the text page and
    // the block itself goes to the table.
    const FstBlock block = buildFstBlock(fstRecordOf(item), fstTexts(), regionalFormat());
    for (const std::string& line : block.lines) {
        page_.addLine(line);
    }
    table_.addRecord(block);
}

void TfMain::refreshDisplay() {
    archive_->beforeDisplay();
    gridModel->sync();
    if (!table_.cell(0, 1).empty()) {
        tableColumns->rowsShown();
    }
    Memo->refresh();
}

// ---- status bar ------------------------------------------------------------------------

QString TfMain::statusText() const {
    return linkStatus->text();
}

TAlcosensor& TfMain::modeComponent() {
    // Only FST memory uses asFST_; the ASIV and FST test modes both read through asIV_.
    return selectedMode() == Mode::FstMemory ? static_cast<TAlcosensor&>(*asFST_)
                                             : static_cast<TAlcosensor&>(*asIV_);
}

void TfMain::updateStatus() {
    // updateStatus may be called before buildLayout has created linkStatus; it does nothing then.
    if (linkStatus == nullptr) {
        return;
    }
    linkStatus->setPort(modeComponent().PortSzeregowy, lastDevice_);
}

// The events of the mode's component drive the link state; a component of another mode
// (one still ending after a switch) says nothing about the link in use.
void TfMain::connectLinkStatus() {
    const auto ofMode = [this](TAlcosensor* sender) { return sender == &modeComponent(); };
    for (TAlcosensor* c :
         {static_cast<TAlcosensor*>(asIV_.get()), static_cast<TAlcosensor*>(asFST_.get())}) {
        // The previous handler is captured by value as it was at wrapping time, and it runs before
        // the link state is updated.
        c->OnActivate = [this, ofMode, previous = c->OnActivate](TAlcosensor* sender) {
            previous(sender);
            if (ofMode(sender)) {
                reconnectWatch->stop();
                linkStatus->opened();
            }
        };
        c->OnDeactivate = [this, ofMode, previous = c->OnDeactivate](TAlcosensor* sender) {
            previous(sender);
            if (ofMode(sender)) {
                linkStatus->ended();
            }
        };
    }
    // The FST's chunks go to the link state only: the table and the text page are filled
    // from its records.
    asFST_->OnData = [this, ofMode](TAlcosensor* sender, const char* buffer) {
        if (ofMode(sender) && buffer != nullptr) {
            linkStatus->data(buffer);
        }
    };
    asFST_->OnTransferEnd = [this, ofMode](TAlcosensor* sender, unsigned received, unsigned total) {
        if (ofMode(sender)) {
            linkStatus->transferEnded(received, total);
        }
    };
    // The watch checks whether the mode's component is active and restarts it through activate,
    // guarded so a failed restart ends in an error box.
    reconnectWatch = new LinkReconnect([this] { return modeComponent().GetActive(); },
                                       [this] {
                                           runGuarded([this] {
                                               activate(modeComponent());
                                               updateStatus();
                                           });
                                       },
                                       this);
    // Only a positive integer sets the stall timeout; an empty, zero or malformed setting keeps
    // linkStatus's default.
    const auto stall = strictInteger(ReadSetting(kSettingStallSeconds));
    if (stall && *stall > 0) {
        linkStatus->setStallTimeout(std::chrono::seconds(*stall));
    }
}

// The vanished or missing device of the mode is watched for; other failures end the
// watch, and only the operator starts the link again.
FailureReaction TfMain::reactToLinkFailure(LinkFailure failure, OpenFailureKind openKind) {
    const FailureReaction reaction =
        reactionTo(failure, failure == LinkFailure::OpenFailed ? openKind : OpenFailureKind::None,
                   reconnectWatch->watching());
    if (reaction.watch) {
        linkStatus->reconnecting();
        reconnectWatch->watch(lastDevice_);
    } else {
        reconnectWatch->stop();
    }
    return reaction;
}

// "Ustawienia" / "Połącz ponownie" (F5): the connection routine, for the current mode and
// port, at any time.
void TfMain::Poczponownie1Click() {
    // The menu command reruns the full connection routine, stopping and restarting the links for
    // the current mode and port.
    FormShow();
}

} // namespace vorpanel
