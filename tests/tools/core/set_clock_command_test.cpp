/*
 * Checks the clock command built from a local date and time, and the helpers that store the chosen
 * port. The command is fixed-width, "T MM/DD/YYYY HH:MM:SS\n": month comes before day, every field
 * is zero-padded, and a value that would change the width is refused with std::invalid_argument.
 * The port tests pin the ten names, how a stored setting becomes a list position, how a position
 * is written back as decimal text, and the key under which a port's binding is stored.
 */
#include "tools/core/port_choice.h"
#include "tools/core/set_clock_command.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vorpanel {
namespace {

TEST(SetClockCommand, UsesSlashesAndColonsWithLeadingZeros) {
    const std::string command = setClockCommand({2009, 7, 4, 9, 5, 6});
    EXPECT_EQ(command, "T 07/04/2009 09:05:06\n");
    // Comparing kSetClockCommandSize with a real result keeps the constant and the format in step;
    // "T 07/04/2009 09:05:06\n" is 22 characters.
    EXPECT_EQ(command.size(), kSetClockCommandSize);
}

TEST(SetClockCommand, EdgesOfEveryField) {
    struct Case {
        LocalDateTime when;
        const char* expected;
    };
    // Year 1 pads to "0001", and second 60 and 29 February 2070 are accepted, so each field is
    // only held to its width and range, with no check of the day against the month.
    const Case cases[] = {
        {{2000, 1, 1, 0, 0, 0}, "T 01/01/2000 00:00:00\n"},
        {{1999, 12, 31, 23, 59, 59}, "T 12/31/1999 23:59:59\n"},
        {{2070, 2, 29, 12, 30, 60}, "T 02/29/2070 12:30:60\n"},
        {{1, 10, 9, 8, 7, 6}, "T 10/09/0001 08:07:06\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(setClockCommand(c.when), c.expected);
    }
}

TEST(SetClockCommand, RefusesValuesThatWouldChangeItsLength) {
    // Each case puts one field just past what the other test accepts (year 0 or 10000, month 0 or
    // 13, day 0 or 32, hour -1 or 24, minute 60, second 61), so a refusal can be laid on that
    // field alone.
    const LocalDateTime bad[] = {
        {10000, 1, 1, 0, 0, 0}, {0, 1, 1, 0, 0, 0},     {2009, 13, 1, 0, 0, 0},
        {2009, 0, 1, 0, 0, 0},  {2009, 1, 32, 0, 0, 0}, {2009, 1, 0, 0, 0, 0},
        {2009, 1, 1, 24, 0, 0}, {2009, 1, 1, -1, 0, 0}, {2009, 1, 1, 0, 60, 0},
        {2009, 1, 1, 0, 0, 61},
    };
    for (const LocalDateTime& when : bad) {
        // The fields are streamed on failure so that the case that did not throw can be
        // identified.
        EXPECT_THROW(setClockCommand(when), std::invalid_argument)
            << when.year << "-" << when.month << "-" << when.day << " " << when.hour << ":"
            << when.minute << ":" << when.second;
    }
}

// The live clock's value can't be predicted, so only fixed positions are checked: after the
// two-character "T " prefix, "07/" puts the first slash at index 4, and "2009 09:" puts the first
// colon at 15.
TEST(SetClockCommand, SystemClockGivesAValidCommand) {
    const std::string command = setClockCommand(systemLocalNow());
    EXPECT_EQ(command.size(), kSetClockCommandSize);
    EXPECT_EQ(command.substr(0, 2), "T ");
    EXPECT_EQ(command[4], '/');
    EXPECT_EQ(command[7], '/');
    EXPECT_EQ(command[15], ':');
    EXPECT_EQ(command[18], ':');
    EXPECT_EQ(command.back(), '\n');
}

TEST(PortChoice, NamesComeInListOrder) {
    const auto& names = portChoiceNames();
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names.front(), "COM1");
    EXPECT_EQ(names[2], "COM3");
    EXPECT_EQ(names.back(), "COM10");
}

TEST(PortChoice, StoredValueSelectsAPosition) {
    struct Case {
        const char* stored;
        std::optional<int> position;
    };
    // Only a bare decimal from 0 to 9, with an optional leading plus, selects a position; a lone
    // or doubled sign, a minus, a space on either side, trailing letters, 10 or more, and a
    // twenty-digit number all give nothing.
    const Case cases[] = {
        {"0", 0},
        {"4", 4},
        {"9", 9},
        {"+2", 2},
        {"", std::nullopt},
        {"12", std::nullopt},
        {"10", std::nullopt},
        {"-1", std::nullopt},
        {"abc", std::nullopt},
        {"3x", std::nullopt},
        {" 3", std::nullopt},
        {"3 ", std::nullopt},
        {"+", std::nullopt},
        {"+-1", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(portChoiceFromSetting(c.stored), c.position) << '"' << c.stored << '"';
    }
}

// The inverse of the parsing: positions outside 0 to 9 throw std::out_of_range, so no text is
// produced that portChoiceFromSetting would refuse.
TEST(PortChoice, PositionIsStoredAsDecimalText) {
    EXPECT_EQ(portChoiceToSetting(0), "0");
    EXPECT_EQ(portChoiceToSetting(9), "9");
    EXPECT_THROW(portChoiceToSetting(10), std::out_of_range);
    EXPECT_THROW(portChoiceToSetting(-1), std::out_of_range);
}

// The key takes the port number counted from one, so 1 names COM1, the name at list position 0.
TEST(PortChoice, BindingKeyNamesThePortNumber) {
    EXPECT_EQ(portBindingKey(1), "Ports/COM1");
    EXPECT_EQ(portBindingKey(10), "Ports/COM10");
}

} // namespace
} // namespace vorpanel
