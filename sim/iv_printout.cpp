/*
 * Generates and renders printouts for the second instrument in four forms. generateIvPrintout
 * seeds one Random and draws in a fixed order: the header values, then either a blank check, one
 * test and the free-text fields for form 1, or a run of consecutively numbered tests for the other
 * forms, so one seed always yields the same printout. Every test advances a clock that starts at
 * the calibration time, so test times only move forward. formatIvPrintout picks the helper for the
 * form, and the helpers build CR LF text from the fixed-width column helpers and the decimal
 * formatters.
 */
#include "sim/iv_printout.h"

#include "sim/sim_random.h"

#include <cstdio>
#include <cstdlib>

namespace vorpanel::sim {

namespace {

// One rule is 24 underscores, the printout width; the banner is a rule, two header lines padded to
// 24 characters and another rule.
const char* const kRule = "________________________\r\n";
const char* const kBanner = "________________________\r\n"
                            "INTOXIMETERS, INC.      \r\n"
                            "ST. LOUIS, MO.          \r\n"
                            "________________________\r\n";

const char* const kTypes[] = {"Aktywny", "Pasywny", "Kontrolny", "Test dowodowy"};
// Error lines hold no comma and no underscore.
const char* const kErrors[] = {"Za krotki wydech", "Przerwany wydech", "Brak wydechu",
                               "Alkohol w ustach"};
// Used both for list "BLAD:" entries and for a failing blank check.
const char* const kBladErrors[] = {"Za niska temperatura", "Za wysoka temperatura",
                                   "Niestabilny czujnik"};
// The empty entries let form 1's free-text fields come out blank.
const char* const kNames[] = {"Jan Kowalski", "\xa3ukasz W\xf3jcik", "Anna Nowak",
                              "Zofia \xa6wi\xeatek", ""};
const char* const kPlaces[] = {"Warszawa, ul. Prosta 1", "Krak\xf3w", "Punkt kontrolny 7", ""};

std::string twoDigits(int v) {
    char buf[8];
    // Only the value modulo 100 is printed, so a four-digit year such as 2026 fits the two columns
    // as 26.
    std::snprintf(buf, sizeof buf, "%02d", v % 100);
    return buf;
}

// A temperature right-aligned in the four-character column.
std::string temperatureColumn(int t) {
    std::string s = std::to_string(t);
    // Pads on the left to four characters and keeps longer numbers whole: 7 gives "   7", and
    // 12345 stays "12345".
    return std::string(s.size() < 4 ? 4 - s.size() : 0, ' ') + s;
}

// Moves the clock forward on a simplified calendar of 28-day months, so every day and month pair
// is valid, and wraps the year at 100. Example: 23:50 on 28/12/99 plus 20 minutes gives 00:10 on
// 01/01/00.
void step(IvDateTime& dt, int minutes) {
    dt.minute += minutes;
    dt.hour += dt.minute / 60;
    dt.minute %= 60;
    while (dt.hour >= 24) {
        dt.hour -= 24;
        if (++dt.day > 28) {
            dt.day = 1;
            if (++dt.month > 12) {
                dt.month = 1;
                dt.year = (dt.year + 1) % 100;
            }
        }
    }
}

IvTest makeTest(Random& rng, int number, IvDateTime& clock, bool allowBlad) {
    IvTest t;
    t.number = number;
    // Of ten values, 0 to 6 give a test, 7 and 8 an error, and 9 a BLAD entry; when allowBlad is
    // false, 9 also gives an error.
    int pick = rng.below(10);
    if (pick < 7) {
        t.outcome = IvOutcome::Test;
        t.type = kTypes[rng.below(std::size(kTypes))];
    } else if (pick < 9 || !allowBlad) {
        t.outcome = IvOutcome::Error;
        t.errorText = kErrors[rng.below(std::size(kErrors))];
    } else {
        t.outcome = IvOutcome::Blad;
        t.errorText = kBladErrors[rng.below(std::size(kBladErrors))];
        // The BLAD temperature falls either at 28 to 31 or at 38 to 41, outside the 32 to 36 range
        // drawn for normal readings below.
        t.errorTemperature = rng.below(2) ? 28 + rng.below(4) : 38 + rng.below(4);
    }
    t.temperature = 32 + rng.below(5);
    // Each test comes 1 to 180 minutes after the previous one, so times rise through the list.
    step(clock, 1 + rng.below(180));
    t.time = clock;
    if (t.outcome == IvOutcome::Test)
        t.resultCenti = rng.below(4) == 0 ? rng.below(150) : rng.below(6);
    // BLAD entries keep volume and breath time at zero, and the list formats still print them as
    // 0.0.
    if (t.outcome != IvOutcome::Blad) {
        t.volumeDeci = 10 + rng.below(30);
        t.breathTimeDeci = 20 + rng.below(60);
    }
    return t;
}

} // namespace

std::string formatIvDate(const IvDateTime& dt) {
    return twoDigits(dt.day) + "/" + twoDigits(dt.month) + "/" + twoDigits(dt.year);
}

std::string formatIvTime(const IvDateTime& dt) {
    return twoDigits(dt.hour) + ":" + twoDigits(dt.minute);
}

std::string formatCenti(int centi) {
    char buf[24];
    // The sign is written separately from the absolute value, so -5 prints as "-0.05" and 1234 as
    // "12.34".
    std::snprintf(buf, sizeof buf, "%s%d.%02d", centi < 0 ? "-" : "", std::abs(centi) / 100,
                  std::abs(centi) % 100);
    return buf;
}

std::string formatDeci(int deci) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%s%d.%d", deci < 0 ? "-" : "", std::abs(deci) / 10,
                  std::abs(deci) % 10);
    return buf;
}

