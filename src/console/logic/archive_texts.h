#pragma once
// The texts of the archive page, its record view, the archive setting dialog and the
// offer to restore a session: numbers 250 to 349 of the language file (Windows-1250).

#include "console/logic/archive_rows.h"
#include "lang/langfile.h"

#include <string>

namespace vorpanel {

struct ArchivePageTexts {
    std::string pageCaption;
    std::string instrument, allInstruments;
    std::string kind, allKinds;
    std::string from, to;
    std::string result, allResults, positive, negative, atLeast;
    std::string testType, allTestTypes;
    std::string search, searchHint;
    std::string count; // "%1" stands for the number
    ArchiveColumnTexts columns;
    std::string csvFileName, xlsFileName;
    std::string unavailable; // followed by the engine's message

    // The record view.
    std::string recordCaption, rawHeading, noRaw;
    std::string witness, other, errorText, temperature, breathVolume, breathTime;
    std::string calibrationValue, calibrationTime, blankValue, blankTime, version, resultText;
    std::string download, position, archivedAt, recordKind, close;

    // The setting dialog "Ustawienia" / "Archiwum...".
    std::string menuCaption, dialogCaption, sqliteChoice, postgresChoice, file, browse;
    std::string host, port, database, user, testConnection, connectionWorks, connectionFails;
    std::string passwordCaption, passwordPrompt, sqliteFilter, ok, cancel;

    // The offer to restore a session that did not end normally.
    std::string restoreCaption, restoreQuestion, yes, no;

    bool operator==(const ArchivePageTexts&) const = default;
};

ArchivePageTexts archivePageTexts(const LanguageTexts& texts);

// `text` with every "%1" replaced by `value`.
std::string withValue(std::string text, const std::string& value);

} // namespace vorpanel
