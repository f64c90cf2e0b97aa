#pragma once
// "Edycja" / "Znajdź" (Ctrl+F): opens the find bar under the page in front, the text page
// or "Tabela FST". Each page has a bar of its own, which keeps its text while the other
// page is in front. The text page itself still takes no keys: the shortcut is the window's.

#include "console/logic/find_texts.h"

#include <QObject>

class QAction;
class QMenu;
class QTabWidget;
class QTableView;

namespace vorpanel {

class FindBar;
class FstTable;
class FstTableModel;
class TableFinder;
class TextPage;
class TextPageFinder;
class TextPageView;

// The window's parts the command works on.
struct FindPlaces {
    QMenu* editMenu = nullptr;
    QTabWidget* pager = nullptr;
    QWidget* textTab = nullptr; // holds `memo` in a vertical layout; the bar goes below it
    TextPageView* memo = nullptr;
    TextPage* page = nullptr;
    QWidget* tableTab = nullptr; // holds `grid` in a vertical layout
    QTableView* grid = nullptr;
    FstTableModel* model = nullptr;
    FstTable* table = nullptr;
};

class FindCommand : public QObject {
    Q_OBJECT
public:
    FindCommand(const FindPlaces& places, QObject* parent);

    // Opens the bar of the page in front.
    void open();
    void applyTexts(const FindBarTexts& texts);

    QAction* action = nullptr; // "Znajdź" in the menu "Edycja"
    FindBar* textBar = nullptr;
    FindBar* tableBar = nullptr;
    TextPageFinder* textFinder = nullptr;
    TableFinder* tableFinder = nullptr;

private:
    FindPlaces places_;
};

} // namespace vorpanel
