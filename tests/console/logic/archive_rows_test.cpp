// The archive page's Qt-free parts: a test's cells, the filters as a query, the
// PostgreSQL fields of the setting and the session's passwords.

#include "console/logic/archive_location.h"
#include "console/logic/archive_record.h"
#include "console/logic/archive_rows.h"
#include "console/logic/archive_texts.h"

#include <gtest/gtest.h>

namespace vorpanel {
namespace {

// Language texts as the page would load them: the captions of the first seven columns, and the
// words a test type is shown as in a row.
FstTexts texts() {
    FstTexts t;
    t.headers = {"Numer seryjny", "Protok\xF3\xB3", "Numer testu", "Wynik",
                 "Data i czas",   "Typ testu",      "Status testu"};
    t.subject = "Ilo\x9C"
                "ciowy";
    t.passive = "Pasywny";
    return t;
}

// A comma as the decimal separator and formatDateTimeFixed for dates; the expected "0,125" and
// "05.03.2024 07:08:09" below come from these two.
RegionalFormat fixed() {
    return {',', formatDateTimeFixed};
}

// The workbook of the page: numbers and dates typed as in the FST table's workbook, the
// download time a date too; what has no value stays text.
TEST(ArchiveRows, SheetValuesTypeNumbersAndDates) {
    archive::ArchiveTest fst;
    fst.serial = 1234;
    fst.testNumber = 42;
    fst.result = 0.125;
    // Going by the comment's date, the fields run seconds, minutes, hours, day, month, then the
    // year after 2000.
    fst.testTime = {9, 8, 7, 5, 3, 24}; // 2024-03-05 07:08:09
    fst.archivedAt = "2024-03-05T07:08:09Z";
    archive::ArchiveTest iv;
    iv.grammar = archive::Grammar::Iv;
    iv.serial = 7;
    iv.testNumber = 3;
    iv.testTime = {0, 0, 0, 1, 1, 0}; // 2000-01-01, midnight
    iv.archivedAt = "not a time";
    // none is a copy of iv with its time cleared, so the two differ only in having no test time.
    archive::ArchiveTest none = iv;
    none.testTime = {};
    // One header row plus one row per test gives four rows for three tests.
    const SheetValues values = archiveSheetValues({fst, iv, none});
    ASSERT_EQ(values.size(), 4u);
    using Kind = SheetValue::Kind;
    for (const SheetValue& v : values[0]) {
        EXPECT_EQ(v.kind, Kind::Text) << "the header row";
    }
    const auto& f = values[1];
    ASSERT_EQ(f.size(), kArchiveColumnCount);
    EXPECT_EQ(f[0].kind, Kind::Integer);
    EXPECT_EQ(f[0].number, 1234);
    EXPECT_EQ(f[2].number, 42);
    EXPECT_EQ(f[3].kind, Kind::Decimal3);
    EXPECT_DOUBLE_EQ(f[3].number, 0.125);
    EXPECT_EQ(f[4].kind, Kind::DateTime);
    // 2024-03-05 is day 45356 of the spreadsheet.
    EXPECT_NEAR(f[4].number, 45356 + (7 * 3600 + 8 * 60 + 9) / 86400.0, 1e-9);
    EXPECT_EQ(f[11].kind, Kind::DateTime) << "the download time, in local time";
    // archivedAt is in UTC and the cell is in local time, so the serial moves by the zone offset;
    // 1.5 days covers 45356.297 shifted by any offset up to 14 hours either way.
    EXPECT_NEAR(f[11].number, 45356, 1.5);
    for (const std::size_t c : {1, 5, 6, 7, 8, 9, 10}) {
        EXPECT_EQ(f[c].kind, Kind::Text) << c;
    }
    // A midnight time is typed Date, not DateTime: 2000-01-01 is day 36526 on the same count, with
    // no fraction.
    EXPECT_EQ(values[2][4].kind, Kind::Date);
    EXPECT_DOUBLE_EQ(values[2][4].number, 36526);
    // "not a time" does not parse, so the download cell falls back to text.
    EXPECT_EQ(values[2][11].kind, Kind::Text);
    EXPECT_EQ(values[3][4].kind, Kind::Text) << "no date received";
}

TEST(ArchiveRows, FstAndIvTestsAsTheTableShowsThem) {
    archive::ArchiveTest fst;
    fst.serial = 1234;
    fst.testNumber = 42;
    fst.protocol = "PL";
    fst.result = 0.125;
    fst.testTime = {9, 8, 7, 5, 3, 24};
    fst.testType = "Subject";
    fst.testStatus = "Sample Criteria Met";
    fst.archivedAt = "2024-03-05T07:08:09Z";
    const TableRow row = archiveRow(fst, texts(), fixed());
    ASSERT_EQ(row.size(), kArchiveColumnCount);
    EXPECT_EQ(row[0], "1234");
    EXPECT_EQ(row[1], "PL");
    EXPECT_EQ(row[2], "42");
    // 0.125 printed with the comma from fixed().
    EXPECT_EQ(row[3], "0,125");
    EXPECT_EQ(row[4], "05.03.2024 07:08:09");
    EXPECT_EQ(row[5], texts().subject) << "test types in the language's words, as in the table";
    EXPECT_EQ(row[7], "FST");
    // Column 8 holds the subject's id, which this FST test does not set.
    EXPECT_EQ(row[8], "");
    EXPECT_FALSE(row[11].empty());

    archive::ArchiveTest iv;
    iv.grammar = archive::Grammar::Iv;
    iv.serial = 7;
    iv.subjectId = "Łukasz Żak";
    iv.operatorId = "op";
    iv.testPlace = "Kraków 日本";
    iv.errorText = "E12";
    const TableRow ivRow = archiveRow(iv, texts(), fixed());
    // Nothing in iv sets a protocol or a test time, so both of those cells are empty strings.
    EXPECT_EQ(ivRow[1], "");
    EXPECT_EQ(ivRow[4], "") << "no date received";
    // For an IV test the error text fills the status column.
    EXPECT_EQ(ivRow[6], "E12");
    EXPECT_EQ(ivRow[7], "IV");
    // UTF-8 input comes out as Windows-1250 bytes, the same form the header captions use.
    EXPECT_EQ(ivRow[8], "\xA3ukasz \xAF"
                        "ak");
    EXPECT_EQ(ivRow[10], "Krak\xF3w ??") << "characters Windows-1250 lacks become '?'";

    // The five extra captions fill the header cells of columns 7 to 11, after the seven taken from
    // texts().
    const TableRows rows = archiveTableRows({fst, iv}, texts(), {"R", "B", "O", "M", "C"}, fixed());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], "Numer seryjny");
    EXPECT_EQ(rows[0][7], "R");
    EXPECT_EQ(rows[0][11], "C");
}

