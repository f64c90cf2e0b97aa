/*
 * Runs one device reader on a detached thread, from opening its port or input file to telling the
 * component that it has ended. Resume counts the reader into a process-wide tally and starts Run.
 * Run calls Execute, sends the termination notice, deletes the object when FreeOnTerminate is set,
 * and only then counts the reader out. Execute opens the device, and Region sets up the line, runs
 * the optional FST handshake, and then drives either the parser loop or a raw read loop. Chunks
 * that have been read collect in chunks_ until HandOff delivers them, plus one event, on the
 * dispatcher thread. AlcosensorLink's lock makes sure nothing is delivered once the owner is gone.
 * Terminate sets an atomic flag that every loop polls, and it wakes any Pause.
 */
#include "devicelink/alcosensor_thread.h"

#include "devicelink/alcosensor.h"
#include "devicelink/alcosensor_texts.h"
#include "platform/trace.h"

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace vorpanel {

namespace {

// A failure of the link, carried to the end of the reader's body.
class ELinkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Readers between Resume and the end of Run, over all instances; ended is notified after each
// decrement so that waiters recheck count under the mutex.
struct RunningReaders {
    std::mutex mutex;
    std::condition_variable ended;
    unsigned count = 0;
};

// Never destroyed: a reader that outlives main() may still count itself out.
RunningReaders& runningReaders() {
    // Function-local static initialisation is thread-safe, so concurrent first calls of Resume
    // share one instance.
    static auto* readers = new RunningReaders;
    return *readers;
}

constexpr char kRunning[] = "Running\n";
// sizeof counts the terminating NUL, so this is 8. WaitForFst compares it with the length of a
// whole read, so "Running\n" must arrive alone in one chunk to count.
constexpr std::size_t kRunningLength = sizeof kRunning - 1;
// Written without its NUL (sizeof kReply - 1, that is 2 bytes) as the answer that lets the FST
// start its download.
constexpr char kReply[] = "U\n";

// A device node is no input file: it has no end, and it is opened as a port or not at all.
bool namesExistingFile(const std::string& path) {
    // The error_code overload does not throw; a path that cannot be examined yields false and is
    // treated as a port.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

} // namespace

// All 64 chunk buffers exist from the start, so reading never resizes chunks_. Resume starts a
// thread only for an object created suspended.
TAlcosensorThread::TAlcosensorThread(bool createSuspended)
    : chunks_(kReadAheadChunks), suspended_(createSuspended) {}

TAlcosensorThread::~TAlcosensorThread() = default;

void TAlcosensorThread::Resume() {
    // A second Resume, or a Resume on an object not created suspended, does nothing.
    if (!suspended_) {
        return;
    }
    suspended_ = false;
    {
        auto& readers = runningReaders();
        std::lock_guard lock(readers.mutex);
        // The tally rises before the thread exists, so WaitForAllEnded cannot see zero between
        // Resume and the start of Run.
        ++readers.count;
    }
    // The thread holds this as a raw pointer; the object's end is decided in Run by
    // FreeOnTerminate, not by the std::thread.
    std::thread([this] { Run(); }).detach();
}

void TAlcosensorThread::Terminate() {
    terminated_.store(true, std::memory_order_release);
    // The flag is stored first and the notify happens under pauseMutex_, so a Pause that has just
    // tested Terminated under the lock cannot miss the wake-up.
    std::lock_guard lock(pauseMutex_);
    pauseWake_.notify_all();
}

unsigned TAlcosensorThread::RunningCount() {
    auto& readers = runningReaders();
    std::lock_guard lock(readers.mutex);
    return readers.count;
}

bool TAlcosensorThread::WaitForAllEnded(std::chrono::milliseconds bound) {
    auto& readers = runningReaders();
    std::unique_lock lock(readers.mutex);
    // False when the bound runs out with readers still counted; the predicate also absorbs
    // spurious wake-ups.
    return readers.ended.wait_for(lock, bound, [&] { return readers.count == 0; });
}

std::string TAlcosensorThread::ErrorMsg(const Tparser_ParserData& state) {
    return vorpanel::ErrorMsg(state);
}

void TAlcosensorThread::Run() {
    // Execute reports its own failures through OnError. Only the notice's exceptions need catching
    // here.
    Execute();
    try {
        TerminationNotice();
    } catch (...) {
        // The link has ended; there is nobody left to tell.
    }
    if (FreeOnTerminate) {
        // No member may be touched after this; the tally below is reached through a free function,
        // and counting out last means a zero count implies the notice has finished.
        delete this;
    }
    auto& readers = runningReaders();
    std::lock_guard lock(readers.mutex);
    --readers.count;
    readers.ended.notify_all();
}

void TAlcosensorThread::Execute() {
    failureCode_ = 0;
    failureCodeExt_ = 0;
    // Anything other than an existing regular file, including an empty Path, selects port mode,
    // and Path is replaced by the port path built from PortNumber.
    const bool fileMode = namesExistingFile(Path);
    if (!fileMode) {
        Path = comPortPath(PortNumber);
    }

    if (trace::on()) {
        trace::write("reader", "start " + (fileMode ? "input file " + Path : Path) +
                                   (Fst ? ", FST" : ", IV") +
                                   (ParserEnabled ? ", parser on" : ", parser off"));
    }

    std::string failure;
    bool failed = false;
    // Every failure from opening, setting up or reading ends up in one OnError call. failureCode_
    // is 100 after a failed open and 0 otherwise.
    try {
        std::unique_ptr<SerialPort> port = OpenFile(Path, fileMode);
        Region(*port, fileMode);
    } catch (const std::exception& e) {
        failed = true;
        failure = e.what();
    } catch (...) {
        failed = true;
        failure = kTextUnknownHandlerError;
    }
    if (failed) {
        try {
            OnError(failure, failureCode_, failureCodeExt_);
        } catch (...) {
            // The error handler itself failed; the link ends all the same.
        }
    }

    {
        AlcosensorLink& link = *Link;
        std::lock_guard lock(link.lock);
        // The reference is cleared only when it still names this reader, so a reader that the
        // component has started since keeps its place.
        if (link.thread == this) {
            link.thread = nullptr;
        }
        if (link.ownerAlive) {
            link.dispatcher->wake(); // a destructor may be waiting for this
        }
    }

    if (trace::on()) {
        trace::write("reader", failed         ? "end: " + failure
                               : Terminated() ? std::string("end: stopped")
                                              : std::string("end"));
    }
    // Deactivation is handed over when the body ended by itself, through an error or the end of
    // the line. In file mode it is always handed over, because there the end of the file is
    // reached by calling Terminate.
    if (!Terminated() || fileMode) {
        try {
            _Deactivate();
        } catch (...) {
            // As above: the link has ended.
        }
    }
}

std::unique_ptr<SerialPort> TAlcosensorThread::OpenFile(const std::string& path, bool fileMode) {
    // A "//./COM" device path is resolved through Resolver, using the number in the path or else
    // PortNumber; any other path is opened as given.
    const bool isPort = path.find("//./COM") != std::string::npos;
    const std::uint32_t port = comPortNumber(path).value_or(PortNumber);
    const std::string device = isPort ? resolvePortDevice(port, Resolver) : path;
    // An input file is only read: the handshake does not write into it.
    const SerialAccess access = Fst && !fileMode ? SerialAccess::ReadWrite : SerialAccess::Read;
    // The conditional yields a temporary, and binding it to a const reference keeps it alive to
    // the end of the function.
    const SerialOpener& opener = Opener ? Opener : SerialOpener(openSerialDevice);
    std::unique_ptr<SerialPort> handle = opener(device, access, openError_);
    if (!handle) {
        // The opener may already have described the failure; otherwise a generic Other failure for
        // the device is recorded for _OnError to copy to the component.
        if (!openError_.failed()) {
            openError_.path = device;
            openError_.kind = OpenFailureKind::Other;
        }
        failureCode_ = 100;
        failureCodeExt_ = static_cast<int>(PortNumber);
        throw ELinkError(isPort ? portOpenFailedText(PortNumber) : fileOpenFailedText(path));
    }
    return handle;
}

// The finish lambda runs on both normal and exceptional exit. It restores the saved time-outs only
// when they could be read, then closes the port; an exception is rethrown to Execute. The
// activation hand-off comes first, even in file mode.
void TAlcosensorThread::Region(SerialPort& port, bool fileMode) {
    SerialTimeouts saved;
    bool haveSaved = false;
    const auto finish = [&] {
        if (haveSaved) {
            port.setTimeouts(saved);
        }
        port.close();
    };
    try {
        _OnActivate();
        if (!fileMode) {
            haveSaved = port.getTimeouts(saved);
            SerialTimeouts timeouts;
            // A total read time-out of kReadTimeout (100 ms), so a quiet line returns an empty
            // read instead of blocking.
            timeouts.readTotalConstant = static_cast<std::uint32_t>(kReadTimeout.count());
            if (!port.setTimeouts(timeouts)) {
                throw ELinkError(kTextTimeoutsRejected);
            }
            SerialLineState line;
            line.baudRate = Fst ? 57600 : 9600;
            if (!port.setLineState(line)) {
                throw ELinkError(kTextLineStateRejected);
            }
        }
        // A file holds what was captured after a handshake; it takes no part in one.
        bool ready = fileMode;
        if (Fst && !fileMode) {
            WaitForFst(port, ready);
        }
        // For FST the parser runs only after a completed handshake. When Terminate arrived during
        // the handshake, ready stays false and RawPath is chosen, which exits at once because the
        // loop tests Terminated first.
        if (ParserEnabled && (!Fst || ready)) {
            ParserPath(port, fileMode, ready);
        } else {
            RawPath(port, fileMode);
        }
        // Delivers whatever chunks are still kept after the loop has ended.
        HandOverData();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TAlcosensorThread::ParserPath(SerialPort& port, bool fileMode, bool& ready) {
    // The grammar must be set before ParserInitialise, which picks its table from it.
    parser_.Grammar = Fst ? kGrammarFst : kGrammarIv;
    struct Release {
        Tparser_ParserData& state;
        ~Release() { ParserRelease(state); }
    } release{parser_};

    // The Release guard frees the parser state on every exit from here on, including an early
    // return and an exception from a handler.
    if (Terminated() || !ParserInitialise(parser_)) {
        OnError(ErrorMsg(parser_), parser_.ErrorCode, parser_.ErrorCodeExt);
        return;
    }
    // With byteCount_ 0, the first ParserStep finds n <= InputPosition and answers
    // kParserNeedInput, so reading starts through ReadStep.
    byteCount_ = 0;
    while (!Terminated()) {
        // byteCount_ is at most kChunk (255), so the cast to uint16_t loses nothing.
        const bool stepped = ParserStep(parser_, Current(), static_cast<std::uint16_t>(byteCount_));
        if (trace::on()) {
            ParserTraceResult(parser_, stepped);
        }
        if (!stepped) {
            OnError(ErrorMsg(parser_), parser_.ErrorCode, parser_.ErrorCodeExt);
            break;
        }
        switch (parser_.ErrorCode) {
        case kParserRecord:
            if (!Terminated()) {
                _OnItem();
            }
            break;
        case kParserNeedInput:
            ReadStep(port, fileMode);
            break;
        case kParserMouthpiece:
            if (!Terminated()) {
                _OnMouthpiece();
            }
            break;
        case kParserEndOfTransfer:
            if (!Terminated()) {
                _OnTransferEnd();
            }
            // On a port, the FST may send another download: the data is handed over, the current
            // chunk is emptied, and the reader waits for the next "Running" on the same link.
            if (Fst && !fileMode) {
                HandOverData();
                ready = false;
                Current()[0] = 0;
                byteCount_ = 0;
                WaitForFst(port, ready);
            }
            break;
        default:
            break;
        }
    }
}

void TAlcosensorThread::ReadStep(SerialPort& port, bool fileMode) {
    // Loops until a chunk with data is kept, or until termination.
    byteCount_ = 0;
    while (byteCount_ == 0 && !Terminated()) {
        const bool ahead = ChunkWaiting(port);
        if (!ahead) {
            // Nothing more to read at once: the host gets what has been read before the
            // reader waits.
            HandOverData();
            if (Terminated()) {
                break;
            }
        }
        // Port reads are padded to the full time-out when empty; file reads are not, because an
        // empty file read means the end of the file.
        if (Keep(ReadChunk(port, !fileMode))) {
            break;
        }
        byteCount_ = 0;
        HandOverData();
        if (fileMode) {
            Terminate(); // the file is read to its end
        } else {
            // An empty port read has already waited about 100 ms in ReadChunk; this adds 250 ms
            // before the next attempt, and it ends early on Terminate.
            Pause(kEmptyReadPause);
        }
    }
}

// No parser is involved: every chunk with data is kept and delivered in batches. Empty reads are
// padded to the read time-out, so the loop does not spin.
void TAlcosensorThread::RawPath(SerialPort& port, bool /*fileMode*/) {
    while (!Terminated()) {
        const bool ahead = ChunkWaiting(port);
        if (!ahead) {
            HandOverData();
            if (Terminated()) {
                break;
            }
        }
        Keep(ReadChunk(port, true));
    }
}

void TAlcosensorThread::WaitForFst(SerialPort& port, bool& ready) {
    // Delivers anything read before the handshake. Each kept chunk is then delivered at once by
    // _OnDataEvent, so the host sees the bytes that precede "Running".
    HandOverData();
    if (trace::on()) {
        trace::write("reader", "handshake: waiting for \"Running\"");
    }
    while (!Terminated() && !ready) {
        const std::size_t n = ReadChunk(port, true);
        if (!Keep(n)) {
            continue;
        }
        _OnDataEvent();
        // HandOff has reset kept_, but the chunk's bytes stay in place, so Current() still shows
        // what was just read.
        if (n == kRunningLength && std::memcmp(Current(), kRunning, kRunningLength) == 0) {
            if (trace::on()) {
                trace::write("reader", "handshake: \"Running\" received, reply in 200 ms");
            }
            Pause(kHandshakeDelay);
            if (Terminated()) {
                if (trace::on()) {
                    trace::write("reader", "handshake: stopped before the reply");
                }
                return; // stopped in the pause: the FST must not start sending to nobody
            }
            // byteCount_ takes the number of bytes actually written (2 when the whole reply went
            // out); it is only reported in the trace.
            byteCount_ = static_cast<std::uint32_t>(port.write(kReply, sizeof kReply - 1).count);
            ready = true;
            if (trace::on()) {
                trace::write("reader", "handshake: replied, " + std::to_string(byteCount_) +
                                           " bytes written");
            }
        }
    }
}

std::size_t TAlcosensorThread::ReadChunk(SerialPort& port, bool padEmpty) {
    const auto started = std::chrono::steady_clock::now();
    // Each read goes into the slot after the last kept chunk, so a chunk that Keep rejects is
    // simply overwritten by the next read.
    const ReadResult result = port.read(chunks_[kept_].bytes.data(), kChunk);
    if (result.status == ReadStatus::Gone) {
        HandOverData(); // what was read before the line went comes first
        throw ELinkError(disconnectedText(PortNumber));
    }
    // A failed read is treated like an empty one; only Gone ends the link.
    const std::size_t count = result.status == ReadStatus::Ok ? result.count : 0;
    // An empty or failed read that came back early must not make its loop spin: it
    // takes the whole read time-out, as a quiet line does.
    if (count == 0 && padEmpty) {
        HandOverData();
        const auto spent = std::chrono::steady_clock::now() - started;
        if (spent < kReadTimeout) {
            // Example: an empty read that returned after 30 ms pauses ceil(70 ms) = 70 ms. Pause
            // returns early when termination is requested.
            Pause(std::chrono::ceil<std::chrono::milliseconds>(kReadTimeout - spent));
        }
    }
    return count;
}

bool TAlcosensorThread::Keep(std::size_t count) {
    char* bytes = chunks_[kept_].bytes.data();
    // A chunk whose first byte is zero is dropped along with all its bytes.
    if (count == 0 || bytes[0] == 0) {
        return false;
    }
    // The buffer holds kChunk + 1 bytes, so even a full 255-byte read has room for the terminator
    // that TraceHandOff's strlen relies on.
    bytes[count] = 0;
    byteCount_ = static_cast<std::uint32_t>(count);
    current_ = kept_++;
    return true;
}

bool TAlcosensorThread::ChunkWaiting(SerialPort& port) {
    // Reading ahead needs at least one kept chunk, so the first read of a batch may block. It also
    // needs free room, no pending stop, and a whole chunk (255 bytes) that the port reports
    // waiting.
    return kept_ > 0 && kept_ < chunks_.size() && !Terminated() && port.waiting() >= kChunk;
}

void TAlcosensorThread::HandOverData() {
    if (kept_ > 0) {
        _OnDataEvent();
    }
}

void TAlcosensorThread::Pause(std::chrono::milliseconds d) {
    std::unique_lock lock(pauseMutex_);
    // The predicate is checked before waiting, so a stop requested earlier returns at once.
    pauseWake_.wait_for(lock, d, [this] { return Terminated(); });
}

void TAlcosensorThread::OnError(const std::string& text, int code, int ext) {
    if (trace::on()) {
        trace::write("reader",
                     "error " + std::to_string(code) + "/" + std::to_string(ext) + ": " + text);
    }
    // The text and codes are stored in members because the hand-off's lambda reads them on the UI
    // thread while this thread waits in HandOff.
    errorText_ = text;
    errorCode_ = code;
    errorCodeExt_ = ext;
    _OnError();
}

void TAlcosensorThread::HandOff(const char* what, const std::function<void(TAlcosensor&)>& fn) {
    // Declared first, so it is destroyed last. It clears the kept chunks on every exit, whether
    // they were delivered, skipped because the owner is gone, or interrupted by a throw.
    struct Delivered {
        std::size_t& kept;
        ~Delivered() { kept = 0; }
    } delivered{kept_};
    AlcosensorLink& link = *Link;
    {
        std::lock_guard lock(link.lock);
        if (!link.ownerAlive) {
            return;
        }
        // While handOffs is non-zero the component's destructor waits, so owner stays valid until
        // the Done guard below has decremented it.
        ++link.handOffs;
    }
    struct Done {
        AlcosensorLink& link;
        ~Done() {
            std::lock_guard lock(link.lock);
            --link.handOffs;
            if (link.ownerWaiting) {
                link.dispatcher->wake(); // still alive: its component waits for handOffs == 0
            }
        }
    } done{link};
    const auto run = [&] {
        link.dispatcher->invokeBlocking([&] {
            TAlcosensor& owner = *link.owner;
            // A component that is being destroyed receives neither its kept data nor the event.
            if (owner.destroying_) {
                return;
            }
            DeliverKept(owner);
            if (fn) {
                fn(owner);
            }
        });
    };
    if (!trace::on()) {
        run();
        return;
    }
    // Tracing wraps the same call only to log a handler's exception before rethrowing it.
    TraceHandOff(what);
    try {
        run();
    } catch (const std::exception& e) {
        trace::write("reader",
                     std::string("hand-off ") + what + ": the handler threw: " + e.what());
        throw;
    } catch (...) {
        trace::write("reader", std::string("hand-off ") + what + ": the handler threw");
        throw;
    }
}

void TAlcosensorThread::TraceHandOff(const char* what) const {
    std::string line = "hand-off ";
    if (kept_ > 0) {
        std::size_t bytes = 0;
        for (std::size_t i = 0; i < kept_; ++i) {
            // Each kept chunk was NUL-terminated by Keep. Example: chunks of 255 and 10 bytes with
            // what "item" give "hand-off 2 chunks, 265 bytes, then item".
            bytes += std::strlen(chunks_[i].bytes.data());
        }
        line += std::to_string(kept_) + (kept_ == 1 ? " chunk, " : " chunks, ") +
                std::to_string(bytes) + " bytes";
        if (std::strcmp(what, "data") != 0) {
            line += std::string(", then ") + what;
        }
    } else {
        line += what;
    }
    trace::write("reader", line);
}

void TAlcosensorThread::DeliverKept(TAlcosensor& owner) {
    for (std::size_t i = 0; i < kept_; ++i) {
        // The first chunk was read while the host still wanted data; the others only
        // because they were there already.
        if (i > 0 && Terminated()) {
            break;
        }
        if (owner.OnData) {
            owner.OnData(&owner, chunks_[i].bytes.data());
        }
    }
}

void TAlcosensorThread::_OnActivate() {
    HandOff("activate", [](TAlcosensor& owner) {
        if (owner.OnActivate) {
            owner.OnActivate(&owner);
        }
    });
}

void TAlcosensorThread::_OnDataEvent() {
    HandOff("data", {});
}

void TAlcosensorThread::_OnMouthpiece() {
    HandOff("mouthpiece", [this](TAlcosensor& owner) {
        // A handler of a chunk before it may have stopped the link.
        if (!Terminated() && owner.OnMouthpiece) {
            owner.OnMouthpiece(&owner);
        }
    });
}

void TAlcosensorThread::_OnItem() {
    HandOff("item", [this](TAlcosensor& owner) {
        if (!Terminated()) {
            // The component reads the parser's own Data while this thread is blocked in HandOff,
            // so the parser cannot change it meanwhile.
            owner._OnItem(&owner, &parser_.Data);
        }
    });
}

void TAlcosensorThread::_OnTransferEnd() {
    HandOff("transfer end", [this](TAlcosensor& owner) {
        // A handler of a chunk before it may have stopped the link.
        if (!Terminated() && owner.OnTransferEnd) {
            owner.OnTransferEnd(&owner, parser_.Data.Fst.RecordsReceived,
                                parser_.Data.Fst.TestsTotal);
        }
    });
}

void TAlcosensorThread::_OnError() {
    HandOff("error", [this](TAlcosensor& owner) {
        // Only a failed open is copied over, so an earlier open failure stays recorded on the
        // component when a later error is not about opening.
        if (openError_.failed()) {
            owner.lastOpenError_ = openError_;
        }
        owner._OnError(&owner, errorText_, errorCode_, errorCodeExt_);
    });
}

void TAlcosensorThread::_Deactivate() {
    HandOff("deactivate", [this](TAlcosensor& owner) {
        // A reader that the host started after this one let go is the component's link now:
        // this one neither stops it nor tells the host that the link has ended.
        {
            std::lock_guard lock(Link->lock);
            // Execute has already cleared a reference that named this reader, so only a different,
            // newer reader makes this return.
            if (Link->thread != nullptr && Link->thread != this) {
                return;
            }
        }
        owner.SetActive(false);
        if (!owner.destroying_ && owner.OnDeactivate) {
            owner.OnDeactivate(&owner);
        }
    });
}

void TAlcosensorThread::TerminationNotice() {
    // Sent from Run after Execute, so it follows any deactivation hand-off.
    HandOff("termination notice", [this](TAlcosensor& owner) { owner.ThreadTerminate(this); });
}

} // namespace vorpanel