int ivRecordKind(const IvPrintout& p) {
    switch (p.form) {
    case IvForm::SingleTest:
        return 1;
    case IvForm::MemoryList:
        return 2;
    case IvForm::ResultsList:
        return 3;
    case IvForm::CalibrationFirst:
        // Form 4 gives kind 4 with the repeated header and 0 without it.
        return p.repeatHeader ? 4 : 0;
    }
    return 0;
}

std::size_t ivRecordCount(const IvPrintout& p) {
    // Form 1 counts as one record whatever tests holds; the list forms count their entries, zero
    // included.
    return p.form == IvForm::SingleTest ? 1 : p.tests.size();
}

IvPrintout generateIvPrintout(IvForm form, std::size_t tests, std::uint32_t seed) {
    Random rng(seed);
    IvPrintout p;
    p.form = form;
    // Gives a serial from 1000 to 99998 and a calibration on day 1 to 28 of a year from 20 to 26,
    // always at 08:00.
    p.serialNumber = 1000 + rng.below(98999);
    p.version = rng.below(2) ? "2.15" : "3.02";
    p.calibration.day = 1 + rng.below(28);
    p.calibration.month = 1 + rng.below(12);
    p.calibration.year = 20 + rng.below(7);
    p.calibration.hour = 8;
    p.calibration.minute = 0;
    p.calibrationCenti = 8 + rng.below(5);
    p.headerValueCenti = 20;
    // Drawn for every form, so forms 2 to 4 use the same draws and list the same tests for one
    // seed.
    p.repeatHeader = rng.below(2) == 0;

    IvDateTime clock = p.calibration;
    int number = 1 + rng.below(900);
    if (form == IvForm::SingleTest) {
        IvBlankCheck& b = p.blank;
        step(clock, 30 + rng.below(600));
        // Values 4 and 5 give a failing check, and the even values 0, 2 and 4 carry a reading, so
        // 4 fails with a reading and 5 fails without one.
        int pick = rng.below(6);
        b.error = pick >= 4;
        b.hasValue = pick % 2 == 0;
        if (b.error) {
            b.errorText = kBladErrors[rng.below(std::size(kBladErrors))];
            b.errorTemperature = 38 + rng.below(4);
        }
        b.time = clock;
        b.valueCenti = 0;
        // With allowBlad false the single test is a test or an error, never a BLAD entry.
        p.tests.push_back(makeTest(rng, number, clock, false));
        p.subject = kNames[rng.below(std::size(kNames))];
        p.operatorId = kNames[rng.below(std::size(kNames))];
        p.place = kPlaces[rng.below(std::size(kPlaces))];
        p.witness = kNames[rng.below(std::size(kNames))];
        p.other = rng.below(2) ? "" : "Kontrola drogowa";
    } else {
        // A count of 0 gives no entries; numbers rise by one from the drawn start.
        for (std::size_t i = 0; i < tests; ++i)
            p.tests.push_back(makeTest(rng, number++, clock, true));
    }
    return p;
}

