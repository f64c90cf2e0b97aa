#pragma once
// The find bar's texts, numbers 350 to 357 of the language file.

#include "lang/langfile.h"

#include <string>

namespace vorpanel {

struct FindBarTexts {
    std::string menuCaption;   // "Edycja" / "Znajdź"
    std::string placeholder;   // shown in the empty text box
    std::string nextHint;      // F3, Enter
    std::string previousHint;  // Shift+F3, Shift+Enter
    std::string matchCase;     // the case button ("Aa")
    std::string matchCaseHint; // what the case button does
    std::string notFound;      // the message when nothing matches
    std::string closeHint;     // Escape

    bool operator==(const FindBarTexts&) const = default;
};

FindBarTexts findBarTexts(const LanguageTexts& texts);

} // namespace vorpanel
