/*
 * Pure helpers for the language choice: an empty stored name falls back to kDefaultLanguage, a
 * menu caption loses its '&' markers, and each section name becomes a menu item checked only when
 * it equals the current name.
 */
#include "lang/language.h"

#include <algorithm>

namespace vorpanel {

std::string initialLanguageName(std::string_view storedLanguage) {
    return std::string(storedLanguage.empty() ? kDefaultLanguage : storedLanguage);
}

std::string languageNameFromCaption(std::string_view caption) {
    std::string name(caption);
    std::erase(name, '&');
    return name;
}

std::vector<LanguageMenuItem> languageMenuItems(const std::vector<std::string>& sectionNames,
                                                std::string_view languageName) {
    std::vector<LanguageMenuItem> items;
    items.reserve(sectionNames.size());
    for (const std::string& name : sectionNames) {
        items.push_back({name, name == languageName});
    }
    return items;
}

} // namespace vorpanel
