#pragma once
// Texts of the console in the current language that no window table carries: the hints of a
// failed port open, and the messages of a file, workbook or setting that cannot be written.
// Numbers 400 to 417 and 473 to 476 of the language file; "%1" and "%2" stand for what the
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

} // namespace vorpanel
