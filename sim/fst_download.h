#pragma once
// FST memory downloads made up for tests, benchmarks and the simulator: a header with the
// number of tests, the protocol and the serial number, the column-type line, one
// comma-separated line per test, a closing line and "SUCCESS\nLOGOFF". The same seed
// always gives the same text. All texts are Windows-1250 bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorpanel::sim {

// A date and time as the FST writes them: MM/DD/YYYY and hh:nn:ss.
struct FstDateTime {
    int year = 2026;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// One line of the download, column by column.
struct FstTest {
    int number = 0;           // column 1
    std::string type;         // column 2, English or Polish
    int column3 = 0;          // column 3
    std::string status;       // column 4
    FstDateTime calibration;  // columns 5 and 6 (not kept by the console)
    int calibrationMilli = 0; // column 7, thousandths of mg/L
    FstDateTime time;         // columns 8 and 9
    int resultMilli = 0;      // column 10, thousandths of mg/L
    std::string resultText;   // column 11; may be empty
};

struct FstDownload {
    std::string preamble = "Intoximeters, Inc.\n"; // free text before "Tests: "
    std::string protocol = "STANDARD";             // no blanks: the console drops them
    int serialNumber = 0;
    std::string closingLine = "End of data"; // must hold no comma
    std::vector<FstTest> tests;
};

// The texts the generator picks from (Windows-1250): the test types and statuses the
// console translates, in English and Polish, and a few it shows as received.
const std::vector<std::string>& fstTestTypes();
const std::vector<std::string>& fstTestStatuses();
const std::vector<std::string>& fstResultTexts();

// count tests with varied types, statuses, dates, times and results.
FstDownload generateFstDownload(std::size_t count, std::uint32_t seed = 1);

// The text on the wire.
std::string formatFstDownload(const FstDownload& download);
// One record line, with its line feed.
std::string formatFstTestLine(const FstTest& test);
// "MM/DD/YYYY" and "hh:nn:ss".
std::string formatFstDate(const FstDateTime& dt);
std::string formatFstTime(const FstDateTime& dt);
// Thousandths as a decimal with three places ("0.085"), independent of the locale.
std::string formatMilli(int milli);

// Shorthand: formatFstDownload(generateFstDownload(count, seed)).
std::string fstDownloadText(std::size_t count, std::uint32_t seed = 1);

} // namespace vorpanel::sim
