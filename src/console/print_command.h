#pragma once
// The print command of the main window: the print dialog (printer and copies), then the
// table with its print settings when the table page is in front, else the text page in
// columns. One call from the window's handler.

#include "console/logic/table_print_settings.h"
#include "console/logic/table_rows.h"
#include "lang/langfile.h"

#include <QFont>

#include <string>
#include <vector>

class QWidget;

namespace vorpanel {

class ConsoleDialogs;

struct PrintCommandInput {
    bool tablePageInFront = false;
    std::vector<std::string> textLines; // the text page's lines, Windows-1250
    QFont textFont;                     // the text page's font
    TableRows tableRows;                // header row first
    TablePrintSettings tableSettings;
};

// Shows the print dialog through `dialogs` (a QPrintDialog run with dialogs.exec); on
// cancel nothing is printed. A printer that cannot start the document gives an error
// box in the language of `texts`. Returns true when something was printed.
bool runPrintCommand(QWidget* owner, ConsoleDialogs& dialogs, const LanguageTexts& texts,
                     const PrintCommandInput& input);

} // namespace vorpanel