namespace {

void appendSingleTest(std::string& s, const IvPrintout& p) {
    // at(0) throws std::out_of_range when a hand-built form 1 printout holds no test.
    const IvTest& t = p.tests.at(0);
    s += kBanner;
    s += "AS IV-Nr Seryjny: " + std::to_string(p.serialNumber) + "\r\n";
    s += "Numer Wersji: " + p.version + "\r\n";
    s += "\r\n   Nr Testu  " + std::to_string(t.number) + "\r\n";
    s += "                        \r\n"
         "Temp   Data   Czas  mg/L\r\n"
         "---- -------- ----- ----\r\n"
         "Ostatnia Kalibracja:\r\n    ";
    s += formatIvDate(p.calibration) + " " + formatIvTime(p.calibration) + " " +
         formatCenti(p.calibrationCenti) + "\r\n\r\n";

    const IvBlankCheck& b = p.blank;
    // A failing check prints its temperature right-aligned before the date; a clean check indents
    // the date by four blanks, so the date column lines up either way.
    if (b.error) {
        s += "BLAD: " + b.errorText + "\r\n";
        s += temperatureColumn(b.errorTemperature) + " ";
    } else {
        s += "Kontrola Czystosci:\r\n    ";
    }
    s += formatIvDate(b.time) + " " + formatIvTime(b.time) + " ";
    // Without a reading, four blanks fill the value column and no test line follows, though
    // volume, breath time and the free-text fields still print.
    if (!b.hasValue) {
        s += "    \r\n";
    } else {
        s += formatCenti(b.valueCenti) + "\r\n";
        if (t.outcome == IvOutcome::Test) {
            s += "Rodzaj Testu: " + t.type + "\r\n";
            s += temperatureColumn(t.temperature);
        } else {
            // After an error line a single blank leads the temperature.
            s += t.errorText + "\r\n";
            s += " " + std::to_string(t.temperature);
        }
        s += " " + formatIvDate(t.time) + " " + formatIvTime(t.time) + " " +
             formatCenti(t.resultCenti) + "\r\n";
    }
    s += "Wielkosc wydechu: " + formatDeci(t.volumeDeci) + "L\r\n";
    s += "Czas wydechu:   " + formatDeci(t.breathTimeDeci) + "sec\r\n";
    s += kRule;
    s += "Dane Badanego / ID: \r\n" + p.subject + "\r\n";
    s += kRule;
    s += "Dane Operatora / ID: \r\n" + p.operatorId + "\r\n";
    s += kRule;
    s += "Miejsce Testu: \r\n" + p.place + "\r\n";
    s += kRule;
    s += "Swiadek: \r\n" + p.witness + "\r\n";
    s += kRule;
    s += "Inne: \r\n" + p.other + "\r\n";
    s += kRule;
    s += "Koniec wydruku testu\r\n\r\n";
    s += kRule;
}

void appendMemoryList(std::string& s, const IvPrintout& p) {
    // The header line holds serial, version, header value, calibration date, time and value, then
    // two empty fields and a blank, followed by an empty line.
    s += std::to_string(p.serialNumber) + "," + p.version + "," + formatCenti(p.headerValueCenti) +
         "," + formatIvDate(p.calibration) + "," + formatIvTime(p.calibration) + "," +
         formatCenti(p.calibrationCenti) + ",, \r\n\r\n";
    for (const IvTest& t : p.tests) {
        s += std::to_string(t.number) + ",";
        switch (t.outcome) {
        case IvOutcome::Test:
            // Each outcome ends the fields before the date with a comma; a BLAD entry puts a blank
            // after its commas and gives the error temperature instead.
            s += " Rodzaj Testu: " + t.type + "," + std::to_string(t.temperature) + ",";
            break;
        case IvOutcome::Error:
            s += t.errorText + "," + std::to_string(t.temperature) + ",";
            break;
        case IvOutcome::Blad:
            s += " BLAD: " + t.errorText + ", " + std::to_string(t.errorTemperature) + ", ";
            break;
        }
        s += formatIvDate(t.time) + "," + formatIvTime(t.time) + "," + formatCenti(t.resultCenti) +
             "," + formatDeci(t.volumeDeci) + "," + formatDeci(t.breathTimeDeci) + ", \r\n";
    }
    s += "\r\n";
}

void appendResults(std::string& s, const IvPrintout& p) {
    s += "Wyniki testow:\r\n";
    for (const IvTest& t : p.tests) {
        s += std::to_string(t.number) + " ";
        switch (t.outcome) {
        case IvOutcome::Test:
            // Test lines pad the temperature to four characters and error lines lead it with one
            // blank; a BLAD entry ends its date line here with five blanks in place of a result,
            // which is why the shared date line below skips it.
            s += "Rodzaj Testu: " + t.type + "\r\n" + temperatureColumn(t.temperature);
            break;
        case IvOutcome::Error:
            s += t.errorText + "\r\n " + std::to_string(t.temperature);
            break;
        case IvOutcome::Blad:
            s += "BLAD: " + t.errorText + "\r\n" + temperatureColumn(t.errorTemperature) + " " +
                 formatIvDate(t.time) + " " + formatIvTime(t.time) + "     \r\n";
            break;
        }
        if (t.outcome != IvOutcome::Blad)
            s += " " + formatIvDate(t.time) + " " + formatIvTime(t.time) + " " +
                 formatCenti(t.resultCenti) + "\r\n";
        // Every outcome, BLAD included, ends with the volume and breath-time line.
        s += " " + formatDeci(t.volumeDeci) + "L  " + formatDeci(t.breathTimeDeci) + "sec\r\n";
    }
    s += kRule;
}

// Used by forms 3 and 4; form 1 writes the same fields inline under its column headings.
std::string calibrationBlock(const IvPrintout& p) {
    return "\r\nOstatnia Kalibracja:\r\n    " + formatIvDate(p.calibration) + " " +
           formatIvTime(p.calibration) + " " + formatCenti(p.calibrationCenti) + "\r\n\r\n";
}

} // namespace

