/*
 * Wires the find command into the window. A menu action bound to the standard Find key opens the
 * bar of whichever page is in front. The text page and the table page each get their own bar and
 * finder. applyTexts sets the action's caption and passes the same texts to both bars.
 */
#include "console/find_command.h"

#include "console/find_bar.h"
#include "console/table_finder.h"
#include "console/text_page_finder.h"
#include "platform/qt/qstring_cp1250.h"

#include <QAction>
#include <QBoxLayout>
#include <QMenu>
#include <QTabWidget>

namespace vorpanel {

namespace {

FindBar* barUnder(QWidget* tab) {
    auto* bar = new FindBar(tab);
    // The bar is parented to the tab either way, but it joins the tab's layout below the content
    // only when that layout is a box layout.
    if (auto* layout = qobject_cast<QBoxLayout*>(tab->layout())) {
        layout->addWidget(bar);
    }
    return bar;
}

} // namespace

FindCommand::FindCommand(const FindPlaces& places, QObject* parent)
    : QObject(parent), places_(places) {
    action = places_.editMenu->addAction(QString());
    action->setObjectName(QStringLiteral("Znajdz1"));
    action->setShortcut(QKeySequence::Find);
    connect(action, &QAction::triggered, this, &FindCommand::open);

    textBar = barUnder(places_.textTab);
    textBar->setObjectName(QStringLiteral("TextFindBar"));
    // The finders belong to the command, and each one is bound to its own bar and to its page's
    // view and data.
    textFinder = new TextPageFinder(*textBar, *places_.memo, *places_.page, this);
    tableBar = barUnder(places_.tableTab);
    tableBar->setObjectName(QStringLiteral("TableFindBar"));
    tableFinder = new TableFinder(*tableBar, *places_.grid, *places_.model, *places_.table, this);
}

void FindCommand::open() {
    // Only the table tab selects the table bar; any other tab in front opens the text page's bar.
    if (places_.pager->currentWidget() == places_.tableTab) {
        tableBar->open();
    } else {
        textBar->open();
    }
}

void FindCommand::applyTexts(const FindBarTexts& texts) {
    action->setText(fromCp1250(texts.menuCaption));
    textBar->applyTexts(texts);
    tableBar->applyTexts(texts);
}

} // namespace vorpanel
