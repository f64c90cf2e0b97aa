#include "console/logic/archive_texts.h"

namespace vorpanel {

ArchivePageTexts archivePageTexts(const LanguageTexts& texts) {
    ArchivePageTexts t;
    const auto n = [&](int number) { return texts.text(number); };
    t.pageCaption = n(250);
    t.instrument = n(251);
    t.allInstruments = n(252);
    t.kind = n(253);
    t.allKinds = n(254);
    t.from = n(255);
    t.to = n(256);
    t.result = n(257);
    t.allResults = n(258);
    t.positive = n(259);
    t.negative = n(260);
    t.atLeast = n(261);
    t.testType = n(262);
    t.allTestTypes = n(263);
    t.search = n(264);
    t.searchHint = n(265);
    t.count = n(266);
    t.columns = {n(267), n(268), n(269), n(270), n(271)};
    t.csvFileName = n(272);
    t.xlsFileName = n(273);
    t.unavailable = n(277);

    t.recordCaption = n(274);
    t.rawHeading = n(275);
    t.noRaw = n(276);
    t.witness = n(278);
    t.other = n(279);
    t.errorText = n(280);
    t.temperature = n(281);
    t.breathVolume = n(282);
    t.breathTime = n(283);
    t.calibrationValue = n(284);
    t.calibrationTime = n(285);
    t.blankValue = n(286);
    t.blankTime = n(287);
    t.version = n(288);
    t.resultText = n(289);
    t.download = n(290);
    t.position = n(291);
    t.archivedAt = n(292);
    t.recordKind = n(293);
    t.close = n(9);

    t.menuCaption = n(300);
    t.dialogCaption = n(301);
    t.sqliteChoice = n(302);
    t.postgresChoice = n(303);
    t.file = n(304);
    t.browse = n(305);
    t.host = n(306);
    t.port = n(307);
    t.database = n(308);
    t.user = n(309);
    t.testConnection = n(310);
    t.connectionWorks = n(311);
    t.connectionFails = n(312);
    t.passwordCaption = n(313);
    t.passwordPrompt = n(314);
    t.sqliteFilter = n(315);
    t.ok = n(28);
    t.cancel = n(19);

    t.restoreCaption = n(320);
    t.restoreQuestion = n(321);
    t.yes = n(322);
    t.no = n(323);
    return t;
}

std::string withValue(std::string text, const std::string& value) {
    for (std::size_t at = text.find("%1"); at != std::string::npos;
         at = text.find("%1", at + value.size())) {
        text.replace(at, 2, value);
    }
    return text;
}

} // namespace vorpanel
