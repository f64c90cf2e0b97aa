// Both archive engines pass the same cases: SQLite files in a temporary folder and a
// PostgreSQL server the test starts itself.

#include "archive/archive_store.h"
#include "support/postgres_cluster.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <grp.h>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorpanel::archive {
namespace {

using test::PostgresCluster;
using test::TempDir;

// One engine as the cases see it.
class Engine {
public:
    virtual ~Engine() = default;
    // A fresh, empty database.
    virtual std::string freshDatabase() = 0;
    virtual void sql(const std::string& location, const std::string& statement) = 0;
    // The database stops answering writes, and then answers again.
    virtual void goAway(const std::string& location) = 0;
    virtual void comeBack() = 0;
    // Runs `check` against the same database seen read-only; returns what went wrong.
    virtual std::string asReadOnly(const std::string& location,
                                   const std::function<std::string(const std::string&)>& check) = 0;
    virtual OpenOptions options() const { return {}; }
};

class SqliteEngine : public Engine {
public:
    std::string freshDatabase() override {
        return (dir_.path() / ("a" + std::to_string(++count_)) / "archive.sqlite").string();
    }
    void sql(const std::string& location, const std::string& statement) override {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(location.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &error);
        const std::string message = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << message;
    }
    // Another program holds the write lock.
    void goAway(const std::string& location) override {
        ASSERT_EQ(sqlite3_open(location.c_str(), &blocker_), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(blocker_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    void comeBack() override {
        sqlite3_exec(blocker_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(blocker_);
        blocker_ = nullptr;
    }
    // The file is made read-only; root ignores that, so then the check runs as "nobody".
    std::string asReadOnly(const std::string& location,
                           const std::function<std::string(const std::string&)>& check) override {
        ::chmod(location.c_str(), 0444);
        if (::geteuid() != 0) {
            return check(location);
        }
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody) {
            return "no user nobody";
        }
        // The operator's own folder, writable, holding a file that is not.
        ::chmod(dir_.path().c_str(), 0755);
        ::chmod(std::filesystem::path(location).parent_path().c_str(), 0777);
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) {
            return "pipe failed";
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeFds[0]);
            std::string result;
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
                ::setuid(nobody->pw_uid) != 0) {
                result = "cannot become nobody";
            } else {
                result = check(location);
            }
            (void)!::write(pipeFds[1], result.data(), result.size());
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        std::string result;
        char buffer[256];
        ssize_t n;
        while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) {
            result.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(pipeFds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        return result;
    }
    OpenOptions options() const override {
        OpenOptions options;
        options.busyTimeoutMs = 100;
        return options;
    }

private:
    TempDir dir_{"vorpanel-archive"};
    int count_ = 0;
    sqlite3* blocker_ = nullptr;
};

class PostgresEngine : public Engine {
public:
    std::string freshDatabase() override {
        const std::string name = "archive" + std::to_string(++count_);
        cluster_.sql("CREATE DATABASE " + name);
        return cluster_.url(name);
    }
    void sql(const std::string& location, const std::string& statement) override {
        const std::string database =
            location.substr(std::string("postgresql:///").size(),
                            location.find('?') - std::string("postgresql:///").size());
        cluster_.sql(statement, database);
    }
    void goAway(const std::string&) override { cluster_.stop(); }
    void comeBack() override { cluster_.start(); }
    std::string asReadOnly(const std::string& location,
                           const std::function<std::string(const std::string&)>& check) override {
        return check(location + "&options=-c%20default_transaction_read_only%3Don");
    }

private:
    PostgresCluster cluster_;
    int count_ = 0;
};

ArchiveTime at(int year, int month, int day, int hour, int minute, int second) {
    return {static_cast<uint8_t>(second), static_cast<uint8_t>(minute), static_cast<uint8_t>(hour),
            static_cast<uint8_t>(day),    static_cast<uint8_t>(month),  static_cast<uint8_t>(year)};
}

ArchiveTest fstTest(int32_t serial, int32_t number, ArchiveTime time, double result,
                    const std::string& download) {
    ArchiveTest t;
    t.grammar = Grammar::Fst;
    t.serial = serial;
    t.testNumber = number;
    t.recordKind = 5;
    t.testTime = time;
    t.result = result;
    t.download = download;
    t.position = number;
    t.protocol = "PROTO" + std::to_string(serial);
    t.testType = "Subject";
    t.testStatus = "Sample Criteria Met";
    t.testsCount = 3;
    t.testsTotal = 3;
    t.column3 = 17;
    t.recordsReceived = number;
    return t;
}

ArchiveTest ivTest() {
    ArchiveTest t;
    t.grammar = Grammar::Iv;
    t.serial = 300;
    t.testNumber = 7;
    t.recordKind = 1;
    t.testTime = at(24, 3, 5, 23, 59, 59);
    t.result = 0.5;
    t.download = "iv-capture";
    t.position = 1;
    t.version = "2.01";
    t.testType = "Aktywny";
    t.subjectId = "Jan Kowalski";
    t.operatorId = "sierż. Nowak";
    t.testPlace = "Kraków";
    t.witness = "W";
    t.other = "O";
    t.temperature = 34;
    t.calibrationValue = 0.25;
    t.blankValue = 0;
    t.breathVolume = 1.5;
    t.breathTime = 4.75;
    t.calibrationTime = at(24, 1, 2, 8, 30, 0);
    t.blankTime = at(24, 3, 5, 23, 58, 0);
    return t;
}

// A: serial 100 #1, B: 100 #2, C: 200 #1, D: the IV test, E: 200 #2 without a date,
// F: 200 #3 with month 13.
ArchiveBatch sampleBatch() {
    ArchiveBatch batch;
    ArchiveDownload download;
    download.id = "d1";
    download.startedAt = "2024-05-01T10:00:00Z";
    download.port = "COM1";
    download.device = "/dev/ttyUSB0";
    download.mode = "FST - Pamięć";
    download.serial = 100;
    download.testsTotal = 5;
    download.recordsReceived = 5;
    download.complete = true;
    batch.downloads.push_back(download);
    batch.tests = {fstTest(100, 1, at(24, 3, 5, 10, 0, 0), 0.0, "d1"),
                   fstTest(100, 2, at(24, 3, 6, 11, 0, 0), 0.25, "d1"),
                   fstTest(200, 1, at(24, 4, 1, 9, 0, 0), 0.125, "d1"),
                   ivTest(),
                   fstTest(200, 2, ArchiveTime{}, 0.0, "d1"),
                   fstTest(200, 3, at(24, 13, 1, 9, 0, 0), 0.0, "d1")};
    batch.chunks = {{"d1", 1, "2024-05-01T10:00:00.001Z", "FST - Pamięć", "COM1",
                     std::string("Tests: 5\n\0\xff", 11), ""},
                    {"d1", 2, "2024-05-01T10:00:00.002Z", "FST - Pamięć", "COM1", "more", ""}};
    return batch;
}

// "A" for serial 100 #1 and so on, to compare lists briefly.
std::string names(const std::vector<ArchiveTest>& tests) {
    std::string out;
    for (const ArchiveTest& t : tests) {
        if (t.grammar == Grammar::Iv) {
            out += 'D';
        } else if (t.serial == 100) {
            out += t.testNumber == 1 ? 'A' : 'B';
        } else {
            out += "CEF"[t.testNumber - 1];
        }
    }
    return out;
}

enum class Kind { Sqlite, Postgres };

class ArchiveStoreTest : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        try {
            if (GetParam() == Kind::Sqlite) {
                engine_ = std::make_unique<SqliteEngine>();
            } else {
                engine_ = std::make_unique<PostgresEngine>();
            }
        } catch (const std::exception& e) {
            FAIL() << e.what();
        }
    }
    std::unique_ptr<ArchiveStore> open(const std::string& location) {
        return openArchiveStore(location, engine_->options());
    }
    std::unique_ptr<Engine> engine_;
};

TEST_P(ArchiveStoreTest, StoresEveryFieldAsReceived) {
    auto store = open(engine_->freshDatabase());
    const StoreCounts counts = store->store(sampleBatch());
    EXPECT_EQ(counts.added, 6u);
    EXPECT_EQ(counts.already, 0u);

    ArchiveQuery query;
    query.grammar = Grammar::Iv;
    const auto iv = store->list(query, {});
    ASSERT_EQ(iv.size(), 1u);
    const ArchiveTest want = ivTest();
    const ArchiveTest& got = iv[0];
    EXPECT_EQ(got.serial, 300);
    EXPECT_EQ(got.testNumber, 7);
    EXPECT_EQ(got.recordKind, 1);
    EXPECT_EQ(got.testTime, want.testTime);
    EXPECT_EQ(got.subjectId, want.subjectId);
    EXPECT_EQ(got.operatorId, want.operatorId);
    EXPECT_EQ(got.testPlace, want.testPlace);
    EXPECT_EQ(got.witness, want.witness);
    EXPECT_EQ(got.other, want.other);
    EXPECT_EQ(got.errorText, std::nullopt);
    EXPECT_EQ(got.version, want.version);
    EXPECT_EQ(got.temperature, 34);
    EXPECT_EQ(got.calibrationValue, 0.25);
    EXPECT_EQ(got.breathVolume, 1.5);
    EXPECT_EQ(got.breathTime, 4.75);
    EXPECT_EQ(got.result, 0.5);
    EXPECT_EQ(got.calibrationTime, want.calibrationTime);
    EXPECT_EQ(got.blankTime, want.blankTime);
    EXPECT_EQ(got.protocol, std::nullopt);
    EXPECT_EQ(got.download, "iv-capture");
    EXPECT_FALSE(got.archivedAt.empty());

    query.grammar = Grammar::Fst;
    query.serial = 200;
    const auto fst = store->list(query, {});
    ASSERT_EQ(names(fst), "EFC");
    EXPECT_EQ(fst[2].protocol, "PROTO200");
    EXPECT_EQ(fst[2].testStatus, "Sample Criteria Met");
    EXPECT_EQ(fst[2].result, 0.125);
    EXPECT_EQ(fst[2].column3, 17);
    EXPECT_EQ(fst[2].testsTotal, 3);
    EXPECT_EQ(fst[2].resultText, std::nullopt);
    // An impossible date keeps its received numbers.
    EXPECT_EQ(fst[1].testTime, at(24, 13, 1, 9, 0, 0));
    EXPECT_TRUE(fst[0].testTime.isNull());

    const auto chunks = store->chunks("d1");
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].bytes, std::string("Tests: 5\n\0\xff", 11));
    EXPECT_EQ(chunks[0].mode, "FST - Pamięć");
    EXPECT_EQ(chunks[1].sequence, 2);
    const auto downloads = store->downloads();
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_EQ(downloads[0].device, "/dev/ttyUSB0");
    EXPECT_TRUE(downloads[0].complete);
    EXPECT_EQ(store->serials(), (std::vector<int32_t>{100, 200, 300}));
    EXPECT_EQ(store->serials(Grammar::Iv), (std::vector<int32_t>{300}));
}

