#include "console/logic/error_message.h"

namespace vorpanel {

std::string errorBoxText(std::string_view error, int code, int codeExt,
                         std::string_view portOpenErrorText,
                         const std::optional<PortOpenFailure>& failure) {
    if (code != kPortOpenErrorCode) {
        return std::string(error);
    }
    std::string text(portOpenErrorText);
    text += " COM";
    text += std::to_string(codeExt);
    if (!failure) {
        return text;
    }
    text += "\n";
    text += portOpenFailureDetails(*failure);
    return text;
}

namespace {

// What the operator can do about a failure of this kind (Windows-1250); empty when nothing.
// Every kind is named: a new one is a compiler warning until it has its words.
std::string_view whatToDo(PortOpenFailure::Kind kind) {
    switch (kind) {
    case PortOpenFailure::Kind::Permission:
        return "U\xBFytkownik musi nale\xBF"
               "e\xE6 do grupy dialout (sudo usermod -aG dialout $USER) "
               "i zalogowa\xE6 si\xEA ponownie.";
    case PortOpenFailure::Kind::Busy:
        return "Port jest zaj\xEAty przez inny program.";
    case PortOpenFailure::Kind::Missing:
        return "Urz\xB9"
               "dzenie nie jest pod\xB3\xB9"
               "czone; wybierz port w Ustawienia / Port.";
    case PortOpenFailure::Kind::None:
    case PortOpenFailure::Kind::Other:
        break;
    }
    return {};
}

} // namespace

std::string portOpenFailureDetails(const PortOpenFailure& failure) {
    std::string text = failure.devicePath;
    if (!failure.reason.empty()) {
        text += ": ";
        text += failure.reason;
    }
    if (const std::string_view hint = whatToDo(failure.kind); !hint.empty()) {
        text += "\n";
        text += hint;
    }
    return text;
}

} // namespace vorpanel
