/*
 * Builds a simulated FST download text from a count and a seed. generateFstDownload draws a serial
 * number, a protocol, a starting clock and a calibration shared by every test. It then makes count
 * tests, moving the running clock forward before each one. formatFstDownload writes the header,
 * the column-type line, one comma-separated line per test, and the closing lines. fstDownloadText
 * chains the two steps.
 */
#include "sim/fst_download.h"

#include "sim/sim_random.h"

#include <cstdio>
#include <cstdlib>

namespace vorpanel::sim {

// Adjacent literals are split after each hex escape, because a \x escape would otherwise take the
// following hex-digit letters into itself.
const std::vector<std::string>& fstTestTypes() {
    static const std::vector<std::string> types = {
        "Passive",
        "Subject",
        "Road Block",
        "Calibration",
        "Accuracy Check",
        "Pasywny",
        "Test wyj\x9c"
        "ciowy", // "wyjściowy"
        "Tryb RBL",
        "Adiustacja",
        "Test dok\xb3"
        "adno\x9c"
        "ci", // "dokładności"
        "PASSIVE",
        "Screening",
        "Zkou\x9a"
        "ka aktivn\xe3\xad", // Czech firmware text as the console receives it
    };
    return types;
}

const std::vector<std::string>& fstTestStatuses() {
    static const std::vector<std::string> statuses = {
        "Sample Criteria Met",
        "Operator Abort",
        "Refused",
        "Sample criteria met",
        "Pr\xf3"
        "bka poprawna", // "Próbka poprawna"
        "Przerwane przez operatora",
        "Odmowa",
    };
    return statuses;
}

const std::vector<std::string>& fstResultTexts() {
    static const std::vector<std::string> texts = {
        "",
        "Negative",
        "Positive",
        "Negatywny",
        "Pozytywny",
        "Pozitivn\xc3\xad", // UTF-8 "Pozitivní" from Czech firmware
        "Negativn\xc3\xad",
    };
    return texts;
}

namespace {

int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Moves a date forward by some minutes, rolling over days, months and years.
void advance(FstDateTime& dt, int minutes) {
    // Example: 23:50 on 31 December plus 20 minutes gives minute 70, so hour 24 and minute 10. The
    // loop then sets hour 0 and day 32, which rolls over to 1 January of the next year.
    dt.minute += minutes;
    dt.hour += dt.minute / 60;
    dt.minute %= 60;
    while (dt.hour >= 24) {
        dt.hour -= 24;
        if (++dt.day > daysInMonth(dt.year, dt.month)) {
            dt.day = 1;
            if (++dt.month > 12) {
                dt.month = 1;
                ++dt.year;
            }
        }
    }
}

// The callers reduce values modulo 100, so the text fits in two characters.
std::string twoDigits(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

} // namespace

// The sign is written separately and the digits come from the absolute value: -5 gives "-0.005",
// and 1234 gives "1.234".
std::string formatMilli(int milli) {
    std::string text = milli < 0 ? "-" : "";
    int a = std::abs(milli);
    char buf[24];
    std::snprintf(buf, sizeof buf, "%d.%03d", a / 1000, a % 1000);
    return text + buf;
}

std::string formatFstDate(const FstDateTime& dt) {
    char buf[16];
    // Taking each field modulo 100 or 10000 keeps the output at 10 characters plus the NUL, within
    // the 16-byte buffer.
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", dt.month % 100, dt.day % 100, dt.year % 10000);
    return buf;
}

std::string formatFstTime(const FstDateTime& dt) {
    return twoDigits(dt.hour % 100) + ":" + twoDigits(dt.minute % 100) + ":" +
           twoDigits(dt.second % 100);
}

FstDownload generateFstDownload(std::size_t count, std::uint32_t seed) {
    Random rng(seed);
    FstDownload d;
    d.serialNumber = 10000 + rng.below(89999);
    static const char* const protocols[] = {"STANDARD", "POLICJA", "DROGOWY1", "KONTROLA"};
    d.protocol = protocols[rng.below(4)];

    FstDateTime clock;
    clock.year = 2020 + rng.below(7);
    clock.month = 1 + rng.below(12);
    clock.day = 1 + rng.below(28);
    clock.hour = 6 + rng.below(10);
    // The calibration keeps the starting clock's date and is set to 08:00; every test copies this
    // same value.
    FstDateTime calibration = clock;
    calibration.hour = 8;
    calibration.minute = 0;
    const int calibrationMilli = 80 + rng.below(41);

    int number = 1 + rng.below(500);
    d.tests.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        FstTest t;
        t.number = number++;
        t.type = fstTestTypes()[rng.below(fstTestTypes().size())];
        t.column3 = rng.below(4);
        t.status = fstTestStatuses()[rng.below(fstTestStatuses().size())];
        t.calibration = calibration;
        t.calibrationMilli = calibrationMilli;
        // The running clock moves on before each test, and each test stores a copy of it with a
        // freshly drawn second.
        advance(clock, 1 + rng.below(240));
        clock.second = rng.below(60);
        t.time = clock;
        // Mostly sober subjects, some over the limits.
        t.resultMilli = rng.below(4) == 0 ? rng.below(1500) : rng.below(60);
        t.resultText = fstResultTexts()[rng.below(fstResultTexts().size())];
        d.tests.push_back(std::move(t));
    }
    return d;
}

std::string formatFstTestLine(const FstTest& t) {
    std::string line;
    line.reserve(96);
    line += std::to_string(t.number);
    line += ',';
    line += t.type;
    line += ',';
    line += std::to_string(t.column3);
    line += ',';
    line += t.status;
    line += ',';
    line += formatFstDate(t.calibration);
    line += ',';
    line += formatFstTime(t.calibration);
    line += ',';
    line += formatMilli(t.calibrationMilli);
    line += ',';
    line += formatFstDate(t.time);
    line += ',';
    line += formatFstTime(t.time);
    line += ',';
    line += formatMilli(t.resultMilli);
    line += ',';
    line += t.resultText;
    line += '\n';
    return line;
}

std::string formatFstDownload(const FstDownload& d) {
    std::string text;
    // The size is reserved up front, at about 96 bytes per test line plus the header.
    text.reserve(160 + d.tests.size() * 96);
    // The preamble and closingLine are written exactly as the caller set them, and the text ends
    // with LOGOFF and no final line feed.
    text += d.preamble;
    text += "Tests: ";
    text += std::to_string(d.tests.size());
    text += "\nProtocol: ";
    text += d.protocol;
    // The serial number shares the protocol's line, so no line feed ends up in the protocol.
    text += " Alco-Sensor FST S/N: ";
    text += std::to_string(d.serialNumber);
    // An empty line before the column types: the line feed that ends the serial number
    // cannot also start the column-type line.
    text += "\n\nI,S,I,S,D,T,F,D,T,F,S\n";
    for (const FstTest& t : d.tests)
        text += formatFstTestLine(t);
    text += d.closingLine;
    text += "\nSUCCESS\nLOGOFF";
    return text;
}

std::string fstDownloadText(std::size_t count, std::uint32_t seed) {
    return formatFstDownload(generateFstDownload(count, seed));
}

} // namespace vorpanel::sim
