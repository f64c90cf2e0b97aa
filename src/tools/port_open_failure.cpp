#include "tools/port_open_failure.h"

#include "platform/qt/qstring_cp1250.h"

#include <QString>

namespace vorpanel {

std::optional<PortOpenFailure> portOpenFailureOf(const SerialOpenError& error) {
    if (!error.failed()) {
        return std::nullopt;
    }
    // The system's text comes in the locale's encoding.
    return PortOpenFailure{
        error.path, toCp1250Lossy(QString::fromLocal8Bit(error.description.c_str())), error.kind};
}

std::string portOpenFailureText(const SerialOpenError& error, const PortOpenHints& hints) {
    // An open step that failed without saying why still names the device.
    return portOpenFailureDetails(portOpenFailureOf(error).value_or(PortOpenFailure{
                                      error.path, {}, PortOpenFailure::Kind::Other}),
                                  hints);
}

} // namespace vorpanel
