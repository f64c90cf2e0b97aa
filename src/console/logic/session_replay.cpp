#include "console/logic/session_replay.h"

#include <memory>

namespace vorpanel {

namespace {

// What the FST sends while it waits for the host; a chunk of exactly this starts a download.
constexpr std::string_view kFstAnnouncement = "Running\n";

// The FST memory link of one capture.
class FstReplay {
public:
    explicit FstReplay(const std::function<void(const TASFSTData&)>& onRecord)
        : onRecord_(onRecord) {
        state_->Grammar = kGrammarFst;
        failed_ = !ParserInitialise(*state_);
    }
    ~FstReplay() { ParserRelease(*state_); }
    FstReplay(const FstReplay&) = delete;
    FstReplay& operator=(const FstReplay&) = delete;

    void chunk(std::string_view bytes) {
        if (failed_) {
            return;
        }
        if (!ready_) {
            ready_ = bytes == kFstAnnouncement;
            return;
        }
        // The reader hands the parser at most one read at a time.
        const auto n = static_cast<uint16_t>(std::min<std::size_t>(bytes.size(), 0xFFFF));
        for (;;) {
            if (!ParserStep(*state_, bytes.data(), n)) {
                failed_ = true;
                return;
            }
            switch (state_->ErrorCode) {
            case kParserNeedInput:
                return;
            case kParserRecord:
                if (onRecord_) {
                    onRecord_(state_->Data.Fst);
                }
                break;
            case kParserEndOfTransfer:
                // The rest of the read goes nowhere; the parser starts on the next read.
                state_->InputPosition = 0;
                ready_ = false;
                return;
            default:
                break;
            }
        }
    }

private:
    const std::function<void(const TASFSTData&)>& onRecord_;
    std::unique_ptr<Tparser_ParserData> state_ = std::make_unique<Tparser_ParserData>();
    bool ready_ = false;
    bool failed_ = false;
};

} // namespace

std::optional<archive::ArchiveSession>
sessionToRestore(const std::vector<archive::ArchiveSession>& newestFirst,
                 const std::string& current, const std::string& offered) {
    for (const archive::ArchiveSession& s : newestFirst) {
        if (s.id == current) {
            continue;
        }
        if (s.ended() || s.id == offered) {
            return std::nullopt;
        }
        return s;
    }
    return std::nullopt;
}

std::optional<Mode> modeOfChunk(const std::string& name) {
    for (const Mode mode : {Mode::Asiv, Mode::FstMemory, Mode::FstTest}) {
        if (name == modeLayoutName(mode)) {
            return mode;
        }
    }
    return std::nullopt;
}

void replaySession(const std::vector<archive::ArchiveChunk>& chunks,
                   const ReplayHandlers& handlers) {
    std::unique_ptr<FstReplay> fst;
    std::string capture;
    for (const archive::ArchiveChunk& c : chunks) {
        if (c.capture != capture) {
            capture = c.capture;
            fst.reset(); // a new activation of a link: a new reader
        }
        const std::optional<Mode> mode = modeOfChunk(c.mode);
        if (!mode) {
            continue;
        }
        if (*mode == Mode::FstMemory) {
            if (!fst) {
                fst = std::make_unique<FstReplay>(handlers.fstRecord);
            }
            fst->chunk(c.bytes);
        } else if (handlers.text) {
            handlers.text(c.bytes, *mode);
        }
    }
}

} // namespace vorpanel
