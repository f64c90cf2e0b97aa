/*
 * Turns language texts and exceptions into the console's messages in Windows-1250. fillTemplate
 * puts names into a text's "%1" and "%2". errorText recognises the export and settings exceptions
 * by type and builds each message from a numbered text, the file name and a reason from reasonOf.
 * linkErrorText matches the device link's fixed messages and puts their variable part into the
 * language's text. Text that cannot be converted to Windows-1250 is used as it came.
 */
#include "console/logic/console_texts.h"

#include "console/logic/settings.h"
#include "console/logic/table_print_settings.h"
#include "console/logic/xlsx_export.h"
#include "devicelink/alcosensor_texts.h"
#include "platform/atomic_file.h"
#include "platform/cp1250.h"

#include <cerrno>

namespace vorpanel {

std::string fillTemplate(std::string_view text, std::string_view first, std::string_view second) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // One pass: inserted text is not scanned again, and "%3" or a final lone "%" is copied as
        // is; "%1 (%2)" with "a.csv" and "full" gives "a.csv (full)".
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2')) {
            out += text[i + 1] == '1' ? first : second;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

PortOpenHints portOpenHints(const LanguageTexts& texts) {
    PortOpenHints hints;
    hints.permission = texts.text(400);
    hints.busy = texts.text(401);
    // Only "%1" is filled here, with the captions of texts 3 and 11 joined by " / ".
    hints.missing = fillTemplate(texts.text(402), texts.text(3) + " / " + texts.text(11));
    return hints;
}

namespace {

std::string reasonOf(std::error_code code, FileAccess access, const LanguageTexts& texts) {
    switch (code.value()) {
    case ENOENT:
        // A file being read is missing itself; one being written misses its folder.
        return texts.text(access == FileAccess::Read ? 478 : 407);
    case ENOTDIR:
        return texts.text(407);
    case EISDIR:
        return texts.text(479);
    case EACCES:
    case EPERM:
        return texts.text(408);
    case ENOSPC:
    case EDQUOT:
        return texts.text(409);
    case EROFS:
        return texts.text(410);
    default:
        // The system's own words for the rarer failures.
        return utf8ToCp1250(code.message()).value_or(code.message());
    }
}

} // namespace

std::string errorText(const std::exception& error, const LanguageTexts& texts) {
    // The checks run in this order and the first type that matches gives the message;
    // SettingsError's Other kind leaves its switch and ends at what().
    if (const auto* file = dynamic_cast<const FileError*>(&error)) {
        const std::string name =
            utf8ToCp1250(file->path().string()).value_or(file->path().string());
        // Read and write failures use different texts; in both "%1" is the file and "%2" the
        // reason.
        return fillTemplate(texts.text(file->access() == FileAccess::Read ? 474 : 406), name,
                            reasonOf(file->code(), file->access(), texts));
    }
    if (const auto* print = dynamic_cast<const PrintSettingsError*>(&error)) {
        const std::string name =
            utf8ToCp1250(print->file().string()).value_or(print->file().string());
        switch (print->kind()) {
        case PrintSettingsError::Kind::Unreadable:
            return fillTemplate(texts.text(474), name,
                                reasonOf(print->code(), FileAccess::Read, texts));
        case PrintSettingsError::Kind::NoSection:
            return fillTemplate(texts.text(475), name, kPrintSettingsSection);
        case PrintSettingsError::Kind::BadValue:
            // Here the key fills "%1" and the file "%2", the other way round from the other print
            // errors.
            return fillTemplate(texts.text(476), print->key(), name);
        }
    }
    if (const auto* book = dynamic_cast<const WorkbookError*>(&error)) {
        switch (book->reason()) {
        case WorkbookError::Reason::TooManyRows:
            return texts.text(411);
        case WorkbookError::Reason::TooManyColumns:
            return texts.text(412);
        case WorkbookError::Reason::CellTooLong:
            return fillTemplate(texts.text(413), book->detail());
        case WorkbookError::Reason::Library:
            return fillTemplate(texts.text(414), book->detail());
        }
    }
    if (const auto* setting = dynamic_cast<const SettingsError*>(&error)) {
        switch (setting->kind()) {
        case SettingsError::Kind::NotText:
            return fillTemplate(texts.text(415), setting->name());
        case SettingsError::Kind::CannotStore:
            return fillTemplate(texts.text(416), setting->name());
        case SettingsError::Kind::CannotRemove:
            return fillTemplate(texts.text(417), setting->name());
        case SettingsError::Kind::Other:
            break;
        }
    }
    // what() is taken as UTF-8 and converted; when it cannot be, its bytes are shown unchanged.
    return utf8ToCp1250(error.what()).value_or(error.what());
}

std::string linkErrorText(std::string_view error, const LanguageTexts& texts) {
    // A language file without the text keeps the link's own words rather than none.
    const auto inLanguage = [&](int number, std::string_view named) {
        const std::string text = texts.text(number);
        return text.empty() ? std::string(error) : fillTemplate(text, named);
    };
    const std::string_view disconnected = kTextDisconnected;
    // A disconnect message is the fixed prefix, then a variable part, then "!"; only the part
    // between them fills "%1".
    if (error.substr(0, disconnected.size()) == disconnected && error.ends_with('!')) {
        return inLanguage(
            480, error.substr(disconnected.size(), error.size() - disconnected.size() - 1));
    }
    const std::string_view file = kTextFileOpenFailed;
    if (error.substr(0, file.size()) == file) {
        // The file-open message keeps everything after its prefix as "%1".
        return inLanguage(484, error.substr(file.size()));
    }
    // These three must equal the fixed texts exactly; they name nothing, so their language text
    // gets an empty "%1".
    if (error == kTextTimeoutsRejected) {
        return inLanguage(481, {});
    }
    if (error == kTextLineStateRejected) {
        return inLanguage(482, {});
    }
    if (error == kTextUnknownHandlerError) {
        return inLanguage(483, {});
    }
    // Anything unmatched, such as a parser's message, stays untranslated.
    return std::string(error);
}

} // namespace vorpanel
