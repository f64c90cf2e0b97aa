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

std::string portOpenFailureDetails(const PortOpenFailure& failure) {
    std::string text = failure.devicePath;
    if (!failure.reason.empty()) {
        text += ": ";
        text += failure.reason;
    }
    switch (failure.kind) {
    case PortOpenFailure::Kind::Permission:
        text += "\nU\xBFytkownik musi nale\xBF"
                "e\xE6 do grupy dialout (sudo usermod -aG dialout $USER) "
                "i zalogowa\xE6 si\xEA ponownie.";
        break;
    case PortOpenFailure::Kind::Busy:
        text += "\nPort jest zaj\xEAty przez inny program.";
        break;
    case PortOpenFailure::Kind::Missing:
        text += "\nUrz\xB9"
                "dzenie nie jest pod\xB3\xB9"
                "czone; wybierz port w Ustawienia / Port.";
        break;
    case PortOpenFailure::Kind::Other:
        break;
    }
    return text;
}

} // namespace vorpanel