TEST(ArchiveRows, FiltersMakeTheQuery) {
    ArchiveFilter f;
    f.serial = 5;
    f.grammar = archive::Grammar::Iv;
    f.from = "2024-01-01";
    f.to = "2024-01-31";
    f.result = ArchiveFilter::Result::AtLeast;
    f.atLeast = 0.2;
    f.testType = "Aktywny";
    f.text = "  Kowal ";
    // Column 3 together with true asks for a descending sort by result; the text filter is trimmed
    // of its surrounding spaces.
    const archive::ArchiveQuery q = archiveQueryOf(f, 3, true);
    EXPECT_EQ(q.serial, 5);
    EXPECT_EQ(q.grammar, archive::Grammar::Iv);
    EXPECT_EQ(q.from, "2024-01-01");
    EXPECT_EQ(q.to, "2024-01-31");
    // AtLeast becomes a lower bound on the result and leaves the sign filter at Any.
    EXPECT_EQ(q.resultFrom, 0.2);
    EXPECT_EQ(q.resultSign, archive::ArchiveResult::Any);
    EXPECT_EQ(q.testType, "Aktywny");
    EXPECT_EQ(q.text, "Kowal");
    EXPECT_EQ(q.sort, archive::ArchiveSort::Result);
    EXPECT_TRUE(q.descending);

    ArchiveFilter positive;
    positive.result = ArchiveFilter::Result::Positive;
    const archive::ArchiveQuery p = archiveQueryOf(positive, 4, false);
    EXPECT_EQ(p.resultSign, archive::ArchiveResult::Positive);
    // Filters that are not set stay empty optionals in the query.
    EXPECT_FALSE(p.from);
    EXPECT_FALSE(p.resultFrom);
    EXPECT_EQ(p.sort, archive::ArchiveSort::TestTime);
    // A column with no sort of its own, such as 99, falls back to test time.
    EXPECT_EQ(archiveQueryOf({}, 99, false).sort, archive::ArchiveSort::TestTime);
    EXPECT_EQ(archiveSortOfColumn(6), archive::ArchiveSort::TestStatus);
    EXPECT_EQ(archiveSortOfColumn(11), archive::ArchiveSort::ArchivedAt);
}

