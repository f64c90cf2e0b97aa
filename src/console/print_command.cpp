#include "console/print_command.h"

#include "console/print_table.h"
#include "console/print_text_page.h"
#include "platform/qt/qstring_cp1250.h"
#include "tools/console_dialogs.h"

#include <QDialog>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

namespace vorpanel {

bool runPrintCommand(QWidget* owner, ConsoleDialogs& dialogs, const std::string& errorCaption,
                     const PrintCommandInput& input) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, owner);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (dialogs.exec(dialog) != QDialog::Accepted)
        return false;

    // Copies are laid out here, each from a new page, so the driver must not repeat them.
    const int copies = std::max(1, printer.copyCount());
    printer.setCopyCount(1);

    const bool nothingToPrint = !input.tablePageInFront && input.textLines.empty();
    const bool printed = input.tablePageInFront
                             ? printTable(printer, input.tableRows, input.tableSettings, copies)
                             : printTextPage(printer, input.textLines, input.textFont, copies);
    if (!printed) {
        dialogs.errorBox(owner, fromCp1250(errorCaption),
                         QString::fromUtf8("Nie można rozpocząć wydruku na drukarce \"%1\".")
                             .arg(printer.printerName().isEmpty() ? printer.outputFileName()
                                                                  : printer.printerName()));
        return false;
    }
    return !nothingToPrint;
}

} // namespace vorpanel