TEST_P(ArchiveStoreTest, SameTestAgainIsNotStoredTwice) {
    const std::string location = engine_->freshDatabase();
    open(location)->store(sampleBatch());

    // The same tests in a later download, one of them as a new IV record kind.
    ArchiveBatch again = sampleBatch();
    again.downloads[0].id = "d2";
    for (ArchiveTest& t : again.tests) {
        t.download = "d2";
    }
    ArchiveTest otherKind = ivTest();
    otherKind.recordKind = 2;
    again.tests.push_back(otherKind);
    auto store = open(location);
    const StoreCounts counts = store->store(again);
    EXPECT_EQ(counts.added, 1u);
    EXPECT_EQ(counts.already, 6u);
    EXPECT_EQ(store->count({}), 7u);
    EXPECT_EQ(store->downloads().size(), 2u);
    ArchiveQuery first;
    first.download = "d1";
    EXPECT_EQ(store->count(first), 5u) << "a test keeps the download that first brought it";
}

TEST_P(ArchiveStoreTest, ListsWithEachFilter) {
    auto store = open(engine_->freshDatabase());
    store->store(sampleBatch());

    struct Case {
        const char* what;
        std::function<void(ArchiveQuery&, ArchivePage&)> set;
        const char* expected;
    };
    const Case cases[] = {
        {"none: oldest first, undated first", [](ArchiveQuery&, ArchivePage&) {}, "EFADBC"},
        {"serial", [](ArchiveQuery& q, ArchivePage&) { q.serial = 100; }, "AB"},
        {"grammar fst", [](ArchiveQuery& q, ArchivePage&) { q.grammar = Grammar::Fst; }, "EFABC"},
        {"grammar iv", [](ArchiveQuery& q, ArchivePage&) { q.grammar = Grammar::Iv; }, "D"},
        {"from a day", [](ArchiveQuery& q, ArchivePage&) { q.from = "2024-03-06"; }, "BC"},
        {"to a day means the whole day", [](ArchiveQuery& q, ArchivePage&) { q.to = "2024-03-05"; },
         "AD"},
        {"from and to with times",
         [](ArchiveQuery& q, ArchivePage&) {
             q.from = "2024-03-05 10:00:01";
             q.to = "2024-03-06T11:00";
         },
         "DB"},
        {"text in the subject, any case", [](ArchiveQuery& q, ArchivePage&) { q.text = "KOWAL"; },
         "D"},
        {"text in the place", [](ArchiveQuery& q, ArchivePage&) { q.text = "krak"; }, "D"},
        {"text in the operator", [](ArchiveQuery& q, ArchivePage&) { q.text = "nowak"; }, "D"},
        {"text in the protocol", [](ArchiveQuery& q, ArchivePage&) { q.text = "proto1"; }, "AB"},
        {"text with a wildcard character is literal",
         [](ArchiveQuery& q, ArchivePage&) { q.text = "proto_"; }, ""},
        {"result from", [](ArchiveQuery& q, ArchivePage&) { q.resultFrom = 0.2; }, "DB"},
        {"result range",
         [](ArchiveQuery& q, ArchivePage&) {
             q.resultFrom = 0.1;
             q.resultTo = 0.3;
         },
         "BC"},
        {"download", [](ArchiveQuery& q, ArchivePage&) { q.download = "iv-capture"; }, "D"},
        {"positive results",
         [](ArchiveQuery& q, ArchivePage&) { q.resultSign = ArchiveResult::Positive; }, "DBC"},
        {"negative results",
         [](ArchiveQuery& q, ArchivePage&) { q.resultSign = ArchiveResult::Negative; }, "EFA"},
        {"test type as received", [](ArchiveQuery& q, ArchivePage&) { q.testType = "Aktywny"; },
         "D"},
        {"test type and sign",
         [](ArchiveQuery& q, ArchivePage&) {
             q.testType = "Subject";
             q.resultSign = ArchiveResult::Positive;
         },
         "BC"},
        {"sorted by status: empty first",
         [](ArchiveQuery& q, ArchivePage&) { q.sort = ArchiveSort::TestStatus; }, "DEFABC"},
        {"newest first", [](ArchiveQuery& q, ArchivePage&) { q.descending = true; }, "CBDAFE"},
        {"sorted by result, a page",
         [](ArchiveQuery& q, ArchivePage& p) {
             q.sort = ArchiveSort::Result;
             q.descending = true;
             p.offset = 1;
             p.limit = 2;
         },
         "BC"},
        {"sorted by subject: empty first",
         [](ArchiveQuery& q, ArchivePage& p) {
             q.sort = ArchiveSort::Subject;
             p.offset = 4;
         },
         "CD"},
        {"filters together",
         [](ArchiveQuery& q, ArchivePage&) {
             q.serial = 100;
             q.grammar = Grammar::Fst;
             q.from = "2024-03-01";
             q.resultTo = 0.1;
         },
         "A"},
    };
    for (const Case& c : cases) {
        ArchiveQuery query;
        ArchivePage page;
        c.set(query, page);
        EXPECT_EQ(names(store->list(query, page)), c.expected) << c.what;
        if (page.offset == 0 && !page.limit) {
            EXPECT_EQ(store->count(query), std::string(c.expected).size()) << c.what;
        }
    }

    ArchiveQuery bad;
    bad.from = "5.3.2024";
    EXPECT_THROW(store->list(bad, {}), ArchiveError);
}

