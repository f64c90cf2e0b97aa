#pragma once
// TfMain: the console's main window. It owns the two instrument components, the text page
// `Memo` and the FST table `Grid`, connects by itself to the stored port in the stored mode
// and shows what the instrument sends. The logic lives in console/logic; this class wires
// it to the widgets.

#include "console/logic/connection_plan.h"
#include "console/logic/fst_block.h"
#include "console/logic/fst_table.h"
#include "console/logic/table_print_settings.h"
#include "console/logic/text_page.h"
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

class ConsoleDialogs;
class Dispatcher;
class FindCommand;
class FstTableModel;
class SettingsStore;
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

    // Settings store.
    std::string ReadSetting(std::string_view name) const;
    void WriteSetting(std::string_view name, std::string_view value);

    // The connection routine: stops both components, reads port and mode, selects the
    // mode's button and activates the mode's component.
    void FormShow();
    // The mode switch (any of the three radio buttons).
    void rbASIVClick();

    // Commands.
    void Port1Click();
    void ComboBox1Change();
    void Wyczy1Click();
    void Zamknij1Click();
    void AdvPicture1Click();
    void Stronadomowaproduktu1Click();
    void Omberly1Click();
    void bSaveClick();
    void bOpenClick();
    void Zapisz3Click();
    void Otworz1Click();
    void bPrintClick();
    void ZapiszdoXLS1Click();
    void EksportujdoCSV1Click();
    void Ustawieniawydrukutabeli1Click();
    void FSTzmianadatyiczasu1Click();

    // Languages.
    void BuildLanguageMenu();
    void LanguageItemClick(QAction* item);
    void ApplyLanguageTexts();
    // Sets one target of the window's text table (lang/texttables.h) to Windows-1250 text: a
    // text slot, a column header of the FST table or a widget; false when it names none.
    bool setLanguageText(std::string_view target, const std::string& text);

    // Component events.
    void AsIVData(TAlcosensor* Sender, const char* buffer);
    void AsIVError(TAlcosensor* Sender, const std::string& Error, int ErrorCode, int ErrorCodeExt);
    void AsFSTItem(TAlcosensor* Sender, TASFSTData* Item);
    void AsFSTError(TAlcosensor* Sender, const std::string& Error, int ErrorCode, int ErrorCodeExt);

    // Brings the widgets up to date with the text page and the table now (the display
    // timer does it every 50 ms).
    void refreshDisplay();

    // State, for the window's own parts and for tests.
    const std::string& LanguageName() const { return languageName_; }
    const MainWindowTextSlots& TextSlots() const { return slots_; }
    const std::string& DataFileKey() const { return dataFileKey_; }
    const TablePrintSettings& tablePrintSettings() const { return tablePrintSettings_; }
    std::filesystem::path languageFile() const;
    TextPage& textPage() { return page_; }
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
    QLabel* statusLink = nullptr;
    QLabel* statusProgress = nullptr;
    FindCommand* findCommand = nullptr; // "Edycja" / "Znajdź" and the find bars

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void buildMenus();
    void buildToolbar();
    void buildPages();
    void connectComponents();
    void activate(TAlcosensor& component);
    void deactivateBoth();
    void showError(const QString& text, bool owned);
    void showException(const std::exception& error);
    void runGuarded(const std::function<void()>& command);
    void updateStatus();
    FstTexts fstTexts() const;
    std::vector<std::string> textPageLines() const;
    RegionalFormat regionalFormat() const;
    SheetDateFormats sheetDateFormats() const;
    QString dataFileFilter() const;
    void openUrl(const std::string& address);

    Dispatcher& dispatcher_;
    SettingsStore& settings_;
    ConsoleDialogs& dialogs_;
    MainWindowOptions options_;

    std::string languageName_;
    std::string dataFileKey_;
    MainWindowTextSlots slots_;
    TextPage page_;
    FstTable table_;
    std::unique_ptr<TAlcosensorIV> asIV_;
    std::unique_ptr<TAlcosensorFST> asFST_;
    TablePrintSettings tablePrintSettings_;
    std::filesystem::path printSettingsPath_;
    QTimer displayTimer_;

    bool shownOnce_ = false;
    bool inConnection_ = false;
    bool nestedFailure_ = false;
    bool connected_ = false;
    bool errorBoxOpen_ = false;
    std::string lastDevice_;
    int recordsReceived_ = 0;
    int testsTotal_ = 0;
};

} // namespace vorpanel
