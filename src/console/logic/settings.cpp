#include "console/logic/settings.h"

namespace vorpanel {

std::string ReadSetting(const SettingsStore& store, std::string_view name) {
    return store.read(name).value_or(std::string());
}

void WriteSetting(SettingsStore& store, std::string_view name, std::string_view value) {
    store.write(name, value);
}

std::optional<std::string> MemorySettingsStore::read(std::string_view name) const {
    if (nonString_.find(name) != nonString_.end()) {
        throw SettingsError("The setting " + std::string(name) + " is not a text value");
    }
    const auto it = values_.find(name);
    if (it == values_.end()) {
        return std::nullopt;
    }
    return it->second;
}

void MemorySettingsStore::write(std::string_view name, std::string_view value) {
    if (failWrites_) {
        throw SettingsError("The setting " + std::string(name) + " cannot be stored");
    }
    nonString_.erase(std::string(name));
    values_[std::string(name)] = std::string(value);
}

std::string portBindingSettingName(int portNumber) {
    return "Ports/COM" + std::to_string(portNumber);
}

} // namespace vorpanel
