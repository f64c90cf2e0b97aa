#pragma once
// TfMain: the console's main window. It owns the two instrument components, the text page
// `Memo` and the FST table `Grid`, connects by itself to the stored port in the stored mode
// and shows what the instrument sends. The logic lives in console/logic; this class wires
// it to the widgets.

#include "console/logic/connection_plan.h"
#include "console/logic/fst_block.h"
#include "console/logic/fst_table.h"
#include "console/logic/link_state.h"
#include "console/logic/table_print_settings.h"
#include "console/logic/text_page.h"
#include "console/qt_dialog_language.h"
#include "devicelink/alcosensor_fst.h"
#include "devicelink/alcosensor_iv.h"
#include "lang/texttables.h"

#include <QMainWindow>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QMenu;
class QRadioButton;
class QTableView;
class QTabWidget;
class QToolButton;

namespace vorpanel {

inline constexpr std::string_view kWindowGeometrySetting = "Window/Geometry";
inline constexpr std::string_view kTextPageFontSizeSetting = "TextPage/FontSize";

class ArchiveHook;
class ArchivePage;
class ConsoleDialogs;
class Dispatcher;
class FindCommand;
class FstTableModel;
class LinkReconnect;
class LinkStatusBar;
class SettingsStore;
class TableColumns;
class TextPageView;

struct MainWindowOptions {
    // lang.ini to read; empty: beside the executable, else the installed data folder.
    std::filesystem::path languageFile;
    // Serial open step of both components (tests may put another in place).
    SerialOpener serialOpener;
    // Runs the port dialog; empty: the tools' dialog. Returns true when confirmed.
    std::function<bool(QWidget* owner)> portDialog;
    // Runs the FST clock command; empty: the tools' command.
    std::function<void(QWidget* owner)> clockCommand;
};

class TfMain : public QMainWindow {
    Q_OBJECT
public:
    TfMain(Dispatcher& dispatcher, SettingsStore& settings, ConsoleDialogs& dialogs,
           MainWindowOptions options = {});
    ~TfMain() override;

    // Handlers and operations keep the names of the window's design (see docs/HACKING.md);
    // each says what it does and which controls or events call it.

    // The setting `name` of the store ("" when missing). Construction, connection routine.
    std::string ReadSetting(std::string_view name) const;
    // Stores the setting `name`. Mode switch, language menu.
    void WriteSetting(std::string_view name, std::string_view value);

    // The connection routine (not a show handler): stops both links, reads CommPort and FST,
    // selects the mode's radio button and starts the mode's link. Called once after the window
    // is first shown, by the mode switch and after the port dialog was confirmed.
    void FormShow();
    // The mode switch: stores the selected mode, enables the clock tool for the FST modes and
    // runs the connection routine. Radio buttons rbASIV, rbFST_MEM, rbFST_TEST.
    void rbASIVClick();

    // Runs the port dialog, then the connection routine when it was confirmed. Menu
    // "Ustawienia" / "Port" (Port1), toolbar bSetPort.
    void Port1Click();
    // Sets the text page's font size. Font-size box ComboBox1.
    void ComboBox1Change();
    // Clears the FST table and the text page. Menu "Edycja" / "Wyczyść" (Wyczy1), popup
    // "Wyczyść" (Wyczy2), toolbar bClear.
    void Wyczy1Click();
    // Closes the window, which ends the program. Menu "Plik" / "Zamknij" (Zamknij1).
    void Zamknij1Click();
    // Opens the maker's page for the current language. Logo AdvPicture1, menu "WWW" /
    // "Zentor International" (ZentorInternational1).
    void AdvPicture1Click();
    // Opens the product page. Menu "WWW" / "Strona domowa produktu" (Stronadomowaproduktu1,
    // hidden).
    void Stronadomowaproduktu1Click();
    // Opens the Omberly page. Menu "WWW" / "Omberly" (Omberly1, hidden).
    void Omberly1Click();
    // Saves the text page as an enciphered data file (.zdf). Menu "Plik" / "Zapisz"
    // (Zapisz1), popup "Zapisz" (Zapisz2), toolbar bSave.
    void bSaveClick();
    // Opens an enciphered data file into the text page; a bad file empties the page and shows
    // BadFileMessage. Menu "Plik" / "Otwórz" (Otwrz1), popup "Otwórz" (Otwrz2), toolbar bOpen.
    void bOpenClick();
    // Saves the text page as plain text, not enciphered. Hidden menu "Plik" / "Bez
    // szyfrowania" / "Zapisz" (Zapisz3).
    void Zapisz3Click();
    // Opens a plain text file into the text page (not a data file: that is bOpenClick).
    // Hidden menu "Plik" / "Bez szyfrowania" / "Otwórz" (Otworz1).
    void Otworz1Click();
    // Prints the page in front: the text page, or the FST table with its print settings.
    // Menu "Plik" / "Drukuj" (Drukuj1), toolbar bPrint.
    void bPrintClick();
    // Exports the FST table as an XLSX workbook. Menu "Plik" / "Eksportuj do XLS"
    // (ZapiszdoXLS1).
    void ZapiszdoXLS1Click();
    // Exports the FST table as CSV. Menu "Plik" / "Eksportuj do CSV" (EksportujdoCSV1).
    void EksportujdoCSV1Click();
    // Edits and stores the table print settings (Vorpanel.ini). Menu "Plik" / "Ustawienia
    // wydruku tabeli" (Ustawieniawydrukutabeli1).
    void Ustawieniawydrukutabeli1Click();
    // Stops the FST link, runs the FST clock dialog on its port, starts the link again.
    // Menu "Narzędzia" / "FST - zmiana daty i czasu" (FSTzmianadatyiczasu1, FST modes only).
    void FSTzmianadatyiczasu1Click();
    void Archiwum1Click(); // "Ustawienia" / "Archiwum..."
    bool archivePageInFront() const;

