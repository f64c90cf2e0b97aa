/*
 * Checks the link components' starting state and the Polish messages, compared as Windows-1250
 * bytes converted to UTF-8. It also covers turning a device date stamp into a day count since
 * 1899-12-30, with the time of day as a fraction, and the serial port listing.
 */
#include "devicelink/alcosensor_texts.h"
#include "link_test_support.h"
#include "platform/cp1250.h"

#include <cmath>

namespace vorpanel {
namespace {

using testing::LinkTest;

// Both instrument kinds start the same way: port 1, parser on, no input file, inactive and no open
// error recorded.
TEST_F(LinkTest, NewComponentsAreInactiveOnPortOneWithTheParserOn) {
    TAlcosensorIV iv(ui);
    TAlcosensorFST fst(ui);
    for (TAlcosensor* c : {static_cast<TAlcosensor*>(&iv), static_cast<TAlcosensor*>(&fst)}) {
        EXPECT_EQ(c->PortSzeregowy, 1u);
        EXPECT_TRUE(c->ParserEnabled);
        EXPECT_TRUE(c->InputDataFile.empty());
        EXPECT_FALSE(c->GetActive());
        EXPECT_FALSE(c->LastOpenError().failed());
    }
    EXPECT_EQ(iv.InstrumentKind(), kInstrumentIv);
    EXPECT_EQ(fst.InstrumentKind(), kInstrumentFst);
}

// Each text is stored in Windows-1250, so it is converted before being compared with the UTF-8
// literal.
TEST(LinkTexts, MessagesAreExactPolishInWindows1250) {
    EXPECT_EQ(cp1250ToUtf8(portOpenFailedText(3)), "Nie można otworzyć portu COM3");
    EXPECT_EQ(cp1250ToUtf8(fileOpenFailedText("a.txt")), "Nie można otworzyć pliku: a.txt");
    EXPECT_EQ(cp1250ToUtf8(kTextTimeoutsRejected),
              "Nie można zastosować limitów czasu portu szeregowego!");
    EXPECT_EQ(cp1250ToUtf8(kTextLineStateRejected),
              "Nie można zastosować konfiguracji portu szeregowego!");
    EXPECT_EQ(cp1250ToUtf8(disconnectedText(4)), "Urządzenie zostało odłączone od portu COM4!");
    EXPECT_EQ(cp1250ToUtf8(kTextUnknownHandlerError), "Nieznany błąd w obsłudze zdarzenia");
}

// The year is two digits. Every field is narrowed to uint8_t, as in the stamp the device sends.
p_dt stamp(int day, int month, int year, int hour = 0, int minute = 0, int second = 0) {
    p_dt t;
    t.Day = static_cast<uint8_t>(day);
    t.Month = static_cast<uint8_t>(month);
    t.Year = static_cast<uint8_t>(year);
    t.Hour = static_cast<uint8_t>(hour);
    t.Minute = static_cast<uint8_t>(minute);
    t.Second = static_cast<uint8_t>(second);
    return t;
}

// A zero day or month gives 0.0. Years 0 to 70 are read as 2000 to 2070, and 71 upward as 1900s
// years. The time adds minutes over 1440: 14:05 is 845 minutes, so 845/1440 of a day.
TEST(LinkDateTime, DayCountsSince1899December30) {
    const struct {
        p_dt value;
        double expected;
    } cases[] = {
        {stamp(0, 12, 9), 0.0},                            // no day
        {stamp(31, 0, 9), 0.0},                            // no month
        {p_dt{}, 0.0},                                     // nothing received
        {stamp(31, 12, 9), 40178.0},                       // 2009-12-31
        {stamp(31, 12, 9, 14, 5), 40178.0 + 845.0 / 1440}, // 14:05
        {stamp(1, 1, 70), 62094.0},                        // 70 is 2070
        {stamp(1, 1, 71), 25934.0},                        // 71 is 1971
        {stamp(1, 1, 0), 36526.0},                         // 2000-01-01
        {stamp(29, 2, 0), 36585.0},                        // leap day of 2000
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(TAlcosensor::p_dt2datetime(c.value), c.expected)
            << int(c.value.Day) << "/" << int(c.value.Month) << "/" << int(c.value.Year);
    }
}

// Only hours and minutes enter the fraction, so 9:30:00 and 9:30:59 give the same value.
TEST(LinkDateTime, SecondsDoNotCount) {
    EXPECT_DOUBLE_EQ(TAlcosensor::p_dt2datetime(stamp(2, 1, 10, 9, 30, 0)),
                     TAlcosensor::p_dt2datetime(stamp(2, 1, 10, 9, 30, 59)));
}

// Each stamp is impossible: February 30, February 29 in the non-leap 2009, month 13, day 32, hour
// 24 and minute 60. Each must raise EConvertError instead of giving a value.
TEST(LinkDateTime, ImpossibleDatesAndTimesRaise) {
    for (const p_dt& bad : {stamp(30, 2, 9), stamp(29, 2, 9), stamp(1, 13, 9), stamp(32, 1, 9),
                            stamp(1, 1, 9, 24, 0), stamp(1, 1, 9, 12, 60)}) {
        EXPECT_THROW(TAlcosensor::p_dt2datetime(bad), EConvertError);
    }
}

// The list starts with an entry that is not a device path, so passing the check also shows the
// call replaced what was there.
TEST(LinkPortList, ListsDevicePathsOnly) {
    std::vector<std::string> list{"stale"};
    TAlcosensor::GetSerialPortList(list);
    for (const auto& path : list) {
        EXPECT_EQ(path.rfind("/dev/", 0), 0u) << path;
    }
}

} // namespace
} // namespace vorpanel
