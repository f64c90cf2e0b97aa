/*
 * Tests the language helpers the program uses to pick and show a language. These are the fallback
 * for a stored name, the fixed names and setting key it compares against, removing '&' from a
 * clicked menu caption, and building the menu items with their check marks. The last test joins
 * them the way the program would. A caption becomes a name through languageNameFromCaption, and
 * that name is then matched exactly, by languageMenuItems, against the section names.
 */
#include "lang/language.h"
#include "lang_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorpanel {
namespace {

using test::cp1250;

TEST(Language, InitialNameIsTheStoredOneOrPolski) {
    // Only an empty stored name falls back to "Polski"; any other value, even one that differs
    // just by case or is a single space, is returned unchanged.
    EXPECT_EQ(initialLanguageName(""), "Polski");
    EXPECT_EQ(initialLanguageName("English"), "English");
    EXPECT_EQ(initialLanguageName(cp1250("Česky")), cp1250("Česky"));
    // Stored as written: no trimming, no case folding.
    EXPECT_EQ(initialLanguageName(" "), " ");
    EXPECT_EQ(initialLanguageName("polski"), "polski");
}

TEST(Language, NamesTheProgramComparesWith) {
    EXPECT_EQ(kDefaultLanguage, "Polski");
    EXPECT_EQ(std::string(kCzechLanguage), cp1250("Česky"));
    EXPECT_EQ(kSlovakLanguage, "Slovensky");
    EXPECT_EQ(kLanguageSetting, "Jezyk");
}

TEST(Language, ClickedCaptionLosesEveryAmpersand) {
    const struct {
        std::string caption;
        std::string name;
    } cases[] = {
        {"Polski", "Polski"},
        {"&Polski", "Polski"},
        {"Pol&ski", "Polski"},
        {"&&Polski&", "Polski"},
        {"A & B", "A  B"},
        {"&", ""},
        {"", ""},
        {cp1250("&Česky"), cp1250("Česky")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(languageNameFromCaption(c.caption), c.name) << c.caption;
    }
}

TEST(Language, MenuMarksOnlyTheCurrentLanguage) {
    const std::vector<std::string> names = {"Polski", cp1250("Česky"), "Slovensky"};
    // The current language is compared by exact equality, so of the three names only item 1 gets
    // checked.
    const auto items = languageMenuItems(names, cp1250("Česky"));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].caption, "Polski");
    EXPECT_EQ(items[1].caption, cp1250("Česky"));
    EXPECT_EQ(items[2].caption, "Slovensky");
    EXPECT_FALSE(items[0].checked);
    EXPECT_TRUE(items[1].checked);
    EXPECT_FALSE(items[2].checked);
}

TEST(Language, MenuMarksNothingForAnUnknownLanguage) {
    const std::vector<std::string> names = {"Polski", "English"};
    // Each probe is absent from the list or differs from a listed name by case, by trailing space
    // or by being empty, so exact matching checks none of them.
    for (const char* language : {"Deutsch", "polski", "", "Polski "}) {
        for (const auto& item : languageMenuItems(names, language)) {
            EXPECT_FALSE(item.checked) << language << " / " << item.caption;
        }
    }
    EXPECT_TRUE(languageMenuItems({}, "Polski").empty());
}

TEST(Language, AnAmpersandInASectionNameMatchesNoSection) {
    // Picking "A&B" stores "AB", which no menu item and no section is named.
    const std::vector<std::string> names = {"A&B", "Polski"};
    // Every '&' is removed, as in a hot-key caption, so the name no longer equals the section it
    // came from.
    const std::string picked = languageNameFromCaption(names[0]);
    EXPECT_EQ(picked, "AB");
    for (const auto& item : languageMenuItems(names, picked)) {
        EXPECT_FALSE(item.checked);
    }
}

} // namespace
} // namespace vorpanel