TEST_P(ArchiveStoreTest, TestTypesAndPositionsInAList) {
    auto store = open(engine_->freshDatabase());
    EXPECT_TRUE(store->testTypes().empty());
    store->store(sampleBatch());
    EXPECT_EQ(store->testTypes(), (std::vector<std::string>{"Aktywny", "Subject"}));

    const ArchiveBatch batch = sampleBatch();
    struct Case {
        const char* what;
        std::function<void(ArchiveQuery&)> set;
    };
    const Case cases[] = {
        {"default order", [](ArchiveQuery&) {}},
        {"newest first", [](ArchiveQuery& q) { q.descending = true; }},
        {"by subject", [](ArchiveQuery& q) { q.sort = ArchiveSort::Subject; }},
        {"by result, one serial",
         [](ArchiveQuery& q) {
             q.sort = ArchiveSort::Result;
             q.serial = 200;
         }},
        {"positive, by status",
         [](ArchiveQuery& q) {
             q.resultSign = ArchiveResult::Positive;
             q.sort = ArchiveSort::TestStatus;
             q.descending = true;
         }},
    };
    for (const Case& c : cases) {
        ArchiveQuery query;
        c.set(query);
        const auto listed = store->list(query, {});
        for (std::size_t i = 0; i < listed.size(); ++i) {
            EXPECT_EQ(store->positionOf(query, keyOf(listed[i])), i) << c.what;
        }
        for (const ArchiveTest& t : batch.tests) {
            const bool inList = std::any_of(listed.begin(), listed.end(),
                                            [&](const auto& l) { return keyOf(l) == keyOf(t); });
            if (!inList) {
                EXPECT_EQ(store->positionOf(query, keyOf(t)), std::nullopt) << c.what;
            }
        }
    }
    ArchiveTestKey unknown = keyOf(batch.tests[0]);
    unknown.testNumber = 99;
    EXPECT_EQ(store->positionOf({}, unknown), std::nullopt);
}

