#pragma once
// Getting a console run back after it ended abnormally (killed, crashed, power lost): which
// run to offer, and its raw chunks played back as the links handed them to the window.
//
//   if (auto s = sessionToRestore(store->sessions(host), current, offeredSetting))
//       replaySession(store->sessionChunks(s->id), {.text = ..., .fstRecord = ...});

#include "archive/archive_store.h"
#include "console/logic/connection_plan.h"
#include "devicelink/parser.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorpanel {

// The setting that holds the id of the last run offered, so each is offered once.
inline constexpr const char* kSettingRestoreOffered = "Archive/RestoreOffered";

// The run before this one (sessions newest first, `current` being this run): offered
// when it did not end normally and was not offered before. Only the run right before
// counts: one that ended normally after a crash means the crash was already behind.
std::optional<archive::ArchiveSession>
sessionToRestore(const std::vector<archive::ArchiveSession>& newestFirst,
                 const std::string& current, const std::string& offered);

// The mode a chunk was read in, by its stored name; nullopt for one this program does not
// know (an import).
std::optional<Mode> modeOfChunk(const std::string& name);

struct ReplayHandlers {
    // A chunk of the IV's link as read, in "ASIV" or "FST - Test".
    std::function<void(std::string_view bytes, Mode mode)> text;
    // A record of an FST memory download, as the FST's link parses it.
    std::function<void(const TASFSTData& record)> fstRecord;
};

// Plays the chunks (in the order read) back to the handlers: IV chunks as they are, FST
// memory chunks through an FST parser as the FST's reader feeds its own: from the
// instrument's announcement on, a new parser for each capture, the rest of a chunk
// dropped at the end of a download (the next one waits for the next announcement), and
// nothing more of a capture after a chunk the grammar refuses (the link ended there).
void replaySession(const std::vector<archive::ArchiveChunk>& chunks,
                   const ReplayHandlers& handlers);

} // namespace vorpanel
