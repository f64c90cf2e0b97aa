/*
 * Tests parsing of set-clock lines of the form "T MM/DD/YYYY hh:mm:ss". The table rejects any
 * field that is not zero-padded, a two-digit year, other separators, trailing text, and dates or
 * times outside the calendar or the clock.
 */
#include "sim/clock_command.h"

#include <gtest/gtest.h>

namespace vorpanel::sim {
namespace {

TEST(ClockCommand, Table) {
    struct Case {
        const char* line;
        bool valid;
    } cases[] = {
        {"T 07/04/2009 09:05:06", true},
        {"T 12/31/2026 23:59:59", true},
        {"T 02/29/2024 00:00:00", true},
        {"T 02/29/2023 00:00:00", false}, // not a leap year
        {"T 13/04/2009 09:05:06", false},
        {"T 00/04/2009 09:05:06", false},
        {"T 04/31/2009 09:05:06", false},
        {"T 07/04/2009 24:00:00", false},
        {"T 07/04/2009 09:60:00", false},
        {"T 07-04-2009 09:05:06", false}, // the FST expects slashes
        {"T 7/4/2009 9:05:06", false},
        {"T 07/04/2009 09:05:06 ", false},
        {"T 07/04/09 09:05:06", false},
        {"T 0a/04/2009 09:05:06", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ClockCommand cmd = parseClockCommand(c.line);
        EXPECT_EQ(cmd.valid, c.valid);
        // The original line is kept whether or not it parses as valid.
        EXPECT_EQ(cmd.line, c.line);
        // isClockCommand only tells clock lines from other lines, so it holds for every line in
        // the table, invalid ones included.
        EXPECT_TRUE(isClockCommand(c.line));
    }
}

TEST(ClockCommand, Fields) {
    ClockCommand c = parseClockCommand("T 12/31/2026 23:58:57");
    ASSERT_TRUE(c.valid);
    EXPECT_EQ(c.month, 12);
    EXPECT_EQ(c.day, 31);
    EXPECT_EQ(c.year, 2026);
    EXPECT_EQ(c.hour, 23);
    EXPECT_EQ(c.minute, 58);
    EXPECT_EQ(c.second, 57);
}

TEST(ClockCommand, OtherLinesAreNotClockCommands) {
    EXPECT_FALSE(isClockCommand("U"));
    // A bare "T" with no space and fields, or a lower-case t, is not a clock line.
    EXPECT_FALSE(isClockCommand("T"));
    EXPECT_FALSE(isClockCommand("t 07/04/2009 09:05:06"));
    EXPECT_FALSE(parseClockCommand("").valid);
}

} // namespace
} // namespace vorpanel::sim
