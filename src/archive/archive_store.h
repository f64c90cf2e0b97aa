#pragma once
// The test archive: every test the console receives, kept once, with the download it came
// in and the raw chunks as read.
//
//   auto store = openArchiveStore(defaultArchiveLocation());   // or "postgresql://host/db"
//   ArchiveBatch batch;                                         // filled by the host
//   StoreCounts counts = store->store(batch);                   // one transaction
//   ArchiveQuery query;  query.from = "2024-03-01";  query.sort = ArchiveSort::TestTime;
//   std::size_t total = store->count(query);
//   std::vector<ArchiveTest> page = store->list(query, {.offset = 0, .limit = 100});
//
// A location is a file path (SQLite, created with its folder on first use) or a
// postgresql:// URL (libpq; passwords come from libpq's password file or environment,
// never from us). Both engines run the same SQL text. Opening creates or upgrades the
// schema by numbered migrations; a database of a newer schema is refused unchanged.
//
// A test's identity is (grammar, serial number, test number, record kind, received test
// date and time): storing it again adds nothing, but the download still records that it
// saw it. Texts are UTF-8. Every failure is an ArchiveError with a message naming the
// archive; a store that failed may be used again (a PostgreSQL connection is re-made).
// One store is used by one thread at a time.
//
// Sessions and the raw capture. Each run of the console is a session (ArchiveSession): its
// row is stored when the console starts, with ended_at empty, and stored again with
// ended_at set when the window closes normally. A session whose ended_at is still empty
// while no console runs it ended abnormally (killed, crashed, power lost). Every chunk
// read from a line is an ArchiveChunk of one capture (one activation of a link: the
// capture id is new each time a link is activated) carrying its session id, so
//   for (const ArchiveSession& s : store->sessions())       // newest first
//       if (!s.ended()) restore(store->sessionChunks(s.id)); // every chunk, in order
// gives back the bytes of a session that did not end normally, in the order read, each
// with its mode and port. A download names its session and capture too; the window
// writes chunks and the records parsed from them in the same transaction, so what was
// archived of a session is always its chunks up to some point and their records.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorpanel::archive {

enum class Grammar { Fst, Iv };

// "fst" or "iv"; and back (nullopt for anything else).
const char* grammarName(Grammar grammar);
std::optional<Grammar> grammarFromName(const std::string& name);

// A date and time as the instrument sent it: two-digit year, all zero when none was sent.
struct ArchiveTime {
    uint8_t second = 0, minute = 0, hour = 0, day = 0, month = 0, year = 0;
    bool isNull() const {
        return second == 0 && minute == 0 && hour == 0 && day == 0 && month == 0 && year == 0;
    }
    friend bool operator==(const ArchiveTime&, const ArchiveTime&) = default;
};

// "2024-03-05T14:07:09" (years 0-90 are 2000-2090, 91-100 are 1991-2000, above 100 as
// sent); nullopt when the time is all zero or not a real date and time.
std::optional<std::string> isoTimeOf(const ArchiveTime& time);

// What names one archived test (see the identity above).
struct ArchiveTestKey {
    Grammar grammar = Grammar::Fst;
    int32_t serial = 0;
    int32_t testNumber = 0;
    int recordKind = 0;
    ArchiveTime testTime;
    friend bool operator==(const ArchiveTestKey&, const ArchiveTestKey&) = default;
};

// One test with all its fields as received: its identity, then the rest. Fields of the
// other grammar stay empty.
struct ArchiveTest : ArchiveTestKey {
    std::string download; // id of the download that brought it (first one, when listed)
    int position = 0;     // its place in that download, from 1

    std::optional<std::string> testType;
    double result = 0.0;

    // FST
    std::optional<std::string> protocol, testStatus, resultText;
    int32_t testsCount = 0, column3 = 0;
    int testsTotal = 0, recordsReceived = 0;

    // IV
    std::optional<std::string> version, subjectId, operatorId, testPlace, witness, other, errorText;
    int32_t temperature = 0, errorTemperature = 0;
    double calibrationValue = 0, blankValue = 0, breathVolume = 0, breathTime = 0, headerValue = 0;
    ArchiveTime calibrationTime, blankTime;

    // Set by the store: when it was first archived (UTC, ISO 8601). Ignored when storing.
    std::string archivedAt;

    // Every field, not only the identity the key compares.
    friend bool operator==(const ArchiveTest&, const ArchiveTest&) = default;
};
ArchiveTestKey keyOf(const ArchiveTest& test);

// One download (FST memory) or capture (IV printouts): stored again with each batch, the
// last state wins.
struct ArchiveDownload {
    std::string id; // unique, made by the host (newDownloadId)
    Grammar grammar = Grammar::Fst;
    std::string startedAt, endedAt; // UTC ISO 8601; endedAt empty while running
    std::string port, device, mode;
    std::optional<int32_t> serial;
    std::optional<std::string> protocol;
    int testsTotal = 0;
    int recordsReceived = 0;
    bool complete = false;
    std::string session; // the console run that received it; empty when imported
    std::string capture; // the capture whose chunks hold its bytes; empty when imported
};

// One chunk as read from the line.
struct ArchiveChunk {
    std::string capture;    // id of the capture: one activation of a link
    int64_t sequence = 0;   // from 1 within the capture
    std::string receivedAt; // UTC ISO 8601 with milliseconds
    std::string mode, port;
    std::string bytes;   // as read (Windows-1250 for the instruments' text)
    std::string session; // the console run that read it; empty when imported
};

