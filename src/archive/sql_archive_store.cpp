// The archive store over any SQL engine: migrations, batches, queries. Every statement
// here is the same text for SQLite and PostgreSQL.

#include "archive/archive_migrations.h"
#include "archive/archive_store.h"
#include "archive/sql_connection.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace vorpanel::archive {

namespace {

// The order here is the order of testParams() and of the row indexes in testOfRow();
// kTestColumnCount must match the number of names.
constexpr const char* kTestColumns =
    "grammar, serial, test_number, record_kind, test_key, test_time, download, position, "
    "archived_at, test_type, result, protocol, test_status, result_text, tests_count, "
    "column3, tests_total, records_received, version, subject_id, operator_id, test_place, "
    "witness, other, error_text, temperature, error_temperature, calibration_value, "
    "blank_value, breath_volume, breath_time, header_value, calibration_time, "
    "calibration_key, blank_time, blank_key";
constexpr int kTestColumnCount = 36;

// Numbered placeholders: placeholders(3) gives "$1, $2, $3".
std::string placeholders(int count) {
    std::string out;
    for (int i = 1; i <= count; ++i) {
        out += (i > 1 ? ", $" : "$") + std::to_string(i);
    }
    return out;
}

// The received numbers of a date and time, so that any time has a key: "Y-M-D h:m:s".
std::string timeKey(const ArchiveTime& t) {
    char text[40];
    // There is no zero padding: fields 24, 3, 5, 9, 7, 0 give "24-3-5 9:7:0". Keys are compared
    // only for equality, never ordered.
    std::snprintf(text, sizeof text, "%u-%u-%u %u:%u:%u", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

// A null key, or one that does not parse all six numbers, gives a default ArchiveTime.
ArchiveTime timeOfKey(const std::optional<std::string>& key) {
    ArchiveTime t;
    if (!key) {
        return t;
    }
    unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (std::sscanf(key->c_str(), "%u-%u-%u %u:%u:%u", &y, &mo, &d, &h, &mi, &s) == 6) {
        // The values are listed second first and year last, in the order of ArchiveTime's members.
        t = {static_cast<uint8_t>(s), static_cast<uint8_t>(mi), static_cast<uint8_t>(h),
             static_cast<uint8_t>(d), static_cast<uint8_t>(mo), static_cast<uint8_t>(y)};
    }
    return t;
}

SqlValue text(const std::optional<std::string>& value) {
    // An empty optional becomes SQL NULL and not an empty string.
    return value ? SqlValue(*value) : SqlValue();
}
SqlValue optionalText(const std::optional<std::string>& value) {
    return text(value);
}
SqlValue isoOrNull(const ArchiveTime& t) {
    // NULL whenever isoTimeOf gives no value.
    return text(isoTimeOf(t));
}

// A null value, or one not starting with digits, gives 0; only the leading integer is read, so
// "12.5" gives 12.
int64_t integerOf(const std::optional<std::string>& value) {
    int64_t number = 0;
    if (value) {
        std::from_chars(value->data(), value->data() + value->size(), number);
    }
    return number;
}

double realOf(const std::optional<std::string>& value) {
    if (!value) {
        return 0.0;
    }
    double number = 0.0;
    const auto result = std::from_chars(value->data(), value->data() + value->size(), number);
    if (result.ec != std::errc()) {
        // from_chars rejects forms such as a leading '+' or whitespace that strtod accepts, so
        // "+1.5" still gives 1.5; text strtod cannot read gives 0.
        return std::strtod(value->c_str(), nullptr);
    }
    return number;
}

std::string stringOf(const std::optional<std::string>& value) {
    // A NULL column becomes an empty string.
    return value.value_or("");
}

// Builds the 36 values in kTestColumns order. Fst-only columns are NULL for other grammars and the
// others are NULL for Fst, so each row carries only its own grammar's fields.
SqlParams testParams(const ArchiveTest& t, const std::string& archivedAt) {
    const bool fst = t.grammar == Grammar::Fst;
    auto fstInt = [&](int64_t v) { return fst ? SqlValue(v) : SqlValue(); };
    auto fstText = [&](const std::optional<std::string>& v) { return fst ? text(v) : SqlValue(); };
    auto ivInt = [&](int64_t v) { return fst ? SqlValue() : SqlValue(v); };
    auto ivReal = [&](double v) { return fst ? SqlValue() : SqlValue(v); };
    auto ivText = [&](const std::optional<std::string>& v) { return fst ? SqlValue() : text(v); };
    return {
        std::string(grammarName(t.grammar)),
        int64_t{t.serial},
        int64_t{t.testNumber},
        int64_t{t.recordKind},
        timeKey(t.testTime),
        isoOrNull(t.testTime),
        t.download,
        int64_t{t.position},
        archivedAt,
        text(t.testType),
        t.result,
        fstText(t.protocol),
        fstText(t.testStatus),
        fstText(t.resultText),
        fstInt(t.testsCount),
        fstInt(t.column3),
        fstInt(t.testsTotal),
        fstInt(t.recordsReceived),
        ivText(t.version),
        ivText(t.subjectId),
        ivText(t.operatorId),
        ivText(t.testPlace),
        ivText(t.witness),
        ivText(t.other),
        ivText(t.errorText),
        ivInt(t.temperature),
        ivInt(t.errorTemperature),
        ivReal(t.calibrationValue),
        ivReal(t.blankValue),
        ivReal(t.breathVolume),
        ivReal(t.breathTime),
        ivReal(t.headerValue),
        fst ? SqlValue() : isoOrNull(t.calibrationTime),
        fst ? SqlValue() : SqlValue(timeKey(t.calibrationTime)),
        fst ? SqlValue() : isoOrNull(t.blankTime),
        fst ? SqlValue() : SqlValue(timeKey(t.blankTime)),
    };
}

ArchiveTest testOfRow(const SqlRow& r) {
    ArchiveTest t;
    // An unknown or NULL grammar name reads as Fst.
    t.grammar = grammarFromName(stringOf(r[0])).value_or(Grammar::Fst);
    t.serial = static_cast<int32_t>(integerOf(r[1]));
    t.testNumber = static_cast<int32_t>(integerOf(r[2]));
    t.recordKind = static_cast<int>(integerOf(r[3]));
    t.testTime = timeOfKey(r[4]);
    // r[5] is test_time, made from the key.
    t.download = stringOf(r[6]);
    t.position = static_cast<int>(integerOf(r[7]));
    t.archivedAt = stringOf(r[8]);
    t.testType = r[9];
    t.result = realOf(r[10]);
    t.protocol = r[11];
    t.testStatus = r[12];
    t.resultText = r[13];
    t.testsCount = static_cast<int32_t>(integerOf(r[14]));
    t.column3 = static_cast<int32_t>(integerOf(r[15]));
    t.testsTotal = static_cast<int>(integerOf(r[16]));
    t.recordsReceived = static_cast<int>(integerOf(r[17]));
    t.version = r[18];
    t.subjectId = r[19];
    t.operatorId = r[20];
    t.testPlace = r[21];
    t.witness = r[22];
    t.other = r[23];
    t.errorText = r[24];
    t.temperature = static_cast<int32_t>(integerOf(r[25]));
    t.errorTemperature = static_cast<int32_t>(integerOf(r[26]));
    t.calibrationValue = realOf(r[27]);
    t.blankValue = realOf(r[28]);
    t.breathVolume = realOf(r[29]);
    t.breathTime = realOf(r[30]);
    t.headerValue = realOf(r[31]);
    // r[32] and r[34] hold the ISO forms; the times are rebuilt from their keys in r[33] and
    // r[35].
    t.calibrationTime = timeOfKey(r[33]);
    t.blankTime = timeOfKey(r[35]);
    return t;
}

const char* sortColumn(ArchiveSort sort) {
    // Only these fixed column names are spliced into ORDER BY; a value not listed falls back to
    // test_time.
    switch (sort) {
    case ArchiveSort::TestTime:
        return "test_time";
    case ArchiveSort::Serial:
        return "serial";
    case ArchiveSort::TestNumber:
        return "test_number";
    case ArchiveSort::Result:
        return "result";
    case ArchiveSort::Grammar:
        return "grammar";
    case ArchiveSort::TestType:
        return "test_type";
    case ArchiveSort::Protocol:
        return "protocol";
    case ArchiveSort::Subject:
        return "subject_id";
    case ArchiveSort::Operator:
        return "operator_id";
    case ArchiveSort::Place:
        return "test_place";
    case ArchiveSort::ArchivedAt:
        return "archived_at";
    case ArchiveSort::TestStatus:
        return "test_status";
    }
    return "test_time";
}

// "2024-03-05", "2024-03-05T14:07" or "2024-03-05 14:07:09" as the ISO text stored.
std::string isoBound(const std::string& value, bool upper, const std::string& location) {
    // "2024-03-05 14:07" becomes "2024-03-05T14:07", which then has to match the fixed shape in
    // kShape.
    std::string iso = value;
    if (iso.size() > 10 && iso[10] == ' ') {
        iso[10] = 'T';
    }
    static const std::string kShape = "dddd-dd-ddTdd:dd:dd";
    // Only a bare date, a date with minutes, or a date with seconds is accepted; a length of 13
    // fails here before any character is checked.
    const bool lengthFits = iso.size() == 10 || iso.size() == 16 || iso.size() == 19;
    bool fits = lengthFits;
    for (std::size_t i = 0; fits && i < iso.size(); ++i) {
        fits = kShape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(iso[i])) != 0
                                : iso[i] == kShape[i];
    }
    if (!fits) {
        throw ArchiveError(ArchiveError::Kind::Failed,
                           "archive '" + location + "': '" + value +
                               "' is no date (YYYY-MM-DD, optionally with THH:MM[:SS])");
    }
    if (upper) {
        // The last second of the day or minute given.
        iso += iso.size() == 10 ? "T23:59:59" : iso.size() == 16 ? ":59" : "";
    }
    // As an upper bound "2024-03-05" becomes "2024-03-05T23:59:59", so a test at any time on that
    // day still passes test_time <= bound.
    return iso;
}

// Lowercases byte by byte and escapes %, _ and backslash for the ESCAPE '\' clause in whereOf():
// "50%_A" gives "%50\%\_a%", which matches the text anywhere in the value.
std::string likePattern(const std::string& text) {
    std::string pattern = "%";
    for (const char c : text) {
        if (c == '%' || c == '_' || c == '\\') {
            pattern += '\\';
        }
        pattern += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return pattern + "%";
}

// Collects AND-joined conditions with numbered parameters. Each add() pushes exactly one parameter
// and puts the same $n in place of every '?', so the four-column text search uses one parameter
// four times.
struct Where {
    std::string sql;
    SqlParams params;
    void add(const std::string& condition, SqlValue value) {
        params.push_back(std::move(value));
        const std::string n = "$" + std::to_string(params.size());
        std::string filled;
        for (std::size_t i = 0; i < condition.size(); ++i) {
            if (condition[i] == '?') {
                filled += n;
            } else {
                filled += condition[i];
            }
        }
        sql += (sql.empty() ? " WHERE " : " AND ") + filled;
    }
};

class SqlArchiveStore : public ArchiveStore {
public:
    SqlArchiveStore(std::unique_ptr<SqlConnection> connection, const OpenOptions& options)
        : db_(std::move(connection)) {
        // A migrateTo of 0 or below means the latest schema version.
        migrate(options.migrateTo > 0 ? options.migrateTo : latestSchemaVersion());
    }

    std::string location() const override { return db_->location(); }

    int schemaVersion() override {
        db_->ensureConnected();
        return currentVersion();
    }

    StoreCounts store(const ArchiveBatch& batch) override {
        db_->ensureConnected();
        StoreCounts counts;
        // One archived_at for the whole batch, so tests archived together share it.
        const std::string archivedAt = utcNow();
        // Statics are built once; their text stays the same for every call.
        static const std::string insertDownload =
            "INSERT INTO downloads (id, grammar, started_at, ended_at, port, device, mode, "
            "serial, protocol, tests_total, records_received, complete, session, capture) "
            "VALUES (" +
            placeholders(14) +
            ") ON CONFLICT (id) DO UPDATE SET ended_at = excluded.ended_at, "
            "serial = excluded.serial, protocol = excluded.protocol, "
            "tests_total = excluded.tests_total, records_received = excluded.records_received, "
            "complete = excluded.complete";
        // ON CONFLICT DO NOTHING without a target skips a row on any unique conflict, and
        // execute() then reports 0 changed rows.
        static const std::string insertTest = std::string("INSERT INTO tests (") + kTestColumns +
                                              ") VALUES (" + placeholders(kTestColumnCount) +
                                              ") ON CONFLICT DO NOTHING";
        static const std::string insertSeen =
            "INSERT INTO download_tests (download, position, grammar, serial, test_number, "
            "record_kind, test_key) VALUES (" +
            placeholders(7) + ") ON CONFLICT DO NOTHING";
        static const std::string insertChunk =
            "INSERT INTO raw_chunks (capture, sequence, received_at, mode, port, bytes, session) "
            "VALUES (" +
            placeholders(7) + ") ON CONFLICT DO NOTHING";
        static const std::string insertSession =
            "INSERT INTO sessions (id, started_at, ended_at, host, program) VALUES (" +
            placeholders(5) + ") ON CONFLICT (id) DO UPDATE SET ended_at = excluded.ended_at";
        // The whole batch is one transaction. Any exception rolls all of it back and rethrows, so
        // ArchiveWriter queues the batch again and nothing is half-stored.
        db_->begin();
        try {
            for (const ArchiveSession& s : batch.sessions) {
                db_->execute(insertSession, {s.id, s.startedAt,
                                             s.endedAt.empty() ? SqlValue() : SqlValue(s.endedAt),
                                             s.host, s.program});
            }
            for (const ArchiveDownload& d : batch.downloads) {
                db_->execute(
                    insertDownload,
                    {d.id, std::string(grammarName(d.grammar)), d.startedAt,
                     d.endedAt.empty() ? SqlValue() : SqlValue(d.endedAt), d.port, d.device, d.mode,
                     d.serial ? SqlValue(int64_t{*d.serial}) : SqlValue(), optionalText(d.protocol),
                     int64_t{d.testsTotal}, int64_t{d.recordsReceived}, int64_t{d.complete ? 1 : 0},
                     d.session.empty() ? SqlValue() : SqlValue(d.session),
                     d.capture.empty() ? SqlValue() : SqlValue(d.capture)});
            }
            for (const ArchiveTest& t : batch.tests) {
                if (db_->execute(insertTest, testParams(t, archivedAt)) > 0) {
                    ++counts.added;
                } else {
                    ++counts.already;
                }
                // The link row is written for every test, new or already archived, so each
                // download keeps the tests it received.
                db_->execute(insertSeen,
                             {t.download, int64_t{t.position}, std::string(grammarName(t.grammar)),
                              int64_t{t.serial}, int64_t{t.testNumber}, int64_t{t.recordKind},
                              timeKey(t.testTime)});
            }
            for (const ArchiveChunk& c : batch.chunks) {
                db_->execute(insertChunk,
                             {c.capture, c.sequence, c.receivedAt, c.mode, c.port, SqlBlob{c.bytes},
                              c.session.empty() ? SqlValue() : SqlValue(c.session)});
            }
            db_->commit();
        } catch (...) {
            db_->rollback();
            throw;
        }
        return counts;
    }

    std::size_t count(const ArchiveQuery& query) override {
        db_->ensureConnected();
        const Where where = whereOf(query);
        const auto rows = db_->query("SELECT count(*) FROM tests" + where.sql, where.params);
        // No row at all counts as 0.
        return rows.empty() ? 0 : static_cast<std::size_t>(integerOf(rows[0][0]));
    }

    std::vector<ArchiveTest> list(const ArchiveQuery& query, const ArchivePage& page) override {
        db_->ensureConnected();
        SqlParams params;
        const std::string sql = listSql(query, page, params);
        std::vector<ArchiveTest> tests;
        for (const SqlRow& row : db_->query(sql, params)) {
            tests.push_back(testOfRow(row));
        }
        return tests;
    }

    std::vector<int32_t> serials(std::optional<Grammar> grammar) override {
        db_->ensureConnected();
        Where where;
        // Without a grammar, serials from every grammar are listed.
        if (grammar) {
            where.add("grammar = ?", std::string(grammarName(*grammar)));
        }
        std::vector<int32_t> out;
        for (const SqlRow& row :
             db_->query("SELECT DISTINCT serial FROM tests" + where.sql + " ORDER BY serial",
                        where.params)) {
            out.push_back(static_cast<int32_t>(integerOf(row[0])));
        }
        return out;
    }

    std::vector<std::string> testTypes() override {
        db_->ensureConnected();
        std::vector<std::string> out;
        for (const SqlRow& row :
             db_->query("SELECT DISTINCT test_type FROM tests WHERE test_type IS NOT NULL AND "
                        "test_type <> '' ORDER BY test_type")) {
            out.push_back(stringOf(row[0]));
        }
        return out;
    }

    // Gives the zero-based index of the keyed test in the list() order under the same filters. It
    // returns nullopt when the filters exclude the test.
    std::optional<std::size_t> positionOf(const ArchiveQuery& query,
                                          const ArchiveTestKey& key) override {
        db_->ensureConnected();
        Where where = whereOf(query);
        // The row number over the whole ordered list: the same order as list() gives.
        std::string sql = "SELECT place FROM (SELECT grammar, serial, test_number, record_kind, "
                          "test_key, row_number() OVER (ORDER BY " +
                          orderOf(query) + ") AS place FROM tests" + where.sql + ") ranked";
        // The key's parameters take numbers after the filter parameters, so $n stays unique across
        // the statement.
        SqlParams params = std::move(where.params);
        const auto param = [&](SqlValue value) {
            params.push_back(std::move(value));
            return "$" + std::to_string(params.size());
        };
        sql += " WHERE grammar = " + param(std::string(grammarName(key.grammar)));
        sql += " AND serial = " + param(int64_t{key.serial});
        sql += " AND test_number = " + param(int64_t{key.testNumber});
        sql += " AND record_kind = " + param(int64_t{key.recordKind});
        sql += " AND test_key = " + param(timeKey(key.testTime));
        const auto rows = db_->query(sql, params);
        if (rows.empty() || !rows[0][0]) {
            return std::nullopt;
        }
        // row_number() counts from 1; a place of 1 gives index 0.
        return static_cast<std::size_t>(integerOf(rows[0][0]) - 1);
    }

    std::vector<ArchiveDownload> downloads() override {
        db_->ensureConnected();
        std::vector<ArchiveDownload> out;
        for (const SqlRow& r : db_->query(
                 "SELECT id, grammar, started_at, ended_at, port, device, mode, serial, protocol, "
                 "tests_total, records_received, complete, session, capture FROM downloads "
                 "ORDER BY started_at, id")) {
            ArchiveDownload d;
            d.id = stringOf(r[0]);
            d.grammar = grammarFromName(stringOf(r[1])).value_or(Grammar::Fst);
            d.startedAt = stringOf(r[2]);
            d.endedAt = stringOf(r[3]);
            d.port = stringOf(r[4]);
            d.device = stringOf(r[5]);
            d.mode = stringOf(r[6]);
            // A NULL serial stays an empty optional.
            if (r[7]) {
                d.serial = static_cast<int32_t>(integerOf(r[7]));
            }
            d.protocol = r[8];
            d.testsTotal = static_cast<int>(integerOf(r[9]));
            d.recordsReceived = static_cast<int>(integerOf(r[10]));
            d.complete = integerOf(r[11]) != 0;
            d.session = stringOf(r[12]);
            d.capture = stringOf(r[13]);
            out.push_back(std::move(d));
        }
        return out;
    }

    std::vector<ArchiveChunk> chunks(const std::string& capture) override {
        db_->ensureConnected();
        // The capture is passed as $1; chunks come back in sequence order.
        return chunkRows("WHERE capture = $1 ORDER BY sequence", capture);
    }

    std::vector<ArchiveSession> sessions(const std::string& host) override {
        db_->ensureConnected();
        Where where;
        // An empty host lists the sessions of every host.
        if (!host.empty()) {
            where.add("host = ?", host);
        }
        std::vector<ArchiveSession> out;
        for (const SqlRow& r : db_->query("SELECT id, started_at, ended_at, host, program FROM "
                                          "sessions" +
                                              where.sql + " ORDER BY started_at DESC, id DESC",
                                          where.params)) {
            out.push_back(
                {stringOf(r[0]), stringOf(r[1]), stringOf(r[2]), stringOf(r[3]), stringOf(r[4])});
        }
        return out;
    }

    std::vector<ArchiveChunk> sessionChunks(const std::string& session) override {
        db_->ensureConnected();
        // Capture ids begin with the time they were made, and one link is active at a time.
        return chunkRows("WHERE session = $1 ORDER BY capture, sequence", session);
    }

    std::string queryPlan(const ArchiveQuery& query, const ArchivePage& page) override {
        db_->ensureConnected();
        SqlParams params;
        const std::string sql = listSql(query, page, params);
        return db_->explain(sql, params);
    }

private:
    // condition must use $1 as its only parameter, which is bound to value.
    std::vector<ArchiveChunk> chunkRows(const std::string& condition, const std::string& value) {
        std::vector<ArchiveChunk> out;
        for (const SqlRow& r : db_->query("SELECT capture, sequence, received_at, mode, port, "
                                          "bytes, session FROM raw_chunks " +
                                              condition,
                                          {value})) {
            // The bytes column arrives already decoded by the connection's query(), so stringOf
            // holds raw bytes.
            out.push_back({stringOf(r[0]), integerOf(r[1]), stringOf(r[2]), stringOf(r[3]),
                           stringOf(r[4]), stringOf(r[5]), stringOf(r[6])});
        }
        return out;
    }

    // Each set field adds one condition, and the order of the checks fixes the $ numbers: a query
    // with serial and grammar binds $1 to serial and $2 to grammar.
    Where whereOf(const ArchiveQuery& q) const {
        Where where;
        if (q.serial) {
            where.add("serial = ?", int64_t{*q.serial});
        }
        if (q.grammar) {
            where.add("grammar = ?", std::string(grammarName(*q.grammar)));
        }
        if (q.from) {
            where.add("test_time >= ?", isoBound(*q.from, false, location()));
        }
        if (q.to) {
            where.add("test_time <= ?", isoBound(*q.to, true, location()));
        }
        if (!q.text.empty()) {
            where.add("(lower(subject_id) LIKE ? ESCAPE '\\' OR lower(operator_id) LIKE ? "
                      "ESCAPE '\\' OR lower(test_place) LIKE ? ESCAPE '\\' OR lower(protocol) "
                      "LIKE ? ESCAPE '\\')",
                      likePattern(q.text));
        }
        if (q.resultFrom) {
            where.add("result >= ?", *q.resultFrom);
        }
        if (q.resultTo) {
            where.add("result <= ?", *q.resultTo);
        }
        if (q.download) {
            where.add("download = ?", *q.download);
        }
        if (q.resultSign == ArchiveResult::Positive) {
            where.add("result > ?", 0.0);
        } else if (q.resultSign == ArchiveResult::Negative) {
            where.add("(result IS NULL OR result <= ?)", 0.0);
        }
        if (q.testType) {
            where.add("test_type = ?", *q.testType);
        }
        return where;
    }

    // The sort column, then the identity, so that every order is total.
    static std::string orderOf(const ArchiveQuery& query) {
        // Empty values sort first going up and last going down in both engines.
        const std::string direction = query.descending ? " DESC NULLS LAST" : " ASC NULLS FIRST";
        // Sorting by serial ascending gives "serial ASC NULLS FIRST, test_time ASC NULLS FIRST,
        // test_number ..., record_kind ..., grammar ..., test_key ...".
        std::string order = sortColumn(query.sort) + direction;
        for (const char* column :
             {"test_time", "serial", "test_number", "record_kind", "grammar", "test_key"}) {
            // The sort column is skipped among the tie-breakers so it does not appear twice.
            if (column != std::string(sortColumn(query.sort))) {
                order += std::string(", ") + column + direction;
            }
        }
        return order;
    }

    std::string listSql(const ArchiveQuery& query, const ArchivePage& page,
                        SqlParams& params) const {
        Where where = whereOf(query);
        std::string sql = std::string("SELECT ") + kTestColumns + " FROM tests" + where.sql +
                          " ORDER BY " + orderOf(query);
        // LIMIT and OFFSET parameters are numbered after the filters: with two filters, limit 50
        // and offset 100, LIMIT is $3 and OFFSET is $4.
        params = std::move(where.params);
        if (page.limit) {
            params.push_back(static_cast<int64_t>(*page.limit));
            sql += " LIMIT $" + std::to_string(params.size());
        } else if (page.offset > 0) {
            // "No limit" is spelled differently by the engines; a limit beyond any table
            // means the same in both.
            params.push_back(int64_t{INT64_MAX});
            sql += " LIMIT $" + std::to_string(params.size());
        }
        if (page.offset > 0) {
            params.push_back(static_cast<int64_t>(page.offset));
            sql += " OFFSET $" + std::to_string(params.size());
        }
        return sql;
    }

    int currentVersion() {
        // No schema_version table means version 0.
        if (!db_->hasTable("schema_version")) {
            return 0;
        }
        // max() over an empty table gives NULL, which integerOf turns into 0.
        const auto rows = db_->query("SELECT max(version) FROM schema_version");
        return rows.empty() ? 0 : static_cast<int>(integerOf(rows[0][0]));
    }

    void refuseNewer(int version) {
        if (version > latestSchemaVersion()) {
            // Thrown before any write, so a newer archive stays unchanged.
            throw ArchiveError(
                ArchiveError::Kind::NewerSchema,
                "the archive '" + location() + "' has schema version " + std::to_string(version) +
                    ", made by a newer Vorpanel; this one knows up to version " +
                    std::to_string(latestSchemaVersion()) + ". It was left unchanged.");
        }
    }

    void migrate(int target) {
        // Read first: an archive that is up to date, or newer, is not written to at all.
        int version = currentVersion();
        refuseNewer(version);
        if (version >= target) {
            return;
        }
        // The version is read again after locking, because another opener may have migrated
        // between the first read and the lock.
        db_->beginExclusive();
        try {
            db_->execute("CREATE TABLE IF NOT EXISTS schema_version ("
                         "version INTEGER PRIMARY KEY, applied_at TEXT NOT NULL)");
            version = currentVersion();
            refuseNewer(version);
            for (const Migration& migration : archiveMigrations()) {
                // Migrations run in list order, skipping those already applied and those above
                // target: from version 2 to target 4, only 3 and 4 run. Each one records its
                // version in the same transaction.
                if (migration.version <= version || migration.version > target) {
                    continue;
                }
                for (const std::string& statement : migration.statements) {
                    db_->execute(statement);
                }
                db_->execute("INSERT INTO schema_version (version, applied_at) VALUES ($1, $2)",
                             {int64_t{migration.version}, utcNow()});
            }
            // Either every pending migration and its version row is committed, or the rollback
            // leaves the archive as it was.
            db_->commit();
        } catch (...) {
            db_->rollback();
            throw;
        }
    }

    std::unique_ptr<SqlConnection> db_;
};

} // namespace

int latestSchemaVersion() {
    // This takes the last entry as the newest, so archiveMigrations() must end with the highest
    // version.
    return archiveMigrations().back().version;
}

std::unique_ptr<ArchiveStore> openArchiveStore(const std::string& location,
                                               const OpenOptions& options) {
    if (location.empty()) {
        throw ArchiveError(ArchiveError::Kind::Unavailable, "no archive location given");
    }
    // A PostgreSQL location opens a libpq connection; any other location goes to SQLite with the
    // busy timeout.
    auto connection = isPostgresLocation(location)
                          ? openPostgresConnection(location)
                          : openSqliteConnection(location, options.busyTimeoutMs);
    // The store's constructor migrates at once, so a returned store already has the target schema.
    return std::make_unique<SqlArchiveStore>(std::move(connection), options);
}

} // namespace vorpanel::archive
