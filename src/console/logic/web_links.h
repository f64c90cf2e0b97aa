#pragma once
// The four web addresses of the console, each overridable by a setting "Links/<name>".

#include "console/logic/settings.h"

#include <string>
#include <string_view>

namespace vorpanel {

enum class WebLink { DistributorPolish, DistributorCzech, ProductPage, Maker };

struct WebLinkEntry {
    WebLink link;
    std::string_view settingName;
    std::string_view defaultAddress;
};

const WebLinkEntry& webLinkEntry(WebLink link);

// The address of a link: the setting when present and not empty, else the default.
std::string webLinkAddress(const SettingsStore& store, WebLink link);

// The logo and "Zentor International": the Czech site for exactly "Česky", else the
// Polish one.
WebLink logoLink(std::string_view languageName);

} // namespace vorpanel
