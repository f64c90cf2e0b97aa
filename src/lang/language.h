#pragma once
// The current language: its first value, the language menu and the menu's click rule.

#include <string>
#include <string_view>
#include <vector>

namespace vorpanel {

// Language names that the program compares with (exactly, case-sensitive), Windows-1250.
inline constexpr std::string_view kDefaultLanguage = "Polski";
inline constexpr std::string_view kCzechLanguage = "\xC8"
                                                   "esky";
inline constexpr std::string_view kSlovakLanguage = "Slovensky";

// Name of the settings value that keeps the chosen language.
inline constexpr std::string_view kLanguageSetting = "Jezyk";

// The language at start: the stored `Jezyk` value, or "Polski" when that is empty.
std::string initialLanguageName(std::string_view storedLanguage);

// The language a clicked menu item stands for: its caption with every '&' removed (menus
// insert '&' as a hot-key marker).
std::string languageNameFromCaption(std::string_view caption);

struct LanguageMenuItem {
    std::string caption; // the section name, as in the file
    bool checked;        // true only for the name equal to the current language
};

// One radio item per section name, in file order.
std::vector<LanguageMenuItem> languageMenuItems(const std::vector<std::string>& sectionNames,
                                                std::string_view languageName);

} // namespace vorpanel
