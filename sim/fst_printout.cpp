/*
 * Renders one test as its test-mode printout, one CR LF line per field, from the test's own fields
 * and the serial number passed in.
 */
#include "sim/fst_printout.h"

namespace vorpanel::sim {

std::string formatFstTestPrintout(const FstTest& t, int serialNumber) {
    std::string s;
    s += "------------------------\r\n";
    s += "Alco-Sensor FST\r\n";
    s += "S/N: " + std::to_string(serialNumber) + "\r\n";
    s += "Test nr: " + std::to_string(t.number) + "\r\n";
    // The printout shows the test's time; the calibration date, time and value never appear in it.
    s += "Data: " + formatFstDate(t.time) + " " + formatFstTime(t.time) + "\r\n";
    s += "Typ testu: " + t.type + "\r\n";
    s += "Status: " + t.status + "\r\n";
    s += "Wynik: " + formatMilli(t.resultMilli) + " mg/L\r\n";
    // An empty result text adds no line, so the closing rule follows the result directly.
    if (!t.resultText.empty())
        s += t.resultText + "\r\n";
    s += "------------------------\r\n\r\n";
    return s;
}

} // namespace vorpanel::sim
