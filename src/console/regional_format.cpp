/*
 * Derives the table's rendering rules from a QLocale: a date format with widened years and a time
 * format without zone fields. Both are built once and captured by the formatting closure.
 * rewriteFields walks a Qt format and toggles a quoted state at each apostrophe, so literal text
 * is copied unchanged. It replaces each run of the field letter as a whole.
 */
#include "console/regional_format.h"

#include "platform/qt/qstring_cp1250.h"

#include <QDate>
#include <QTime>

namespace vorpanel {

namespace {

// Rewrites the fields of a Qt date-time format outside quoted literals: `field` runs are
// replaced by what `replace` gives for the run's length.
template <typename Replace>
QString rewriteFields(const QString& format, QChar field, Replace replace) {
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            out += c;
            ++i;
            continue;
        }
        if (quoted || c != field) {
            out += c;
            ++i;
            continue;
        }
        qsizetype run = 0;
        // The whole run is replaced at once, e.g. "yy" in "dd.MM.yy" gives "dd.MM.yyyy"; a run of
        // four becomes "yyyy" again.
        while (i + run < format.size() && format[i + run] == field) {
            ++run;
        }
        out += replace(run);
        i += run;
    }
    return out;
}

// Spaces that Windows-1250 lacks (narrow and thin no-break spaces) as plain blanks.
QString plainSpaces(QString text) {
    text.replace(QChar(0x202F), QLatin1Char(' '));
    text.replace(QChar(0x2009), QLatin1Char(' '));
    return text;
}

} // namespace

QString fourDigitYearDateFormat(const QLocale& locale) {
    return rewriteFields(locale.dateFormat(QLocale::ShortFormat), QLatin1Char('y'),
                         [](qsizetype) { return QStringLiteral("yyyy"); });
}

QString timeFormatWithoutZone(const QLocale& locale) {
    const QString format = rewriteFields(locale.timeFormat(QLocale::LongFormat), QLatin1Char('t'),
                                         [](qsizetype) { return QString(); });
    // simplified() collapses the blanks left around a removed zone field, e.g. "HH:mm:ss t"
    // becomes "HH:mm:ss".
    return format.simplified();
}

RegionalFormat regionalFormatOf(const QLocale& locale) {
    RegionalFormat f;
    const QString decimal = locale.decimalPoint();
    // Only a single ASCII character fits in a char; any other separator falls back to '.'.
    f.decimalSeparator = decimal.size() == 1 && decimal[0].unicode() < 0x80
                             ? static_cast<char>(decimal[0].unicode())
                             : '.';
    const QString dateFormat = fourDigitYearDateFormat(locale);
    const QString timeFormat = timeFormatWithoutZone(locale);
    f.formatDateTime = [locale, dateFormat, timeFormat](const CivilDateTime& v) {
        QString text = locale.toString(QDate(v.year, v.month, v.day), dateFormat);
        if (!v.midnight()) {
            text +=
                QLatin1Char(' ') + locale.toString(QTime(v.hour, v.minute, v.second), timeFormat);
        }
        // These spaces are replaced first, because the lossy conversion to Windows-1250 cannot
        // keep them.
        return toCp1250Lossy(plainSpaces(text));
    };
    return f;
}

} // namespace vorpanel
