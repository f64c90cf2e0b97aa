/*
 * Composes the error box text: errorBoxText handles the port-open code and hands the detail lines
 * to portOpenFailureDetails, which adds a hint chosen by the failure's kind.
 */
#include "console/logic/error_message.h"

namespace vorpanel {

std::string errorBoxText(std::string_view error, int code, int codeExt,
                         std::string_view portOpenErrorText,
                         const std::optional<PortOpenFailure>& failure,
                         const PortOpenHints& hints) {
    if (code != kPortOpenErrorCode) {
        return std::string(error);
    }
    std::string text(portOpenErrorText);
    // codeExt is appended as it comes, so code 100 with codeExt 3 reads "<text> COM3".
    text += " COM";
    text += std::to_string(codeExt);
    if (!failure) {
        return text;
    }
    text += "\n";
    text += portOpenFailureDetails(*failure, hints);
    return text;
}

std::string portOpenFailureDetails(const PortOpenFailure& failure, const PortOpenHints& hints) {
    std::string text = failure.devicePath;
    // Without a reason the path stands alone, with no ": ".
    if (!failure.reason.empty()) {
        text += ": ";
        text += failure.reason;
    }
    const std::string* hint = nullptr;
    switch (failure.kind) {
    case PortOpenFailure::Kind::Permission:
        hint = &hints.permission;
        break;
    case PortOpenFailure::Kind::Busy:
        hint = &hints.busy;
        break;
    case PortOpenFailure::Kind::Missing:
        hint = &hints.missing;
        break;
    // None and Other have no hint, so only the path and reason are shown.
    case PortOpenFailure::Kind::None:
    case PortOpenFailure::Kind::Other:
        break;
    }
    if (hint != nullptr && !hint->empty()) {
        text += "\n";
        text += *hint;
    }
    return text;
}

} // namespace vorpanel
