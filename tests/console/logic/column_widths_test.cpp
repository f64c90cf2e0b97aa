#include "console/logic/column_widths.h"

#include <gtest/gtest.h>

namespace vorpanel {
namespace {

// The design widths scaled by the font's pixel size on the screen, never below what must fit.
TEST(ColumnWidths, ScaleWithFontAndDpiAndKeepWhatMustFit) {
    struct Case {
        const char* name;
        ColumnMeasures measures;
        ColumnWidths expected;
    };
    const std::vector<Case> cases{
        // 11 px at 96 dpi is the design itself (8.25 pt).
        {"design", {8.25, 0, 96, {}}, kDesignColumnWidths},
        {"design in pixels", {0, 11, 96, {}}, kDesignColumnWidths},
        // 9 pt at 96 dpi is 12 px: 12/11 of the design.
        {"9pt 96dpi", {9, 0, 96, {}}, {92, 59, 83, 72, 144, 67, 95}},
        // The same font at 192 dpi (200 %) is twice as wide again.
        {"9pt 192dpi", {9, 0, 192, {}}, {183, 118, 166, 144, 288, 133, 190}},
        // A header or a date wider than the scaled width widens its column only.
        {"wide header and date",
         {8.25, 0, 96, {90, 0, 0, 0, 150, 0, 0}},
         {90, 54, 76, 66, 150, 61, 87}},
        // Narrower content never narrows.
        {"narrow content", {8.25, 0, 96, {10, 10, 10, 10, 10, 10, 10}}, kDesignColumnWidths},
        // No size given: the design size on this screen.
        {"no size 144dpi", {0, 0, 144, {}}, {126, 81, 114, 99, 198, 92, 131}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(startColumnWidths(c.measures), c.expected) << c.name;
    }
}

TEST(ColumnWidths, GrowToContentOnly) {
    const ColumnWidths current{84, 54, 76, 66, 132, 61, 87};
    EXPECT_EQ(grownToContent(current, {100, 10, 76, 0, 200, 61, 90}),
              (ColumnWidths{100, 54, 76, 66, 200, 61, 90}));
}

TEST(ColumnWidths, SettingRoundTripAndRefusals) {
    const ColumnWidths w{84, 54, 76, 66, 132, 61, 87};
    EXPECT_EQ(columnWidthsSetting(w), "84,54,76,66,132,61,87");
    EXPECT_EQ(columnWidthsOfSetting("84,54,76,66,132,61,87"), w);
    for (const char* bad : {"", "84,54,76,66,132,61", "84,54,76,66,132,61,87,1",
                            "84,54,76,66,132,61,0", "84,54,76,66,132,61,-5", "a,54,76,66,132,61,87",
                            "84,54,76,66,132,61,87 ", "84;54;76;66;132;61;87"}) {
        EXPECT_FALSE(columnWidthsOfSetting(bad)) << bad;
    }
}

} // namespace
} // namespace vorpanel
