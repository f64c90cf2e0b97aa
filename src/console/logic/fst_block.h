#pragma once
// What one FST memory record puts on the text page (a block of labelled lines) and into
// the table (one row of seven cells), in the texts of the current language.

#include "console/logic/civil_date_time.h"
#include "console/logic/table_rows.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorpanel {

inline constexpr std::size_t kFstColumnCount = 7;

// The record's date and time bytes as received; all zero means none was received.
struct FstTime {
    std::uint8_t second = 0;
    std::uint8_t minute = 0;
    std::uint8_t hour = 0;
    std::uint8_t day = 0;
    std::uint8_t month = 0;
    std::uint8_t year = 0; // two digits
};

// The fields of a record that the console shows. Text fields absent in the record are
// empty views.
struct FstRecord {
    std::int32_t serialNumber = 0;
    std::string_view protocol;
    std::int32_t testNumber = 0;
    std::string_view resultText;
    float result = 0.0F;
    FstTime time;
    std::string_view testType;
    std::string_view testStatus;
    std::uint16_t recordsReceived = 0;
};

// The language texts the block uses.
struct FstTexts {
    std::array<std::string, kFstColumnCount> headers;
    std::string passive;
    std::string subject;
    std::string roadBlock;
    std::string calibration;
    std::string accuracyCheck;
    std::string criteriaMet;
    std::string operatorAbort;
};

// The regional conventions: the decimal separator and the date-time rendering (short date,
// a blank, long time; the time left out at midnight).
struct RegionalFormat {
    char decimalSeparator = '.';
    std::function<std::string(const CivilDateTime&)> formatDateTime;
};

// A rendering independent of the system: "dd.mm.yyyy hh:mm:ss", no time at midnight.
std::string formatDateTimeFixed(const CivilDateTime& value);

struct FstBlock {
    std::vector<std::string> lines; // in order, each one line of the text page
    TableRow row;                   // the seven cells
    // Seconds since 1899-12-30 00:00, for sorting by date; none for a record without a
    // valid date.
    std::optional<std::int64_t> dateKey;
    // The result as the number shown (three decimals), when the row shows a number rather
    // than the instrument's result text.
    std::optional<double> resultNumber;
};

// The year of the two-digit year byte: 0-90 are 2000-2090, 91-100 are 1991-2000, above
// 100 the number itself.
int fstYear(std::uint8_t year);

// The date and time of the bytes, or nothing when they are all zero or impossible.
std::optional<CivilDateTime> fstDateTime(const FstTime& time);

// Seconds from 1899-12-30 00:00 to `value`, the spreadsheet's day 0: the table's date key.
std::int64_t secondsFrom1899(const CivilDateTime& value);

// The text of the date column: empty for no date, the rendering for a valid one, and the
// received numbers as "dd/mm/yy hh:mm:ss" for an impossible one.
std::string fstDateText(const FstTime& time, const RegionalFormat& format);

// The result column: the trimmed result text with the two byte mends, or the number with
// three decimals.
std::string fstResultText(const FstRecord& record, char decimalSeparator);
// The number the result column shows, rounded to three decimals; none when it shows the
// result text or a value that is not finite.
std::optional<double> fstResultNumber(const FstRecord& record);

// The test type and status in the language's words.
std::string fstTestTypeText(std::string_view type, const FstTexts& texts);
std::string fstTestStatusText(std::string_view status, const FstTexts& texts);

FstBlock buildFstBlock(const FstRecord& record, const FstTexts& texts,
                       const RegionalFormat& format);

// Every occurrence of `from` replaced by `to`.
std::string replaceAll(std::string text, std::string_view from, std::string_view to);

} // namespace vorpanel
