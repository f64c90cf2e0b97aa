/*
 * Maps each WebLink to its setting name and built-in default address through a fixed table. It
 * reads that setting from the SettingsStore to pick the address.
 */
#include "console/logic/web_links.h"

#include <array>
#include <stdexcept>

namespace vorpanel {

namespace {

constexpr std::array<WebLinkEntry, 4> kLinks = {{
    {WebLink::DistributorPolish, "Links/DistributorPolish", "https://www.example.com/pl/"},
    {WebLink::DistributorCzech, "Links/DistributorCzech", "https://www.example.com/cz/"},
    {WebLink::ProductPage, "Links/ProductPage", "https://www.example.com/pl/vorpanel/"},
    {WebLink::Maker, "Links/Maker", "https://www.example.org/"},
}};

} // namespace

const WebLinkEntry& webLinkEntry(WebLink link) {
    // A WebLink value not in the table throws invalid_argument.
    for (const auto& entry : kLinks) {
        if (entry.link == link) {
            return entry;
        }
    }
    throw std::invalid_argument("unknown web link");
}

std::string webLinkAddress(const SettingsStore& store, WebLink link) {
    const auto& entry = webLinkEntry(link);
    std::string value = readSetting(store, entry.settingName);
    // An empty setting counts as absent, so it falls back to the default.
    return value.empty() ? std::string(entry.defaultAddress) : value;
}

WebLink logoLink(std::string_view languageName) {
    // The literal is split because a hex escape takes every hex digit after it, so the 'e' would
    // otherwise become part of the escape.
    return languageName == "\xC8"
                           "esky"
               ? WebLink::DistributorCzech
               : WebLink::DistributorPolish;
}

} // namespace vorpanel
