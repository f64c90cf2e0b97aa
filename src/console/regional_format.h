#pragma once
// How the window renders numbers and dates of the FST table: the locale's decimal separator,
// its short date format with the year always in four digits (the century that the year
// rule decides must stay visible), a blank and its long time format; no time at midnight.
// The table, the text page, the CSV and the workbook all take their text from here.

#include "console/logic/fst_block.h"

#include <QLocale>
#include <QString>

namespace vorpanel {

// The locale's short date format with every year field widened to four digits.
QString fourDigitYearDateFormat(const QLocale& locale);

// The locale's long time format without its time-zone field.
QString timeFormatWithoutZone(const QLocale& locale);

// The rendering rules of `locale`, as Windows-1250 text.
RegionalFormat regionalFormatOf(const QLocale& locale);

} // namespace vorpanel
