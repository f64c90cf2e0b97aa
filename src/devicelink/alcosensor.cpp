/*
 * Runs the component's side of the reader thread. Both sides share an AlcosensorLink that holds
 * the current reader and the count of pending hand-offs under its lock. SetActive starts or stops
 * the reader, ThreadTerminate clears it, and the destructor waits until the reader has let go. It
 * also converts the instrument's date records to day counts and lists the system's serial devices.
 */
#include "devicelink/alcosensor.h"

#include "devicelink/alcosensor_thread.h"
#include "platform/serial_device_list.h"

#include <chrono>

namespace vorpanel {

// The link is shared with each reader, so it stays alive as long as a reader still holds it.
TAlcosensor::TAlcosensor(Dispatcher& dispatcher, PortResolver resolver)
    : dispatcher_(dispatcher), resolver_(std::move(resolver)), opener_(openSerialDevice),
      link_(std::make_shared<AlcosensorLink>(this, &dispatcher)) {}

TAlcosensor::~TAlcosensor() {
    // From here on hand-offs still complete, so the reader can end, but run no handler:
    // the host and the derived parts are going away.
    destroying_ = true;
    {
        std::lock_guard lock(link_->lock);
        link_->ownerWaiting = true;
    }
    const auto readerLetGo = [this] {
        std::lock_guard lock(link_->lock);
        if (link_->thread == nullptr && link_->handOffs == 0) {
            link_->ownerAlive = false; // nothing reaches this component any more
            return true;
        }
        return false;
    };
    // Each round asks the reader again to stop and serves hand-offs for up to 100 ms, so a reader
    // blocked in a hand-off can finish.
    while (!readerLetGo()) {
        SetActive(false);
        dispatcher_.serveUntil(readerLetGo, std::chrono::milliseconds(100));
    }
}

void TAlcosensor::SetActive(bool value) {
    std::lock_guard lock(link_->lock);
    if (!value) {
        // Terminate only asks; the reader stays in the link, and GetActive stays true, until
        // ThreadTerminate clears it.
        if (link_->thread != nullptr) {
            link_->thread->Terminate();
        }
        return;
    }
    // destroying_ keeps the destructor's wait from ever seeing a new reader.
    if (link_->thread != nullptr || destroying_) {
        return;
    }
    lastOpenError_ = SerialOpenError{};
    auto* thread = new TAlcosensorThread(true);
    link_->thread = thread;
    // The thread frees itself, so the component keeps only this pointer, which ThreadTerminate
    // clears.
    thread->FreeOnTerminate = true;
    // Every kind other than IV gets the FST grammar.
    thread->Fst = instrumentKind_ != kInstrumentIv;
    thread->Link = link_;
    thread->PortNumber = PortSzeregowy;
    thread->Path = InputDataFile;
    thread->ParserEnabled = ParserEnabled;
    thread->Resolver = resolver_;
    thread->Opener = opener_;
    // All properties are copied into the reader before it runs, so later changes wait for the next
    // start.
    thread->Resume();
}

bool TAlcosensor::GetActive() const {
    std::lock_guard lock(link_->lock);
    return link_->thread != nullptr;
}

void TAlcosensor::ThreadTerminate(TAlcosensorThread* Sender) {
    // Only the reference to this reader: a new reader may have started since it let go.
    std::lock_guard lock(link_->lock);
    if (link_->thread == Sender) {
        link_->thread = nullptr;
    }
}

void TAlcosensor::SetPortResolver(PortResolver resolver) {
    resolver_ = std::move(resolver);
}

void TAlcosensor::SetSerialOpener(SerialOpener opener) {
    // An empty opener restores the system opener.
    opener_ = opener ? std::move(opener) : SerialOpener(openSerialDevice);
}

double TAlcosensor::p_dt2datetime(const p_dt& value) {
    using namespace std::chrono;
    // A zero day or month is treated as no date and is not validated.
    if (value.Month == 0 || value.Day == 0) {
        return 0.0;
    }
    const int yy = value.Year;
    const int fullYear = yy > 70 ? 1900 + yy : 2000 + yy;
    const year_month_day date{year{fullYear}, month{value.Month}, day{value.Day}};
    if (!date.ok()) {
        throw EConvertError("Invalid date: " + std::to_string(fullYear) + "-" +
                            std::to_string(value.Month) + "-" + std::to_string(value.Day));
    }
    if (value.Hour > 23 || value.Minute > 59) {
        throw EConvertError("Invalid time: " + std::to_string(value.Hour) + ":" +
                            std::to_string(value.Minute));
    }
    constexpr year_month_day kEpoch{year{1899}, month{12}, day{30}};
    // Example: year 24, month 3, day 1, 12:30 becomes 2024-03-01, which is 45352 days after the
    // epoch, plus 750/1440, giving about 45352.5208.
    const auto days = (sys_days{date} - sys_days{kEpoch}).count();
    return static_cast<double>(days) + (value.Hour * 60.0 + value.Minute) / 1440.0;
}

void TAlcosensor::GetSerialPortList(std::vector<std::string>& list) {
    // The list is cleared first, so it ends up holding only the current devices.
    list.clear();
    for (const auto& device : listSerialDevices()) {
        list.push_back(device.path);
    }
}

} // namespace vorpanel
