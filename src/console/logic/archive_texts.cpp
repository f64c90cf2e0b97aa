/*
 * Gathers the archive page's words from the language file and fills their placeholders.
 * archivePageTexts reads every field by its number through LanguageTexts::text, one lookup each,
 * so the result holds only copies of the texts. withValue then puts a value into a text such as
 * count.
 */
#include "console/logic/archive_texts.h"

namespace vorpanel {

ArchivePageTexts archivePageTexts(const LanguageTexts& texts) {
    ArchivePageTexts t;
    // By the name the language numbers check looks for.
    const auto text = [&](int number) { return texts.text(number); };
    // Numbers are grouped by the part they serve: from 250 the page, from 274 the record view,
    // from 300 the setting dialog and from 320 the restore offer.
    t.pageCaption = text(250);
    t.instrument = text(251);
    t.allInstruments = text(252);
    t.kind = text(253);
    t.allKinds = text(254);
    t.from = text(255);
    t.to = text(256);
    t.result = text(257);
    t.allResults = text(258);
    t.positive = text(259);
    t.negative = text(260);
    t.atLeast = text(261);
    t.testType = text(262);
    t.allTestTypes = text(263);
    t.search = text(264);
    t.searchHint = text(265);
    t.count = text(266);
    // The five extra headers, in the field order kind, subject, operator, place and download time
    // that ArchiveColumnTexts takes them in.
    t.columns = {text(267), text(268), text(269), text(270), text(271)};
    t.csvFileName = text(272);
    t.xlsFileName = text(273);
    t.unavailable = text(277);

    t.recordCaption = text(274);
    t.rawHeading = text(275);
    t.noRaw = text(276);
    t.witness = text(278);
    t.other = text(279);
    t.errorText = text(280);
    t.temperature = text(281);
    t.breathVolume = text(282);
    t.breathTime = text(283);
    t.calibrationValue = text(284);
    t.calibrationTime = text(285);
    t.blankValue = text(286);
    t.blankTime = text(287);
    t.version = text(288);
    t.resultText = text(289);
    t.download = text(290);
    t.position = text(291);
    t.archivedAt = text(292);
    t.recordKind = text(293);
    // Close, OK and cancel are read from numbers below 250 rather than from the archive's own
    // range.
    t.close = text(9);

    t.menuCaption = text(300);
    t.dialogCaption = text(301);
    t.sqliteChoice = text(302);
    t.postgresChoice = text(303);
    t.file = text(304);
    t.browse = text(305);
    t.host = text(306);
    t.port = text(307);
    t.database = text(308);
    t.user = text(309);
    t.testConnection = text(310);
    t.connectionWorks = text(311);
    t.connectionFails = text(312);
    t.passwordCaption = text(313);
    t.passwordPrompt = text(314);
    t.sqliteFilter = text(315);
    t.ok = text(28);
    t.cancel = text(19);

    t.restoreCaption = text(320);
    t.restoreQuestion = text(321);
    t.yes = text(322);
    t.no = text(323);
    return t;
}

std::string withValue(std::string text, const std::string& value) {
    // The search resumes after the inserted value, so a value that itself holds "%1" is not
    // replaced again and the loop always ends; "%1 tests" with "12" gives "12 tests".
    for (std::size_t at = text.find("%1"); at != std::string::npos;
         at = text.find("%1", at + value.size())) {
        text.replace(at, 2, value);
    }
    return text;
}

} // namespace vorpanel
