#pragma once
// The tools menu command "FST - zmiana daty i czasu" of the main window: one call does it
// all. The FST link is stopped while the clock dialog has the port and is started again
// afterwards in every case.

#include "console/logic/error_message.h"
#include "platform/dispatcher.h"
#include "platform/port_resolver.h"
#include "platform/serial_port.h"
#include "tools/console_dialogs.h"
#include "tools/core/set_clock_command.h"
#include "tools/core/set_date_thread.h"
#include "tools/tf_set_date.h"

#include <chrono>
#include <functional>
#include <string>

class QWidget;

namespace vorpanel {

// The main window's FST link as the command uses it.
struct FstLinkControl {
    std::function<bool()> getActive;
    std::function<void(bool)> setActive;
    std::function<int()> portNumber; // PortSzeregowy
};

struct FstClockCommandServices {
    Dispatcher* dispatcher = nullptr;     // hand-offs to the UI thread
    PortResolver resolver;                // COM<n> to its device, as the link resolves it
    SerialOpener open = openSerialDevice; // the serial layer's open step
    LocalClock clock = systemLocalNow;
    // Its boxes, and the modal showing of the clock dialog.
    ConsoleDialogs* dialogs = &standardConsoleDialogs();
    SetDateTimings timings;
    TfSetDate::TextApplier applyTexts; // the date dialog's language texts
    // What the operator can do about a port that cannot be opened, in the current language.
    PortOpenHints hints;
    // Longest wait for the stopped link to let go of the port before the dialog opens.
    std::chrono::milliseconds linkStopBound{5000};
};

// `fstInactiveMessage`: the window's `FstInactiveMessage` slot (Windows-1250).
void runFstClockCommand(QWidget* owner, const FstLinkControl& link,
                        const std::string& fstInactiveMessage,
                        const FstClockCommandServices& services);

} // namespace vorpanel
