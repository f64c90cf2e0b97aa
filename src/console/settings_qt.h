#pragma once
// The settings store of the console: QSettings("Omberly", "Vorpanel"), which is
// HKCU\Software\Omberly\Vorpanel on Windows and ~/.config/Omberly/Vorpanel.conf on Linux.
// Use it on the UI thread only.

#include "console/logic/settings.h"

namespace vorpanel {

class QtSettingsStore : public SettingsStore {
public:
    std::optional<std::string> read(std::string_view name) const override;
    void write(std::string_view name, std::string_view value) override;
    void remove(std::string_view name) override;
};

} // namespace vorpanel
