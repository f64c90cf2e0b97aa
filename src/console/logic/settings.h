#pragma once
// The per-user settings store, as string values by name ("CommPort", "FST", "Jezyk",
// "Ports/COM3", ...). Values are Windows-1250 bytes. The window supplies a store over the
// system's settings; tests use the one in memory.

#include "platform/port_resolver.h"

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorpanel {

// A value that exists but is not a string, or a store that cannot be written.
class SettingsError : public std::runtime_error {
public:
    enum class Kind { Other, NotText, CannotStore, CannotRemove };
    using std::runtime_error::runtime_error;
    // `name` is the setting, for the operator's message in the current language.
    SettingsError(Kind kind, std::string name, const std::string& message)
        : std::runtime_error(message), kind_(kind), name_(std::move(name)) {}
    Kind kind() const { return kind_; }
    const std::string& name() const { return name_; }

private:
    Kind kind_ = Kind::Other;
    std::string name_;
};

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // Nothing when the value is missing; throws SettingsError for a value of another type.
    virtual std::optional<std::string> read(std::string_view name) const = 0;
    // Throws SettingsError when the value cannot be stored.
    virtual void write(std::string_view name, std::string_view value) = 0;
    // Removes the value; removing a missing value does nothing. Throws SettingsError.
    virtual void remove(std::string_view name) = 0;
};

// The value, or "" when it is missing.
std::string readSetting(const SettingsStore& store, std::string_view name);
void writeSetting(SettingsStore& store, std::string_view name, std::string_view value);

// Stores several values as one change: when one of them cannot be stored, those already
// written are put back as they were (a value that was missing or unreadable is removed) and
// the SettingsError is thrown.
void writeSettings(SettingsStore& store,
                   const std::vector<std::pair<std::string, std::string>>& values);

class MemorySettingsStore : public SettingsStore {
public:
    std::optional<std::string> read(std::string_view name) const override;
    void write(std::string_view name, std::string_view value) override;
    void remove(std::string_view name) override;
    // A value of another type than a string, as a hand-edited store may hold.
    void setNonString(std::string_view name) { nonString_[std::string(name)] = true; }
    void setFailWrites(bool fail) { failWrites_ = fail; }
    const std::map<std::string, std::string, std::less<>>& values() const { return values_; }

private:
    std::map<std::string, std::string, std::less<>> values_;
    std::map<std::string, bool, std::less<>> nonString_;
    bool failWrites_ = false;
};

// The setting names.
inline constexpr std::string_view kSettingCommPort = "CommPort";
inline constexpr std::string_view kSettingMode = "FST";
inline constexpr std::string_view kSettingLanguage = "Jezyk";
inline constexpr std::string_view kSettingDataFileKey = "DataFileKey";
// Seconds without a byte in the middle of an FST download before the link is called stalled.
inline constexpr std::string_view kSettingStallSeconds = "Link/StallSeconds";

// "Ports/COM<n>": the device bound to port number n.
std::string portBindingSettingName(int portNumber);

// What a link on port `port` is given to find its device: the device bound to that port, read
// from the store now (on the caller's thread, so the reader only gets the answer); for any
// other port, or without a binding, nothing, so the default device is used.
PortResolver boundPortResolver(const SettingsStore& store, std::uint32_t port);

} // namespace vorpanel
