/*
 * Runs the print dialog, with printing to a file allowed, then passes the chosen printer and the
 * copy count to the table printer or to the text-page printer, and turns their result into the
 * return value. Both printers lay out the copies themselves, so the copy count is read from the
 * dialog and then reset on the printer.
 */
#include "console/print_command.h"

#include "console/logic/console_texts.h"

#include "console/print_table.h"
#include "console/print_text_page.h"
#include "platform/qt/qstring_cp1250.h"
#include "tools/console_dialogs.h"

#include <QDialog>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

namespace vorpanel {

bool runPrintCommand(QWidget* owner, ConsoleDialogs& dialogs, const LanguageTexts& texts,
                     const PrintCommandInput& input) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, owner);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (dialogs.exec(dialog) != QDialog::Accepted)
        return false;

    // Copies are laid out here, each from a new page, so the driver must not repeat them.
    const int copies = std::max(1, printer.copyCount());
    printer.setCopyCount(1);

    // Computed before printing: an empty text page makes printTextPage return true without
    // starting the printer, so no error box appears, yet the command still returns false.
    const bool nothingToPrint = !input.tablePageInFront && input.textLines.empty();
    const bool printed = input.tablePageInFront
                             ? printTable(printer, input.tableRows, input.tableSettings, copies)
                             : printTextPage(printer, input.textLines, input.textFont, copies);
    if (!printed) {
        // When printing to a file the printer name is empty, so the output file's name goes into
        // the message.
        const QString name =
            printer.printerName().isEmpty() ? printer.outputFileName() : printer.printerName();
        dialogs.errorBox(owner, fromCp1250(texts.text(23)),
                         fromCp1250(fillTemplate(texts.text(473), toCp1250Lossy(name))));
        return false;
    }
    return !nothingToPrint;
}

} // namespace vorpanel
