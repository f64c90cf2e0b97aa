/*
 * Fills each FindBarTexts field from one language text number, in field order, starting with 350
 * for the menu caption.
 */
#include "console/logic/find_texts.h"

namespace vorpanel {

FindBarTexts findBarTexts(const LanguageTexts& texts) {
    FindBarTexts t;
    t.menuCaption = texts.text(350);
    t.placeholder = texts.text(351);
    t.nextHint = texts.text(352);
    t.previousHint = texts.text(353);
    t.matchCase = texts.text(354);
    t.matchCaseHint = texts.text(355);
    t.notFound = texts.text(356);
    t.closeHint = texts.text(357);
    return t;
}

} // namespace vorpanel
