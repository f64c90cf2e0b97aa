#pragma once
// The device component: owns one serial port (or input file) and one reader thread, and
// reports what the instrument sends through events that always run on the host's UI
// thread, handed over by its Dispatcher while the reader waits. TAlcosensorIV and
// TAlcosensorFST are the concrete instruments.
//
// A host sets PortSzeregowy (and, if wanted, InputDataFile and ParserEnabled) and calls
// SetActive(true); the reader copies them at start. Events of one activation:
// OnActivate (the port is open), OnData per chunk with the OnItem / OnMouthpiece events
// of the records completed in it (and OnTransferEnd after an FST download's closing line),
// and at the end possibly OnError, then OnDeactivate
// when the link ended by itself (not after SetActive(false) on a port).
//
// A host that waits for a reader to end keeps serving its hand-offs, or a reader blocked
// in one could never end:
//   c.SetActive(false);
//   c.dispatcher().serveUntil([&] { return !c.GetActive(); }, std::chrono::seconds(5));
//
// All members are used on the UI thread only.

#include "devicelink/parser.h"
#include "platform/dispatcher.h"
#include "platform/port_resolver.h"
#include "platform/serial_port.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorpanel {

class TAlcosensor;
class TAlcosensorThread;
struct AlcosensorLink;

using TNotifyEvent = std::function<void(TAlcosensor* Sender)>;
// buffer: the chunk just read, zero-terminated, valid only during the call.
using TDataEvent = std::function<void(TAlcosensor* Sender, const char* buffer)>;
// Error: Windows-1250 text; the codes tell the kind (100 and the port number: the port
// or file could not be opened; 20/30/40 and a definition: the parser; 0 and 0: others).
using TErrorEvent = std::function<void(TAlcosensor* Sender, const std::string& Error, int ErrorCode,
                                       int ErrorCodeExt)>;
// The FST's closing line ended a download: the records completed since its header, and the
// header's count of tests.
using TTransferEndEvent =
    std::function<void(TAlcosensor* Sender, unsigned RecordsReceived, unsigned TestsTotal)>;

// Raised by p_dt2datetime for a date or time that does not exist.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::uint8_t kInstrumentIv = 0;
inline constexpr std::uint8_t kInstrumentFst = 1;

class TAlcosensor {
public:
    // The dispatcher carries events to the UI thread and must outlive the component.
    // The resolver turns port numbers into devices (see port_resolver.h).
    explicit TAlcosensor(Dispatcher& dispatcher, PortResolver resolver = {});
    // Stops the reader and waits, in steps of 100 ms, until it has let go of the
    // component, serving its hand-offs meanwhile (no handler runs any more).
    virtual ~TAlcosensor();

    TAlcosensor(const TAlcosensor&) = delete;
    TAlcosensor& operator=(const TAlcosensor&) = delete;

    // Properties, copied by the reader when it starts.
    std::uint32_t PortSzeregowy = 1; // 3 for COM3
    std::string InputDataFile;       // read this file instead of the port when it exists
    bool ParserEnabled = true;

    // Events, called only when assigned.
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnMouthpiece;
    TDataEvent OnData;
    // After the OnItem events of the closing line's chunk; FST grammar only.
    TTransferEndEvent OnTransferEnd;

    // true starts a reader unless one exists (also one that is still ending); false asks
    // the reader to stop and returns at once.
    void SetActive(bool value);
    // Whether a reader exists.
    bool GetActive() const;

    // The reader's termination notice (UI thread, after the reader's body has ended).
    void ThreadTerminate(TAlcosensorThread* Sender);

    std::uint8_t InstrumentKind() const { return instrumentKind_; }

    // Why the last open failed (device path, system reason and its class), for the
    // OnError handler of an error with code 100; cleared by SetActive(true).
    const SerialOpenError& LastOpenError() const { return lastOpenError_; }

    // Where port numbers lead, and how devices are opened; take effect at the next start.
    void SetPortResolver(PortResolver resolver);
    void SetSerialOpener(SerialOpener opener);
    Dispatcher& dispatcher() const { return dispatcher_; }

    // Days since 1899-12-30 with the time of day as the fraction; 0.0 when the day or the
    // month is 0. Years 00-70 are 2000-2070, 71-99 are 1971-1999; seconds are not used.
    // Throws EConvertError for an impossible date or time.
    static double p_dt2datetime(const p_dt& value);

    // Clears the list and adds the device path of each serial device of the system.
    static void GetSerialPortList(std::vector<std::string>& list);

protected:
    virtual void _OnError(TAlcosensor* Sender, const std::string& Error, int ErrorCode,
                          int ErrorCodeExt) = 0;
    virtual void _OnItem(TAlcosensor* Sender, TData* Item) = 0;

    std::uint8_t instrumentKind_ = kInstrumentIv;

private:
    friend class TAlcosensorThread;

    Dispatcher& dispatcher_;
    PortResolver resolver_;
    SerialOpener opener_;
    std::shared_ptr<AlcosensorLink> link_;
    SerialOpenError lastOpenError_;
    bool destroying_ = false;
};

} // namespace vorpanel
