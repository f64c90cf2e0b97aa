// Finding in the text page: every step of the find bar and the running count, over pages
// built from chunks as the instruments send them.

#include "console/logic/find_query.h"
#include "console/logic/page_search.h"
#include "console/logic/text_page.h"
#include "platform/cp1250.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorpanel {
namespace {

// Both the page search functions and the running count report "no match" with this value, so the
// loops below stop on it.
constexpr std::size_t npos = FindQuery::npos;

// The page holds cp1250 bytes, so every UTF-8 literal is converted first; .value() throws if there
// is no converted text, which ends the test with an error instead of searching the wrong bytes.
std::string cp(std::string_view utf8) {
    return utf8ToCp1250(utf8).value();
}

struct SearchCase {
    const char* name;
    std::vector<std::string> chunks; // UTF-8, appended one by one
    std::string text;                // UTF-8
    bool matchCase;
    // One byte per letter in cp1250: in the first case the first line is 19 bytes, so "żółć" lies
    // at 2 and again at 19 + 2 = 21.
    std::vector<std::size_t> matches; // offsets in the page's bytes, in order
};

// Lets gtest name a failing case by its name instead of printing its vectors.
std::ostream& operator<<(std::ostream& out, const SearchCase& c) {
    return out << c.name;
}

// With case ignored, "łó" is found at 0, 5 and 10 in "ŁÓDŹ łódź Łó"; with case kept only at 10,
// since at 0 the Ó is a capital.
const SearchCase kCases[] = {
    {"PolishLettersOfEitherCase",
     {"ZAŻÓŁĆ GĘŚLĄ JAŹŃ\r\n", "zażółć gęślą jaźń\r\n"},
     "żółć",
     false,
     {2, 21}},
    {"OneLetterOfEitherCase", {"Ąbą", " ą\r\n", "Ą"}, "ą", false, {0, 2, 4, 7}},
    {"ShortTextOfEitherCase", {"ŁÓDŹ łódź", " Łó"}, "łó", false, {0, 5, 10}},
    {"ShortTextWithCase", {"ŁÓDŹ łódź", " Łó"}, "Łó", true, {10}},
    {"PolishLettersWithCase", {"ZAŻÓŁĆ\r\n", "zażółć\r\n"}, "żółć", true, {10}},
    {"CzechAndSlovakLetters", {"ČŘŽŠŤĎŇĽĹ ", "čřžšťďňľĺ"}, "žšťďňľ", false, {2, 12}},
    {"AsciiCase", {"Numer testu: 17\r\nNUMER TESTU: 18\r\n"}, "numer testu", false, {0, 17}},
    {"AsciiWithCaseMissesOtherCase", {"Numer testu\r\nNUMER TESTU\r\n"}, "NUMER", true, {13}},
    {"AcrossChunkBoundaries", {"Nr se", "ryj", "ny 0123", "45\r\n"}, "seryjny 012345", false, {3}},
    {"OverlappingMatchesEachCount", {"aaaa"}, "aa", false, {0, 1, 2}},
    {"NoMatch", {"Wynik 0.046 mg/L\r\n"}, "0.047", false, {}},
    {"EmptySearchMatchesNothing", {"abc\r\n"}, "", false, {}},
    {"NoMatchSpansALineBreak", {"Data\r\n12/12/26\r\n"}, "Data\r\n12", false, {}},
    {"NoMatchSpansAnLf", {"ab\ncd"}, "b\nc", false, {}},
    {"LongerThanThePage", {"ab"}, "abc", false, {}},
    {"EmptyPage", {}, "a", false, {}},
    {"SignsAreNotLetters", {"×÷ ß"}, "×", false, {0}},
    {"MatchAtTheVeryEnd", {"x\r\nkoniec"}, "KONIEC", false, {3}},
};

// Each chunk is appended by its own call, so matches that cross chunk boundaries check how the
// page joins them.
class PageSearch : public testing::TestWithParam<SearchCase> {
protected:
    void SetUp() override {
        for (const std::string& chunk : GetParam().chunks) {
            page.appendRaw(cp(chunk));
        }
        query = FindQuery(cp(GetParam().text), GetParam().matchCase);
    }
    TextPage page;
    FindQuery query;
};

TEST_P(PageSearch, NextVisitsEveryMatchInOrderAndGoesRound) {
    const auto& expected = GetParam().matches;
    std::vector<std::size_t> found;
    std::size_t pos = findNextInPage(page, query, 0);
    // The size cap ends a search that never comes back to its first match; EXPECT_EQ then fails on
    // the extra offset instead of the test hanging.
    while (pos != npos && found.size() <= expected.size()) {
        found.push_back(pos);
        // Starting one byte past the last match lets overlapping matches, such as "aa" at 0, 1 and
        // 2 in "aaaa", each be visited.
        pos = findNextInPage(page, query, pos + 1);
        // Going past the last match wraps to the top, so meeting the first match again means every
        // match has been seen.
        if (pos == found.front()) {
            break;
        }
    }
    EXPECT_EQ(found, expected);
}

TEST_P(PageSearch, PreviousVisitsEveryMatchBackwards) {
    const auto& expected = GetParam().matches;
    std::vector<std::size_t> found;
    std::size_t pos = findPreviousInPage(page, query, page.size());
    while (pos != npos && found.size() <= expected.size()) {
        // Matches are found backwards, so each goes to the front to keep ascending order.
        found.insert(found.begin(), pos);
        // Passing the match itself as the start moves on, since the previous search looks strictly
        // before its start.
        pos = findPreviousInPage(page, query, pos);
        if (pos == found.back()) {
            break;
        }
    }
    EXPECT_EQ(found, expected);
}

TEST_P(PageSearch, CountInSlicesOfEveryWidth) {
    // Budgets of one, two and three force many small advance calls, while npos counts in one; all
    // must reach the same total.
    for (const std::size_t budget : {std::size_t{1}, std::size_t{2}, std::size_t{3}, npos}) {
        MatchCount count;
        while (!count.advance(page, query, budget)) {
        }
        EXPECT_EQ(count.total(), GetParam().matches.size()) << "slices of " << budget;
        EXPECT_TRUE(count.complete(page, query));
        for (std::size_t i = 0; i < GetParam().matches.size(); ++i) {
            // before() counts matches starting before an offset, so the i-th match has exactly i
            // before it.
            EXPECT_EQ(count.before(page, query, GetParam().matches[i]), i);
        }
    }
}

TEST_P(PageSearch, EachMatchIsWhereItIsFound) {
    for (const std::size_t offset : GetParam().matches) {
        EXPECT_TRUE(query.matchesAt(page.text(), offset)) << offset;
    }
}

// Case names become test names, so they must stay unique identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, PageSearch, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Matches lie at 0, 4 and 8: next from 9 wraps to 0, previous from 4 gives 0 because the match at
// 4 is not before 4, and previous from 0 wraps to 8.
TEST(PageSearchSteps, NextGoesRoundToTheTopAndPreviousToTheEnd) {
    TextPage page;
    page.appendRaw("ab\r\nab\r\nab");
    const FindQuery query("AB", false);
    EXPECT_EQ(findNextInPage(page, query, 5), 8u);
    EXPECT_EQ(findNextInPage(page, query, 9), 0u);
    EXPECT_EQ(findPreviousInPage(page, query, 4), 0u);
    EXPECT_EQ(findPreviousInPage(page, query, 0), 8u);
}

// Text arriving while the bar is open: the count follows the page, and a change inside the
// counted part counts again only from where it changed.
TEST(MatchCount, FollowsAppendsAndChanges) {
    TextPage page;
    const FindQuery query("Data", false);
    MatchCount count;
    page.appendRaw("Data 1\r\nDa");
    EXPECT_TRUE(count.advance(page, query, npos));
    EXPECT_EQ(count.total(), 1u);

    // "Da" + "ta": a match across the chunk boundary is counted once it has arrived.
    const std::size_t old = page.size();
    page.appendRaw("ta 2\r\n");
    // The new match starts at 8, before the old size of 10, yet it is counted, so the recount
    // looks back over bytes before the reported point.
    count.changedFrom(old, query);
    EXPECT_FALSE(count.complete(page, query));
    EXPECT_TRUE(count.advance(page, query, npos));
    EXPECT_EQ(count.total(), 2u);

    // The count drops to 1, so the match at 8 went with the removed line.
    page.deleteLastLine();
    count.changedFrom(page.size(), query);
    EXPECT_TRUE(count.advance(page, query, npos));
    EXPECT_EQ(count.total(), 1u);

    page.clear();
    // After a clear no counted match remains, so the change is reported from offset 0.
    count.changedFrom(0, query);
    EXPECT_TRUE(count.advance(page, query, npos));
    EXPECT_EQ(count.total(), 0u);
}

TEST(MatchCount, ChangeFarBackInALongPageKeepsTheCountRight) {
    TextPage page;
    // Each line is 18 bytes, so the page holds 1,800,000 bytes and a budget of 100000 takes many
    // advance calls.
    std::string line = "Numer testu 0000\r\n";
    for (int i = 0; i < 100000; ++i) {
        page.appendRaw(line);
    }
    const FindQuery query("numer TESTU", false);
    MatchCount count;
    while (!count.advance(page, query, 100000)) {
    }
    EXPECT_EQ(count.total(), 100000u);
    // Replace the page with half of it: the count follows.
    page.setText(page.text().substr(0, 50000 * line.size()));
    count.changedFrom(0, query);
    while (!count.advance(page, query, 100000)) {
    }
    EXPECT_EQ(count.total(), 50000u);
    // 40000 lines of 18 bytes end at 720000, and exactly 40000 matches begin before it.
    EXPECT_EQ(count.before(page, query, 40000 * line.size()), 40000u);
    // A page cut short without notice is counted again rather than trusted.
    page.setText("Numer testu");
    // No changedFrom call is made here; the new 11-byte page is exactly one match at 0.
    while (!count.advance(page, query, 100000)) {
    }
    EXPECT_EQ(count.total(), 1u);
}

TEST(FindQuery, TextThatCannotMatch) {
    // Empty text, or text holding CR or LF, can never match because no match spans a line break; a
    // lone space still can.
    EXPECT_TRUE(FindQuery("", false).matchesNothing());
    EXPECT_TRUE(FindQuery("a\nb", true).matchesNothing());
    EXPECT_TRUE(FindQuery("a\r", false).matchesNothing());
    EXPECT_FALSE(FindQuery(" ", false).matchesNothing());
}

} // namespace
} // namespace vorpanel