    // Fills the menu "Język" (Jzyk1) with the sections of lang.ini. Construction.
    void BuildLanguageMenu();
    // Stores the chosen language and applies its texts. An item of the menu "Język".
    void LanguageItemClick(QAction* item);
    // Applies the current language's texts to the window (its text table, the find bars).
    // Construction, LanguageItemClick.
    void ApplyLanguageTexts();
    // Sets one target of the window's text table (lang/texttables.h) to Windows-1250 text: a
    // text slot, a column header of the FST table or a widget; false when it names none.
    // ApplyLanguageTexts.
    bool setLanguageText(std::string_view target, const std::string& text);

    // A received chunk: appended to the text page as it came, or in the mode "FST - Test" as a
    // printout (Slovak labels relabelled). AsIV's OnData, from its reader's hand-off.
    void AsIVData(TAlcosensor* Sender, const char* buffer);
    // A link error: the error box (for a failed open with the device, the system's reason and
    // what to do), one at a time. AsIV's OnError; AsFSTError passes its errors on to it.
    void AsIVError(TAlcosensor* Sender, const std::string& Error, int ErrorCode, int ErrorCodeExt);
    // A downloaded FST record: its lines on the text page and its row in the table, with the
    // progress in the status bar. AsFST's OnItem.
    void AsFSTItem(TAlcosensor* Sender, TASFSTData* Item);
    // AsFST's OnError: as AsIVError.
    void AsFSTError(TAlcosensor* Sender, const std::string& Error, int ErrorCode, int ErrorCodeExt);

    // Brings the widgets up to date with the text page and the table now (the display
    // timer does it every 50 ms).
    void refreshDisplay();

    // When this host's previous run did not end normally (and was not offered before),
    // offers once to restore its text page and table; Yes plays its raw chunks back through
    // the handlers above, as they came. Called once the window is shown, before the link
    // is started (formmain_restore.cpp).
    void offerRestore();

    // State, for the window's own parts and for tests.
    const std::string& LanguageName() const { return languageName_; }
    const MainWindowTextSlots& TextSlots() const { return slots_; }
    const std::string& DataFileKey() const { return dataFileKey_; }
    const TablePrintSettings& tablePrintSettings() const { return tablePrintSettings_; }
    std::filesystem::path languageFile() const;
    TextPage& textPage() { return page_; }
    // The lines of the text page as the print command prints them.
    std::vector<std::string> textPageLines() const;
    FstTable& table() { return table_; }
    TAlcosensorIV& AsIV() { return *asIV_; }
    TAlcosensorFST& AsFST() { return *asFST_; }
    Mode selectedMode() const;
    bool linkConnected() const { return connected_; }
    QString statusText() const;

