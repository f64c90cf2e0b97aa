#pragma once
// The words of the FST table in one language, taken the way the main window takes them:
// its text table applied from a language section, keeping the seven column headers and
// the test-type and test-status words of its text slots.

#include "console/logic/fst_block.h"
#include "lang/langfile.h"
#include "lang/texttables.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vorpanel {

// The column named by a target "Grid.Columns[<i>].Header" (i from 0 to 6), or nothing.
std::optional<std::size_t> fstHeaderColumn(std::string_view target);

// The table's words from the window's current column headers and text slots.
FstTexts fstTextsOf(const std::array<std::string, kFstColumnCount>& headers,
                    const MainWindowTextSlots& slots);

// The main window's text table applied from `texts`: what the FST table then shows.
// Numbers the section lacks give empty texts, as they do in the window.
FstTexts fstLanguageTexts(const LanguageTexts& texts);

} // namespace vorpanel
