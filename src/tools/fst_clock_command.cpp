#include "tools/fst_clock_command.h"

#include "platform/qt/qstring_cp1250.h"
#include "tools/core/serial_clock_line.h"
#include "tools/port_open_failure.h"

#include <QString>

#include <stdexcept>

namespace vorpanel {

namespace {

// Waits, serving the link's hand-offs, until its reader has ended (or the bound passed).
void waitUntilStopped(const FstLinkControl& link, Dispatcher& dispatcher,
                      std::chrono::milliseconds bound) {
    dispatcher.serveUntil([&] { return !link.getActive(); }, bound);
}

void restart(const FstLinkControl& link, Dispatcher& dispatcher, std::chrono::milliseconds bound) {
    // A link told to stop reports active until its reader has ended, and starting it
    // meanwhile does nothing: wait for the end first, or it would stay stopped.
    waitUntilStopped(link, dispatcher, bound);
    link.setActive(true);
}

} // namespace

void runFstClockCommand(QWidget* owner, const FstLinkControl& link,
                        const std::string& fstInactiveMessage,
                        const FstClockCommandServices& services) {
    if (services.dispatcher == nullptr) {
        throw std::invalid_argument("runFstClockCommand needs a dispatcher");
    }
    if (!link.getActive()) {
        services.dialogs->errorBox(owner, QString(), fromCp1250(fstInactiveMessage));
        return;
    }
    Dispatcher& dispatcher = *services.dispatcher;
    link.setActive(false);
    try {
        waitUntilStopped(link, dispatcher, services.linkStopBound);
        const PortResolver resolver = services.resolver;
        SetDateServices dialogServices;
        dialogServices.dispatcher = services.dispatcher;
        dialogServices.opener = serialClockLineOpener(
            [resolver](int portNumber) {
                return resolvePortDevice(static_cast<std::uint32_t>(portNumber), resolver);
            },
            services.open,
            [hints = services.hints](const SerialOpenError& error) {
                return portOpenFailureText(error, hints);
            });
        dialogServices.clock = services.clock;
        dialogServices.dialogs = services.dialogs;
        dialogServices.timings = services.timings;
        TfSetDate dialog(owner, link.portNumber(), dialogServices, services.applyTexts);
        services.dialogs->exec(dialog);
    } catch (...) {
        restart(link, dispatcher, services.linkStopBound);
        throw;
    }
    restart(link, dispatcher, services.linkStopBound);
}

} // namespace vorpanel
