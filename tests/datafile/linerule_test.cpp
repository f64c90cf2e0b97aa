/*
 * Pins the line rule used by data files. splitLines breaks at CR LF, a lone CR or a lone LF, and
 * stops at the first NUL. joinLines writes CR LF after every line. rejoinLines and isJoinedForm
 * are checked against split-then-join over many random short byte strings.
 */
#include "datafile/linerule.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vorpanel {
namespace {

using namespace std::string_literals;

struct SplitCase {
    std::string bytes;
    std::vector<std::string> lines;
};

TEST(LineRule, SplitsAtEveryBreak) {
    // A final break adds no empty line, but a second break in a row does. LF followed by CR counts
    // as two breaks. Everything from the first NUL on is dropped, even an LF left after a CR.
    const SplitCase cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"\r\n\r\n", {"", ""}},
        {"\n", {""}},
        {"\r", {""}},
        {"a\n\n", {"a", ""}},
        {"a\r", {"a"}},
        {"a\0b\r\nc"s, {"a"}},
        {"ab\r\0\nc"s, {"ab"}},
        {"\0abc"s, {}},
        {"\xF1\xE6\r\n\xB3"s, {"\xF1\xE6", "\xB3"}},
    };
    for (const auto& c : cases) {
        const auto lines = splitLines(c.bytes);
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()), c.lines)
            << "bytes '" << c.bytes << "'";
    }
}

TEST(LineRule, JoinPutsCrLfAfterEveryLine) {
    EXPECT_EQ(joinLines({}), "");
    EXPECT_EQ(joinLines({""}), "\r\n");
    EXPECT_EQ(joinLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
}

TEST(LineRule, RejoinAndJoinedFormAgreeWithSplitAndJoin) {
    const char alphabet[] = {'a', '\r', '\n', '\0', '\xB3'};
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        // Lengths 0 to 8 over CR, LF, NUL, a letter and a high byte reach every mix of adjacent
        // breaks.
        std::string bytes(random() % 9, 'a');
        for (auto& c : bytes) {
            c = alphabet[random() % sizeof alphabet];
        }
        const std::string expected = joinLines(splitLines(bytes));
        EXPECT_EQ(rejoinLines(bytes), expected);
        // Joined form means splitting and joining leaves the bytes exactly as they are.
        EXPECT_EQ(isJoinedForm(bytes), expected == bytes) << "bytes of " << bytes.size();
    }
}

TEST(LineRule, JoinedForm) {
    EXPECT_TRUE(isJoinedForm(""));
    EXPECT_TRUE(isJoinedForm("a\r\n"));
    EXPECT_TRUE(isJoinedForm("\r\n\r\n"));
    EXPECT_FALSE(isJoinedForm("a"));
    EXPECT_FALSE(isJoinedForm("\n"));
    EXPECT_FALSE(isJoinedForm("a\n\r\n"));
    EXPECT_FALSE(isJoinedForm("a\rb\r\n"));
    // The NUL cuts the line before its break, so joining would give a shorter string.
    EXPECT_FALSE(isJoinedForm("a\0\r\n"s));
}

} // namespace
} // namespace vorpanel
