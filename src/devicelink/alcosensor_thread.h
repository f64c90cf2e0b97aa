#pragma once
// The reader thread of a device component. It owns the port (or input file) for its
// whole life, reads chunks of up to 255 bytes, runs the FST handshake, feeds the parser
// and hands every event to the UI thread, waiting for each. It deletes itself when its
// body has ended; the component keeps only a reference that the thread clears at its end.
//
// Reading keeps up with a fast line: while whole chunks are already waiting, the reader
// reads them too before it hands over, and one hand-off then delivers every chunk read
// so far, each as its own OnData, in order, followed by the event that made the
// hand-off (a record, an error). A chunk read ahead is not delivered once the host has
// asked the link to stop: like bytes still in the line, it was never read for the host.

#include "devicelink/parser.h"
#include "platform/dispatcher.h"
#include "platform/port_resolver.h"
#include "platform/serial_port.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vorpanel {

class TAlcosensor;
class TAlcosensorThread;

// What a component and its reader share. The lock guards the component's thread
// reference and the bookkeeping that lets a component be destroyed safely while a reader
// still runs: once ownerAlive is false the reader hands nothing over any more.
struct AlcosensorLink {
    explicit AlcosensorLink(TAlcosensor* owner, Dispatcher* dispatcher)
        : owner(owner), dispatcher(dispatcher) {}

    std::mutex lock;
    TAlcosensorThread* thread = nullptr; // the component's thread reference
    TAlcosensor* const owner;
    Dispatcher* const dispatcher;
    bool ownerAlive = true;    // false once the component is gone
    bool ownerWaiting = false; // its destructor waits for the reader to let go
    unsigned handOffs = 0;     // hand-offs of the reader in progress
};

class TAlcosensorThread {
public:
    static constexpr std::size_t kChunk = 255;
    // Chunks read ahead at most before they are handed over.
    static constexpr std::size_t kReadAheadChunks = 64;
    static constexpr std::chrono::milliseconds kReadTimeout{100};
    static constexpr std::chrono::milliseconds kEmptyReadPause{250};
    static constexpr std::chrono::milliseconds kHandshakeDelay{200};

    explicit TAlcosensorThread(bool createSuspended);
    ~TAlcosensorThread();

    TAlcosensorThread(const TAlcosensorThread&) = delete;
    TAlcosensorThread& operator=(const TAlcosensorThread&) = delete;

    // Settings copied from the component before Resume.
    bool FreeOnTerminate = true;
    bool Fst = false;
    std::shared_ptr<AlcosensorLink> Link;
    std::uint32_t PortNumber = 0;
    std::string Path; // the input file name; the port path once the body has started
    bool ParserEnabled = true;
    PortResolver Resolver;
    SerialOpener Opener;

    // Starts a thread created suspended. With FreeOnTerminate the object deletes itself
    // when its body has ended; the caller must not touch it after that.
    void Resume();
    // Asks the body to end; it tests the request between reads and parse steps.
    void Terminate();
    bool Terminated() const { return terminated_.load(std::memory_order_acquire); }

    // Readers whose body has not yet ended, over all components: tests wait for it to
    // drop to zero so that no reader outlives its test.
    static unsigned RunningCount();
    static bool WaitForAllEnded(std::chrono::milliseconds bound);

    // The parser's message for its error state.
    static std::string ErrorMsg(const Tparser_ParserData& state);

private:
    void Run();
    void Execute();
    std::unique_ptr<SerialPort> OpenFile(const std::string& path, bool fileMode);
    void Region(SerialPort& port, bool fileMode);
    void ParserPath(SerialPort& port, bool fileMode, bool& ready);
    void ReadStep(SerialPort& port, bool fileMode);
    void RawPath(SerialPort& port, bool fileMode);
    void WaitForFst(SerialPort& port, bool& ready);
    // Reads into the next free chunk.
    std::size_t ReadChunk(SerialPort& port, bool padEmpty);
    // Keeps the chunk just read for handing over when it has bytes and its first is not
    // zero; it becomes the current chunk and byteCount_ its length.
    bool Keep(std::size_t count);
    // Whether a whole chunk is already waiting and there is room to read it ahead.
    bool ChunkWaiting(SerialPort& port);
    // Hands over the chunks kept so far, if any.
    void HandOverData();
    char* Current() { return chunks_[current_].bytes.data(); }
    void OnError(const std::string& text, int code, int ext);

    // Runs, on the UI thread with the component, OnData for each chunk kept so far and
    // then fn (when given), unless the component is gone or being destroyed; rethrows
    // what they threw. The kept chunks are gone afterwards, delivered or not.
    // what names the event for the trace.
    void HandOff(const char* what, const std::function<void(TAlcosensor&)>& fn);
    void TraceHandOff(const char* what) const;
    void DeliverKept(TAlcosensor& owner);
    void _OnActivate();
    void _OnDataEvent();
    void _OnMouthpiece();
    void _OnItem();
    void _OnTransferEnd();
    void _OnError();
    void _Deactivate();
    void TerminationNotice();
    // Waits up to d, or less when termination is requested.
    void Pause(std::chrono::milliseconds d);

    Tparser_ParserData parser_;
    std::string errorText_;
    int errorCode_ = 0;
    int errorCodeExt_ = 0;
    int failureCode_ = 0;
    int failureCodeExt_ = 0;
    std::uint32_t byteCount_ = 0;
    // The receive buffers: chunks [0, kept_) are read and not yet handed over; current_
    // is the one the parser works on (the last read).
    struct Chunk {
        std::array<char, kChunk + 1> bytes{};
    };
    std::vector<Chunk> chunks_;
    std::size_t kept_ = 0;
    std::size_t current_ = 0;
    SerialOpenError openError_;
    bool suspended_ = true;

    std::atomic<bool> terminated_{false};
    std::mutex pauseMutex_;
    std::condition_variable pauseWake_;
};

} // namespace vorpanel
