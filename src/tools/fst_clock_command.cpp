#include "tools/fst_clock_command.h"

#include "console/logic/error_message.h"
#include "platform/qt/qstring_cp1250.h"
#include "tools/core/serial_clock_line.h"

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

// The device, the system's reason and what the operator can do, in the words the console
// uses for the same failure of its own link.
std::string describeOpenFailure(const SerialOpenError& error) {
    PortOpenFailure failure;
    failure.devicePath = error.path;
    failure.reason = toCp1250Lossy(QString::fromLocal8Bit(error.description.c_str()));
    switch (error.kind) {
    case OpenFailureKind::Permission:
        failure.kind = PortOpenFailure::Kind::Permission;
        break;
    case OpenFailureKind::Busy:
        failure.kind = PortOpenFailure::Kind::Busy;
        break;
    case OpenFailureKind::Missing:
        failure.kind = PortOpenFailure::Kind::Missing;
        break;
    case OpenFailureKind::None:
    case OpenFailureKind::Other:
        failure.kind = PortOpenFailure::Kind::Other;
        break;
    }
    const std::string text = errorBoxText("", kPortOpenErrorCode, 0, "", failure);
    const auto lines = text.find('\n');
    return lines == std::string::npos ? std::string() : text.substr(lines + 1);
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
            services.open, describeOpenFailure);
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