std::string formatIvPrintout(const IvPrintout& p) {
    std::string s;
    // About 600 bytes of fixed text plus 80 per test; the reserve only avoids regrowth.
    s.reserve(600 + p.tests.size() * 80);
    switch (p.form) {
    case IvForm::SingleTest:
        appendSingleTest(s, p);
        break;
    case IvForm::MemoryList:
        appendMemoryList(s, p);
        break;
    case IvForm::ResultsList:
        // Form 3 opens with a single rule, form 4 with the full banner.
        s += kRule;
        s += "AS IV-Nr Seryjny: " + std::to_string(p.serialNumber) + "\r\n";
        s += "Numer Wersji: " + p.version + "\r\n";
        s += calibrationBlock(p);
        appendResults(s, p);
        break;
    case IvForm::CalibrationFirst:
        s += kBanner;
        s += "AS IV-Nr Seryjny: " + std::to_string(p.serialNumber) + "\r\n";
        s += "Numer Wersji: " + p.version + "\r\n";
        s += calibrationBlock(p);
        // The repeated header adds a rule and then the serial and version followed by an empty
        // line, with no second calibration block.
        if (p.repeatHeader) {
            s += kRule;
            s += "AS IV-Nr Seryjny: " + std::to_string(p.serialNumber) + "\r\n";
            s += "Numer Wersji: " + p.version + "\r\n\r\n";
        }
        appendResults(s, p);
        break;
    }
    return s;
}

std::string ivPrintoutText(IvForm form, std::size_t tests, std::uint32_t seed) {
    return formatIvPrintout(generateIvPrintout(form, tests, seed));
}

} // namespace vorpanel::sim