// One run of the console (see the top of this file). Stored again with ended_at set when
// the run ends normally.
struct ArchiveSession {
    std::string id;                 // newDownloadId()
    std::string startedAt, endedAt; // UTC ISO 8601; endedAt empty while running or after a crash
    std::string host;    // the machine's name, so desks sharing a server tell theirs apart
    std::string program; // "vorpanel 4.1"
    bool ended() const { return !endedAt.empty(); }
};

struct ArchiveBatch {
    std::vector<ArchiveSession> sessions;
    std::vector<ArchiveDownload> downloads;
    std::vector<ArchiveTest> tests;
    std::vector<ArchiveChunk> chunks;
    bool empty() const {
        return sessions.empty() && downloads.empty() && tests.empty() && chunks.empty();
    }
    void append(ArchiveBatch&& other);
};

struct StoreCounts {
    std::size_t added = 0;   // tests new to the archive
    std::size_t already = 0; // tests that were archived before
};

enum class ArchiveSort {
    TestTime, // the default: oldest first
    Serial,
    TestNumber,
    Result,
    Grammar,
    TestType,
    Protocol,
    Subject,
    Operator,
    Place,
    ArchivedAt,
    TestStatus,
};

// The result as a yes or no: positive is a result above zero.
enum class ArchiveResult { Any, Positive, Negative };

// Every filter that is set must hold. Dates are ISO 8601 texts; a date alone in `to`
// means the whole day. Tests without a valid date pass no date filter.
struct ArchiveQuery {
    std::optional<int32_t> serial;
    std::optional<std::string> from, to;
    std::optional<Grammar> grammar;
    std::string text; // case-insensitive part of subject, operator, place or protocol
    std::optional<double> resultFrom, resultTo; // inclusive bounds on the numeric result
    std::optional<std::string> download;
    ArchiveResult resultSign = ArchiveResult::Any;
    std::optional<std::string> testType; // exactly this test type, as received
    ArchiveSort sort = ArchiveSort::TestTime;
    bool descending = false;
};

struct ArchivePage {
    std::size_t offset = 0;
    std::optional<std::size_t> limit; // none: to the end
};

class ArchiveError : public std::runtime_error {
public:
    enum class Kind {
        Unavailable, // cannot open or reach the database
        NewerSchema, // made by a newer version; left unchanged
        ReadOnly,    // the database refuses writes
        Failed,      // any other failure of a statement
    };
    ArchiveError(Kind kind, const std::string& message)
        : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

class ArchiveStore {
public:
    virtual ~ArchiveStore() = default;

    // The location without any password, for messages.
    virtual std::string location() const = 0;
    virtual int schemaVersion() = 0;

    // Writes the batch in one transaction: all of it or nothing.
    virtual StoreCounts store(const ArchiveBatch& batch) = 0;

    virtual std::size_t count(const ArchiveQuery& query) = 0;
    virtual std::vector<ArchiveTest> list(const ArchiveQuery& query, const ArchivePage& page) = 0;
    // Serial numbers of archived tests, ascending (and of one grammar when given).
    virtual std::vector<int32_t> serials(std::optional<Grammar> grammar = std::nullopt) = 0;
    // The test types of archived tests, ascending, without empty ones.
    virtual std::vector<std::string> testTypes() = 0;
    // Where the test stands in the list of the query (from 0), or nullopt when the query
    // does not list it.
    virtual std::optional<std::size_t> positionOf(const ArchiveQuery& query,
                                                  const ArchiveTestKey& key) = 0;
    virtual std::vector<ArchiveDownload> downloads() = 0;
    // Chunks of one capture in order.
    virtual std::vector<ArchiveChunk> chunks(const std::string& capture) = 0;
    // Console runs, the newest first (and only those of one host when given).
    virtual std::vector<ArchiveSession> sessions(const std::string& host = {}) = 0;
    // Every chunk of one console run, in the order read (captures in the order started).
    virtual std::vector<ArchiveChunk> sessionChunks(const std::string& session) = 0;

    // The engine's plan for the list statement of this query, for checking indexes.
    virtual std::string queryPlan(const ArchiveQuery& query, const ArchivePage& page) = 0;
};

// The newest schema this program knows.
int latestSchemaVersion();

struct OpenOptions {
    // Migrate only up to this version (tests of upgrades); 0 = the latest.
    int migrateTo = 0;
    // How long SQLite waits for another writer before it fails.
    int busyTimeoutMs = 10000;
};

// Opens (creating or upgrading) the archive at a path or postgresql:// URL.
std::unique_ptr<ArchiveStore> openArchiveStore(const std::string& location,
                                               const OpenOptions& options = {});

bool isPostgresLocation(const std::string& location);

// $XDG_DATA_HOME/vorpanel/archive.sqlite, or ~/.local/share/vorpanel/archive.sqlite.
std::string defaultArchiveLocation();

// The location with a password in a URL replaced by "***".
std::string redactedLocation(const std::string& location);

// A fresh unique id for a download or capture.
std::string newDownloadId();

// Now as UTC ISO 8601, with milliseconds when asked.
std::string utcNow(bool milliseconds = false);

} // namespace vorpanel::archive
