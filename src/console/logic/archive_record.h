#pragma once
// One archived test in full, as the record view shows it: every field with its label,
// then the raw bytes of the capture it came from, as text (Windows-1250).

#include "archive/archive_store.h"
#include "console/logic/archive_texts.h"
#include "console/logic/fst_block.h"

#include <string>
#include <vector>

namespace vorpanel {

// How much of a capture the view shows at most.
inline constexpr std::size_t kRecordRawLimit = 1 << 20;

// Bytes as text: line breaks and tabs stay, other control bytes become "<1B>".
std::string visibleBytes(const std::string& bytes);

// Lines "label: value" of every field the test has, a blank line, the raw heading and
// the capture's bytes (or the text saying there are none).
std::string archiveRecordText(const archive::ArchiveTest& test, const ArchivePageTexts& texts,
                              const FstTexts& fst, const RegionalFormat& format,
                              const std::vector<archive::ArchiveChunk>& chunks);

} // namespace vorpanel