TEST_P(ArchiveStoreTest, MigratesFromAnEmptyDatabase) {
    const std::string location = engine_->freshDatabase();
    OpenOptions first = engine_->options();
    first.migrateTo = 1;
    {
        auto store = openArchiveStore(location, first);
        EXPECT_EQ(store->schemaVersion(), 1);
    }
    // What a version-1 program wrote: the store of today writes the columns of today.
    engine_->sql(location, "INSERT INTO downloads (id, grammar, started_at, port, tests_total, "
                           "records_received, complete) VALUES ('d1', 'fst', "
                           "'2024-05-01T10:00:00Z', 'COM1', 1, 1, 1)");
    engine_->sql(location, "INSERT INTO tests (grammar, serial, test_number, record_kind, "
                           "test_key, test_time, download, position, archived_at, result) "
                           "VALUES ('fst', 100, 1, 5, '24-3-6 10:0:0', '2024-03-06T10:00:00', "
                           "'d1', 1, '2024-05-01T10:00:00Z', 0.5)");
    engine_->sql(location, "INSERT INTO raw_chunks (capture, sequence, received_at, bytes) "
                           "VALUES ('d1', 1, '2024-05-01T10:00:00.000Z', 'x')");
    auto store = open(location);
    EXPECT_EQ(store->schemaVersion(), latestSchemaVersion());
    EXPECT_EQ(store->count({}), 1u) << "an upgrade keeps what was archived";
    ASSERT_EQ(store->chunks("d1").size(), 1u);
    EXPECT_EQ(store->chunks("d1")[0].session, "") << "chunks of before sessions have none";
    EXPECT_EQ(store->store(sampleBatch()).added, 6u);
    EXPECT_EQ(store->count({}), 7u);
    ArchiveQuery query;
    query.from = "2024-03-06";
    if (GetParam() == Kind::Sqlite) {
        // PostgreSQL scans a table this small whole; the benchmark shows its plan on a big one.
        const std::string plan = store->queryPlan(query, {});
        EXPECT_NE(plan.find("tests_by_time"), std::string::npos) << plan;
    }

    auto fresh = open(engine_->freshDatabase());
    EXPECT_EQ(fresh->schemaVersion(), latestSchemaVersion());
    EXPECT_EQ(fresh->count({}), 0u);
}

