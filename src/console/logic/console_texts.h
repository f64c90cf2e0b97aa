#pragma once
// Texts of the console in the current language that no window table carries: the hints of a
// failed port open, and the messages of a file, workbook or setting that cannot be written.
// Numbers 400 to 417, 473 to 484 of the language file; "%1" and "%2" stand for what the
// message names.

#include "lang/langfile.h"

#include "console/logic/error_message.h"

#include <exception>
#include <string>
#include <string_view>

namespace vorpanel {

// `text` with "%1" replaced by `first` and "%2" by `second`.
std::string fillTemplate(std::string_view text, std::string_view first,
                         std::string_view second = {});

// The hints; the missing-device hint names the port menu by its captions (texts 3 and 11).
PortOpenHints portOpenHints(const LanguageTexts& texts);

// The message for a failed export or save, from its exception: a file that cannot be written
// (the file and the reason), a table a workbook cannot hold, a setting that cannot be stored,
// print settings that cannot be loaded.
// An exception of another kind keeps its own text. Windows-1250.
std::string errorText(const std::exception& error, const LanguageTexts& texts);

// The device link's own messages (a disconnect, refused time-outs or line settings, a file
// that cannot be opened, a handler's unknown error) in the current language; any other text,
// such as a parser's or a handler's own, as it is. Windows-1250.
std::string linkErrorText(std::string_view error, const LanguageTexts& texts);

} // namespace vorpanel
