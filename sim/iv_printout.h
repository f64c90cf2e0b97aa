#pragma once
// AlcoSensor IV printouts made up for tests, benchmarks and the simulator, in the four
// forms the instrument prints (Polish wording without diacritics, lines ended by CR LF):
//   1. a single test printout, closed by "Koniec wydruku testu";
//   2. a comma-separated memory list, one line per test, ended by an empty line;
//   3. a results list ("Wyniki testow:") between two rules of underscores;
//   4. a printout that gives the last calibration before the results list, with or
//      without a repeated serial number and version.
// The same seed always gives the same text. Free texts are Windows-1250 bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorpanel::sim {

enum class IvForm { SingleTest = 1, MemoryList = 2, ResultsList = 3, CalibrationFirst = 4 };

// Day, month, two-digit year and hours and minutes: printed DD/MM/YY and hh:nn.
struct IvDateTime {
    int day = 1;
    int month = 1;
    int year = 26;
    int hour = 0;
    int minute = 0;
};

// How a test ended: with a test type, with an error line instead, or (lists only) with a
// "BLAD:" entry that gives an error text and the temperature that caused it.
enum class IvOutcome { Test, Error, Blad };

struct IvTest {
    int number = 0;
    IvOutcome outcome = IvOutcome::Test;
    std::string type;         // IvOutcome::Test
    std::string errorText;    // IvOutcome::Error and IvOutcome::Blad
    int temperature = 34;     // Test and Error; two digits
    int errorTemperature = 0; // Blad
    IvDateTime time;
    int resultCenti = 0;    // hundredths of mg/L
    int volumeDeci = 0;     // tenths of a litre
    int breathTimeDeci = 0; // tenths of a second
};

// The blank check of a single test printout.
struct IvBlankCheck {
    bool error = false; // "BLAD:" line instead of "Kontrola Czystosci:"
    std::string errorText;
    int errorTemperature = 0;
    IvDateTime time;
    bool hasValue = true; // without a value the printout carries no test line
    int valueCenti = 0;
};

struct IvPrintout {
    IvForm form = IvForm::SingleTest;
    int serialNumber = 0;
    std::string version = "2.15";
    IvDateTime calibration;
    int calibrationCenti = 10;
    int headerValueCenti = 0;  // form 2 only
    bool repeatHeader = true;  // form 4 only: serial number and version printed again
    std::vector<IvTest> tests; // form 1: exactly one
    // Form 1 only.
    IvBlankCheck blank;
    std::string subject, operatorId, place, witness, other;
};

// The record kind the parser gives each record of the printout.
int ivRecordKind(const IvPrintout& printout);
// How many records the printout yields.
std::size_t ivRecordCount(const IvPrintout& printout);

// A printout of the form; tests is the number of list entries (forms 2 to 4; form 1
// always holds one test). Outcomes vary: errors and "BLAD:" entries appear among tests.
IvPrintout generateIvPrintout(IvForm form, std::size_t tests = 3, std::uint32_t seed = 1);

// The text on the wire.
std::string formatIvPrintout(const IvPrintout& printout);

// Shorthand: formatIvPrintout(generateIvPrintout(form, tests, seed)).
std::string ivPrintoutText(IvForm form, std::size_t tests = 3, std::uint32_t seed = 1);

// "DD/MM/YY" and "hh:nn".
std::string formatIvDate(const IvDateTime& dt);
std::string formatIvTime(const IvDateTime& dt);
// Hundredths or tenths as a decimal ("0.12", "3.5"), independent of the locale.
std::string formatCenti(int centi);
std::string formatDeci(int deci);

} // namespace vorpanel::sim
