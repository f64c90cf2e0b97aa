#include "tools/port_open_failure.h"

#include "platform/qt/qstring_cp1250.h"

#include <QString>

namespace vorpanel {

std::optional<PortOpenFailure> portOpenFailureOf(const SerialOpenError& error) {
    PortOpenFailure failure;
    switch (error.kind) {
    case OpenFailureKind::None:
        return std::nullopt;
    case OpenFailureKind::Permission:
        failure.kind = PortOpenFailure::Kind::Permission;
        break;
    case OpenFailureKind::Busy:
        failure.kind = PortOpenFailure::Kind::Busy;
        break;
    case OpenFailureKind::Missing:
        failure.kind = PortOpenFailure::Kind::Missing;
        break;
    case OpenFailureKind::Other:
        failure.kind = PortOpenFailure::Kind::Other;
        break;
    }
    failure.devicePath = error.path;
    // The system's text comes in the locale's encoding.
    failure.reason = toCp1250Lossy(QString::fromLocal8Bit(error.description.c_str()));
    return failure;
}

std::string portOpenFailureText(const SerialOpenError& error) {
    // An open step that failed without saying why still names the device.
    return portOpenFailureDetails(portOpenFailureOf(error).value_or(
        PortOpenFailure{error.path, {}, PortOpenFailure::Kind::Other}));
}

} // namespace vorpanel