TEST_P(ArchiveStoreTest, RefusesANewerSchemaAndLeavesItAlone) {
    const std::string location = engine_->freshDatabase();
    open(location)->store(sampleBatch());
    engine_->sql(location, "INSERT INTO schema_version (version, applied_at) VALUES (99, 'x')");
    try {
        open(location);
        FAIL() << "a newer schema was opened";
    } catch (const ArchiveError& e) {
        EXPECT_EQ(e.kind(), ArchiveError::Kind::NewerSchema);
        EXPECT_NE(std::string(e.what()).find("99"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("newer"), std::string::npos) << e.what();
    }
    // Still refused, still with its tests: nothing was changed or dropped.
    engine_->sql(location, "DELETE FROM schema_version WHERE version = 99");
    EXPECT_EQ(open(location)->count({}), 6u);
}

TEST_P(ArchiveStoreTest, ServerGoesAwayAndComesBackWithNothingLost) {
    const std::string location = engine_->freshDatabase();
    auto store = open(location);
    ArchiveBatch batch = sampleBatch();
    ArchiveBatch later;
    later.tests = {fstTest(400, 1, at(24, 6, 1, 8, 0, 0), 0.0, "d1")};
    store->store(batch);

    engine_->goAway(location);
    EXPECT_THROW(store->store(later), ArchiveError);
    engine_->comeBack();

    // The same store works again and the batch that failed is written whole.
    const StoreCounts counts = store->store(later);
    EXPECT_EQ(counts.added, 1u);
    EXPECT_EQ(store->count({}), 7u);
    EXPECT_EQ(open(location)->count({}), 7u);
}

TEST_P(ArchiveStoreTest, ReadOnlyDatabaseListsButRefusesWrites) {
    const std::string location = engine_->freshDatabase();
    open(location)->store(sampleBatch());
    const std::string problem = engine_->asReadOnly(location, [&](const std::string& readOnly) {
        try {
            auto store = openArchiveStore(readOnly, engine_->options());
            if (store->count({}) != 6) {
                return std::string("the tests are not listed");
            }
            ArchiveBatch later;
            later.tests = {fstTest(400, 1, at(24, 6, 1, 8, 0, 0), 0.0, "d1")};
            try {
                store->store(later);
                return std::string("a read-only archive took a write");
            } catch (const ArchiveError& e) {
                if (e.kind() != ArchiveError::Kind::ReadOnly) {
                    return std::string("not reported as read-only: ") + e.what();
                }
            }
            return std::string();
        } catch (const std::exception& e) {
            return std::string("failed: ") + e.what();
        }
    });
    EXPECT_EQ(problem, "");
    EXPECT_EQ(open(location)->count({}), 6u);
}

TEST_P(ArchiveStoreTest, SessionsTellANormalEndFromACrashAndGiveBackTheirChunks) {
    const std::string location = engine_->freshDatabase();
    auto store = open(location);
    ArchiveBatch first;
    first.sessions = {{"s1", "2024-05-01T09:00:00Z", "", "desk-1", "vorpanel 4.1"}};
    first.chunks = {{"c2", 1, "2024-05-01T09:00:05.000Z", "ASIV", "COM1", "two-1", "s1"},
                    {"c1", 1, "2024-05-01T09:00:01.000Z", "ASIV", "COM1", "one-1", "s1"},
                    {"c1", 2, "2024-05-01T09:00:02.000Z", "ASIV", "COM1", "one-2", "s1"}};
    ArchiveDownload capture;
    capture.id = "c1";
    capture.grammar = Grammar::Iv;
    capture.startedAt = "2024-05-01T09:00:01Z";
    capture.session = "s1";
    capture.capture = "c1";
    first.downloads = {capture};
    store->store(first);
    ArchiveBatch second;
    second.sessions = {{"s2", "2024-05-02T09:00:00Z", "", "desk-2", "vorpanel 4.1"}};
    store->store(second);
    // s2 ends normally; s1 never did.
    second.sessions[0].endedAt = "2024-05-02T17:00:00Z";
    store->store(second);

    const auto sessions = open(location)->sessions();
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0].id, "s2");
    EXPECT_TRUE(sessions[0].ended());
    EXPECT_EQ(sessions[1].id, "s1");
    EXPECT_FALSE(sessions[1].ended());
    EXPECT_EQ(sessions[1].host, "desk-1");
    EXPECT_EQ(store->sessions("desk-2").size(), 1u);

    std::string bytes;
    for (const ArchiveChunk& c : store->sessionChunks("s1")) {
        bytes += c.bytes + ";";
        EXPECT_EQ(c.session, "s1");
    }
    EXPECT_EQ(bytes, "one-1;one-2;two-1;");
    const auto downloads = store->downloads();
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_EQ(downloads[0].session, "s1");
    EXPECT_EQ(downloads[0].capture, "c1");
}

