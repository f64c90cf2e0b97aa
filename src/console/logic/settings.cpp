#include "console/logic/settings.h"

namespace vorpanel {

// A missing setting reads as an empty string, so missing and empty look the same here. Store
// errors still propagate.
std::string readSetting(const SettingsStore& store, std::string_view name) {
    return store.read(name).value_or(std::string());
}

void writeSetting(SettingsStore& store, std::string_view name, std::string_view value) {
    store.write(name, value);
}

// Reads every old value before writing any. If a write throws, the values already written are
// restored in reverse order, or removed when they had no readable old value, and the first error
// is rethrown. The entry whose write failed is not touched.
void writeSettings(SettingsStore& store,
                   const std::vector<std::pair<std::string, std::string>>& values) {
    std::vector<std::optional<std::string>> earlier;
    earlier.reserve(values.size());
    for (const auto& [name, value] : values) {
        try {
            earlier.push_back(store.read(name));
        } catch (const SettingsError&) {
            earlier.emplace_back(); // replaced by the new value, removed if that fails
        }
    }
    std::size_t written = 0;
    try {
        for (; written < values.size(); ++written) {
            store.write(values[written].first, values[written].second);
        }
    } catch (const SettingsError&) {
        while (written > 0) {
            --written;
            const std::string& name = values[written].first;
            try {
                if (earlier[written]) {
                    store.write(name, *earlier[written]);
                } else {
                    store.remove(name);
                }
            } catch (const SettingsError&) {
                // The first failure is the one reported; the others have the same cause.
            }
        }
        throw;
    }
}

std::optional<std::string> MemorySettingsStore::read(std::string_view name) const {
    // A name marked as non-text throws NotText before the values are looked at, even when a text
    // value exists.
    if (nonString_.find(name) != nonString_.end()) {
        throw SettingsError(SettingsError::Kind::NotText, std::string(name),
                            "The setting " + std::string(name) + " is not a text value");
    }
    const auto it = values_.find(name);
    if (it == values_.end()) {
        return std::nullopt;
    }
    return it->second;
}

void MemorySettingsStore::write(std::string_view name, std::string_view value) {
    if (failWrites_) {
        throw SettingsError(SettingsError::Kind::CannotStore, std::string(name),
                            "The setting " + std::string(name) + " cannot be stored");
    }
    // Writing a text value clears the non-text mark, so the name reads normally afterwards.
    nonString_.erase(std::string(name));
    values_[std::string(name)] = std::string(value);
}

void MemorySettingsStore::remove(std::string_view name) {
    if (failWrites_) {
        throw SettingsError(SettingsError::Kind::CannotRemove, std::string(name),
                            "The setting " + std::string(name) + " cannot be removed");
    }
    nonString_.erase(std::string(name));
    values_.erase(std::string(name));
}

std::string portBindingSettingName(int portNumber) {
    return "Ports/COM" + std::to_string(portNumber);
}

PortResolver boundPortResolver(const SettingsStore& store, std::uint32_t port) {
    // The binding is read once, when the resolver is made. Later changes to the setting are not
    // seen, and any other port number resolves to an empty string.
    std::string bound = readSetting(store, portBindingSettingName(static_cast<int>(port)));
    return [port, bound = std::move(bound)](std::uint32_t n) {
        return n == port ? bound : std::string();
    };
}

} // namespace vorpanel
