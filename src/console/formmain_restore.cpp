// Getting the last run back after a crash: the archive keeps every chunk of every run, and
// a run without an end was killed, crashed or lost its power. Its text page and table are
// made again from those chunks through the window's own handlers, as they arrived; the
// records are already in the archive, so nothing here goes to the archive hook.

#include "archive/archive_store.h"
#include "console/archive_hook.h"
#include "console/archive_page.h"
#include "console/formmain.h"
#include "console/logic/archive_location.h"
#include "console/logic/archive_rows.h"
#include "console/logic/archive_texts.h"
#include "console/logic/session_replay.h"
#include "platform/qt/qstring_cp1250.h"
#include "tools/console_dialogs.h"

#include <cstdio>

namespace vorpanel {

namespace {

// "hh:mm" in local time of an archive time (UTC ISO 8601).
std::string localHourMinute(const std::string& utcIso) {
    const auto local = localCivilTime(utcIso);
    if (!local) {
        return utcIso;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", local->hour, local->minute);
    return text;
}

} // namespace

void TfMain::offerRestore() {
    if (!archive_ || !archive_->enabled()) {
        return;
    }
    std::optional<archive::ArchiveSession> session;
    std::vector<archive::ArchiveChunk> chunks;
    try {
        auto store = archive::openArchiveStore(
            SessionPasswords::instance().withPassword(archive_->location()));
        session = sessionToRestore(store->sessions(archive_->host()), archive_->sessionId(),
                                   ReadSetting(kSettingRestoreOffered));
        if (session) {
            chunks = store->sessionChunks(session->id);
        }
    } catch (const std::exception&) {
        // An archive that cannot be read now is told by the archive hook, once, in the
        // status bar and a box; there is nothing to offer from it.
        return;
    }
    if (!session || chunks.empty()) {
        return;
    }
    // Offered once, whatever the answer, even when this run does not end normally either.
    WriteSetting(kSettingRestoreOffered, session->id);
    const ArchivePageTexts& texts = archivePage->texts();
    const bool yes = dialogs_.questionBox(
        this, fromCp1250(texts.restoreCaption),
        fromCp1250(withValue(texts.restoreQuestion, localHourMinute(chunks.back().receivedAt))),
        fromCp1250(texts.yes), fromCp1250(texts.no));
    if (!yes) {
        return;
    }
    ReplayHandlers handlers;
    handlers.text = [this](std::string_view bytes, Mode mode) { showChunk(bytes, mode); };
    handlers.fstRecord = [this](const TASFSTData& record) { showFstRecord(record); };
    replaySession(chunks, handlers);
    refreshDisplay();
}

} // namespace vorpanel