TEST(ArchiveLocation, NamesAndTimes) {
    EXPECT_EQ(redactedLocation("postgresql://desk:secret@db.example/archive?sslmode=require"),
              "postgresql://desk:***@db.example/archive?sslmode=require");
    EXPECT_EQ(redactedLocation("postgresql://db/archive?user=a&password=b&x=1"),
              "postgresql://db/archive?user=a&password=***&x=1");
    EXPECT_EQ(redactedLocation("/home/a/archive.sqlite"), "/home/a/archive.sqlite");
    EXPECT_EQ(isoTimeOf(at(24, 2, 29, 0, 0, 0)), "2024-02-29T00:00:00");
    EXPECT_EQ(isoTimeOf(at(23, 2, 29, 0, 0, 0)), std::nullopt);
    EXPECT_EQ(isoTimeOf(at(91, 12, 31, 23, 59, 59)), "1991-12-31T23:59:59");
    EXPECT_EQ(isoTimeOf(at(100, 1, 1, 0, 0, 0)), "2000-01-01T00:00:00");
    EXPECT_EQ(isoTimeOf(ArchiveTime{}), std::nullopt);
    EXPECT_NE(newDownloadId(), newDownloadId());
}

// The key is what names a test: each identity field tells two tests apart, the others do
// not. Tests themselves are equal only when every field is.
TEST(ArchiveTestKey, NamesATestByItsIdentityAlone) {
    const ArchiveTest test = ivTest();
    struct Case {
        const char* what;
        std::function<void(ArchiveTest&)> change;
        bool sameKey;
    };
    const Case cases[] = {
        {"grammar", [](ArchiveTest& t) { t.grammar = Grammar::Fst; }, false},
        {"serial", [](ArchiveTest& t) { ++t.serial; }, false},
        {"test number", [](ArchiveTest& t) { ++t.testNumber; }, false},
        {"record kind", [](ArchiveTest& t) { ++t.recordKind; }, false},
        {"test time", [](ArchiveTest& t) { ++t.testTime.second; }, false},
        {"result", [](ArchiveTest& t) { t.result += 1; }, true},
        {"subject", [](ArchiveTest& t) { t.subjectId = "Other"; }, true},
        {"download", [](ArchiveTest& t) { t.download = "another"; }, true},
    };
    EXPECT_TRUE(test == ivTest());
    for (const Case& c : cases) {
        ArchiveTest changed = test;
        c.change(changed);
        EXPECT_EQ(keyOf(changed) == keyOf(test), c.sameKey) << c.what;
        EXPECT_FALSE(changed == test) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ArchiveStoreTest, ::testing::Values(Kind::Sqlite, Kind::Postgres),
                         [](const auto& info) {
                             return info.param == Kind::Sqlite ? "Sqlite" : "Postgres";
                         });

} // namespace
} // namespace vorpanel::archive
