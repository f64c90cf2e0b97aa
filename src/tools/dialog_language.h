#pragma once
// The language texts of the two dialogs, read anew from the language file at each showing.

#include "tools/tf_set_date.h"
#include "tools/tf_set_port.h"

#include <filesystem>
#include <string>

namespace vorpanel {

TfSetPort::TextApplier portDialogLanguage(std::filesystem::path languageFile,
                                          std::string languageName);
TfSetDate::TextApplier dateDialogLanguage(std::filesystem::path languageFile,
                                          std::string languageName);

} // namespace vorpanel
