/*
 * Collects the FST table's words by applying the main window's text table to a language section.
 * Its callback first offers each target to the text slots; a target they do not take is read for a
 * column index of the "Grid.Columns[i].Header" form. fstTextsOf then copies the seven headers and
 * seven slot texts into FstTexts.
 */
#include "console/logic/fst_language.h"

namespace vorpanel {

std::optional<std::size_t> fstHeaderColumn(std::string_view target) {
    constexpr std::string_view kPrefix = "Grid.Columns[";
    constexpr std::string_view kSuffix = "].Header";
    // The exact length allows a single digit only, so "Grid.Columns[10].Header" is rejected.
    if (target.size() != kPrefix.size() + 1 + kSuffix.size() ||
        target.substr(0, kPrefix.size()) != kPrefix ||
        target.substr(kPrefix.size() + 1) != kSuffix) {
        return std::nullopt;
    }
    const char digit = target[kPrefix.size()];
    // Accepts digits 0 to 6 only, matching kFstColumnCount.
    if (digit < '0' || digit >= '0' + static_cast<int>(kFstColumnCount)) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(digit - '0');
}

FstTexts fstTextsOf(const std::array<std::string, kFstColumnCount>& headers,
                    const MainWindowTextSlots& slots) {
    FstTexts t;
    t.headers = headers;
    t.passive = slots.PassiveText;
    t.subject = slots.SubjectText;
    t.roadBlock = slots.RoadBlockText;
    t.calibration = slots.CalibrationText;
    t.accuracyCheck = slots.AccuracyCheckText;
    t.criteriaMet = slots.CriteriaMetText;
    t.operatorAbort = slots.OperatorAbortText;
    return t;
}

FstTexts fstLanguageTexts(const LanguageTexts& texts) {
    MainWindowTextSlots slots;
    std::array<std::string, kFstColumnCount> headers;
    applyLanguageTexts(mainWindowTextTable(), texts,
                       [&](std::string_view target, const std::string& text) {
                           // A target that the slots take is never also read as a header.
                           if (slots.assign(target, text)) {
                               return;
                           }
                           if (const auto column = fstHeaderColumn(target)) {
                               // A later text for the same column replaces an earlier one.
                               headers[*column] = text;
                           }
                       });
    return fstTextsOf(headers, slots);
}

} // namespace vorpanel