TEST(ArchiveLocation, PostgresFieldsBothWays) {
    struct Case {
        PostgresFields fields;
        const char* url;
    };
    // Each case is checked both ways. An empty port or user is left out of the URL. A host
    // starting with '/' is a socket folder and moves, percent-encoded, into a host= parameter with
    // the port beside it. An IPv6 host is bracketed, and options are kept as the query.
    const Case cases[] = {
        {{"db.example", "5433", "archive", "desk", ""},
         "postgresql://desk@db.example:5433/archive"},
        {{"db.example", "", "archive", "", ""}, "postgresql://db.example/archive"},
        {{"/run/postgresql", "5432", "arch", "ola", ""},
         "postgresql://ola@/arch?host=%2Frun%2Fpostgresql&port=5432"},
        {{"::1", "5432", "a", "u", "sslmode=require"},
         "postgresql://u@[::1]:5432/a?sslmode=require"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(postgresUrl(c.fields), c.url);
        EXPECT_EQ(postgresFieldsOf(c.url), c.fields) << c.url;
    }
    // A password in a URL is not shown in the fields, and does not come back.
    const PostgresFields f = postgresFieldsOf("postgresql://desk:secret@h/db?password=x&a=b");
    EXPECT_EQ(f.user, "desk");
    // The password=x parameter is dropped from the options, while a=b is kept.
    EXPECT_EQ(f.options, "a=b");
    EXPECT_EQ(postgresUrl(f).find("secret"), std::string::npos);
    // The test cluster's form: everything in parameters.
    const PostgresFields p = postgresFieldsOf("postgresql:///arch?host=/tmp/pg&port=5999&user=u");
    EXPECT_EQ(p.host, "/tmp/pg");
    EXPECT_EQ(p.port, "5999");
    EXPECT_EQ(p.database, "arch");
    EXPECT_EQ(p.user, "u");
}

TEST(ArchiveLocation, PasswordsOfTheSessionOnly) {
    // This is one instance for the whole process, so what is set here outlives the test; the URL
    // is used only here, so it starts with no password.
    SessionPasswords& passwords = SessionPasswords::instance();
    const std::string url = "postgresql://u@h/db-password-test";
    EXPECT_FALSE(passwords.has(url));
    EXPECT_EQ(passwords.withPassword(url), url);
    passwords.set(url, "p&w d");
    // The password is appended as a percent-encoded parameter: '&' becomes %26 and the space
    // becomes %20.
    EXPECT_EQ(passwords.withPassword(url), url + "?password=p%26w%20d");
    // Passwords are kept per exact URL; adding a query makes a different key, which comes back
    // unchanged.
    EXPECT_EQ(passwords.withPassword(url + "?a=b"), url + "?a=b") << "another location";
    // An empty location gives the archive's default, and a file path passes unchanged.
    EXPECT_EQ(archiveLocationOf(""), archive::defaultArchiveLocation());
    EXPECT_EQ(archiveLocationOf("/x.sqlite"), "/x.sqlite");
    // Server messages about a missing or refused password ask for one; other connection failures
    // do not.
    EXPECT_TRUE(wantsPassword("fe_sendauth: no password supplied"));
    EXPECT_TRUE(wantsPassword("FATAL:  password authentication failed for user \"u\""));
    EXPECT_FALSE(wantsPassword("could not connect to server"));
}

TEST(ArchiveRecord, FieldsThenTheRawBytes) {
    ArchivePageTexts t;
    t.columns = {"Rodzaj", "Badany", "Operator", "Miejsce", "Pobrano"};
    t.rawHeading = "Surowe";
    t.noRaw = "Brak";
    t.witness = "\x8Cwiadek";
    t.download = "Pobranie";
    archive::ArchiveTest iv;
    iv.grammar = archive::Grammar::Iv;
    iv.serial = 3;
    iv.witness = "Świadek Jan";
    iv.download = "d7";
    // The single raw record carries the same "d7" as iv.download, and its bytes are printed under
    // the raw heading with the escape byte shown as <1B>.
    const std::string withRaw =
        archiveRecordText(iv, t, texts(), fixed(), {{"d7", 1, "", "", "", "AB\x1b\r\n", ""}});
    // Each field is written as "label: value" followed by CR LF; the UTF-8 witness comes out in
    // the same single-byte form as its label.
    EXPECT_NE(withRaw.find("\x8Cwiadek: \x8Cwiadek Jan\r\n"), std::string::npos) << withRaw;
    EXPECT_NE(withRaw.find("Pobranie: d7\r\n"), std::string::npos);
    EXPECT_NE(withRaw.find("Surowe:\r\nAB<1B>\r\n"), std::string::npos) << withRaw;
    const std::string without = archiveRecordText(iv, t, texts(), fixed(), {});
    // With no raw record, the heading is followed by the noRaw text.
    EXPECT_NE(without.find("Surowe:\r\nBrak\r\n"), std::string::npos) << without;
    // withValue replaces every %1, not only the first.
    EXPECT_EQ(withValue("Testów: %1 (%1)", "12"), "Testów: 12 (12)");
}

} // namespace
} // namespace vorpanel