    // Controls, under their design names.
    QMenu* Plik1 = nullptr;
    QMenu* Bezszyfrowania1 = nullptr;
    QAction* Zapisz3 = nullptr;
    QAction* Otworz1 = nullptr;
    QAction* Zapisz1 = nullptr;
    QAction* ZapiszdoXLS1 = nullptr;
    QAction* EksportujdoCSV1 = nullptr;
    QAction* Otwrz1 = nullptr;
    QAction* Drukuj1 = nullptr;
    QAction* Ustawieniawydrukutabeli1 = nullptr;
    QAction* Zamknij1 = nullptr;
    QMenu* Edycja1 = nullptr;
    QAction* Wyczy1 = nullptr;
    QMenu* Narzdzia1 = nullptr;
    QAction* FSTzmianadatyiczasu1 = nullptr;
    QMenu* Ustawienia1 = nullptr;
    QAction* Port1 = nullptr;
    QMenu* Jzyk1 = nullptr;
    QActionGroup* languageGroup = nullptr;
    QMenu* WWW1 = nullptr;
    QAction* Stronadomowaproduktu1 = nullptr;
    QAction* ZentorInternational1 = nullptr;
    QAction* Omberly1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Otwrz2 = nullptr;
    QAction* Zapisz2 = nullptr;
    QAction* Wyczy2 = nullptr;
    QToolButton* bOpen = nullptr;
    QToolButton* bSave = nullptr;
    QToolButton* bPrint = nullptr;
    QToolButton* bClear = nullptr;
    QToolButton* bSetPort = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QRadioButton* rbASIV = nullptr;
    QRadioButton* rbFST_MEM = nullptr;
    QRadioButton* rbFST_TEST = nullptr;
    QLabel* AdvPicture1 = nullptr;
    QTabWidget* AdvOfficePager1 = nullptr;
    QWidget* AdvOfficePager11 = nullptr;
    QWidget* AdvOfficePager12 = nullptr;
    TextPageView* Memo = nullptr;
    QTableView* Grid = nullptr;
    FstTableModel* gridModel = nullptr;
    LinkStatusBar* linkStatus = nullptr;     // the link's state in the status bar
    LinkReconnect* reconnectWatch = nullptr; // brings a vanished device's link back
    QAction* Poczponownie1 = nullptr;        // "Ustawienia" / "Połącz ponownie", F5
    FindCommand* findCommand = nullptr;      // "Edycja" / "Znajdź" and the find bars
    TableColumns* tableColumns = nullptr;    // widths of the table's columns
    ArchivePage* archivePage = nullptr;      // the page "Archiwum" (formmain_archive.cpp)
    QLabel* statusArchive = nullptr;
    ArchiveHook* archive() { return archive_.get(); }
    QAction* Archiwum1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    // Size, position, maximised state and the text page's font size of the last run.
    void restoreWindowState();
    void rememberWindowState(std::string_view name, std::string_view value);
    void buildMenus();
    void buildToolbar();
    void buildPages();
    void buildArchivePage();
    void applyArchiveTexts();
    enum class ExportFormat { Csv, Xlsx };
    // The page in front as a file: the archive's filtered tests, or else the FST table.
    void exportPageInFront(ExportFormat format);
    void exportArchivePage(ExportFormat format);
    void connectComponents();
    void connectArchive(); // formmain_archive_hook.cpp
    // What AsIVData and AsFSTItem show, without the link's state (a restore shows them too).
    void showChunk(std::string_view chunk, Mode mode);
    void showFstRecord(const TASFSTData& item);
    void activate(TAlcosensor& component);
    void deactivateBoth();
    void showError(const QString& text, bool owned);
    void showException(const std::exception& error);
    void runGuarded(const std::function<void()>& command);
    void updateStatus();
    void connectLinkStatus();
    void Poczponownie1Click();
    FailureReaction reactToLinkFailure(LinkFailure failure, OpenFailureKind openKind);
    void showLinkBox(const QString& text);
    TAlcosensor& modeComponent();
    FstTexts fstTexts() const;
    RegionalFormat regionalFormat() const;
    SheetDateFormats sheetDateFormats() const;
    QString dataFileFilter() const;
    void openUrl(const std::string& address);

    Dispatcher& dispatcher_;
    SettingsStore& settings_;
    ConsoleDialogs& dialogs_;
    MainWindowOptions options_;

    std::string languageName_;
    // The texts of languageName_, read from the language file each time a language is applied.
    LanguageTexts language_;
    std::string dataFileKey_;
    MainWindowTextSlots slots_;
    TextPage page_;
    FstTable table_;
    std::unique_ptr<TAlcosensorIV> asIV_;
    std::unique_ptr<TAlcosensorFST> asFST_;
    TablePrintSettings tablePrintSettings_;
    std::filesystem::path printSettingsPath_;
    QTimer displayTimer_;
    std::unique_ptr<ArchiveHook> archive_;
    QtDialogLanguage qtDialogs_; // Qt's own dialogs in the language chosen

    bool shownOnce_ = false;
    bool inConnection_ = false;
    bool nestedFailure_ = false;
    bool connected_ = false;
    bool errorBoxOpen_ = false;
    std::string lastDevice_;
};

} // namespace vorpanel
