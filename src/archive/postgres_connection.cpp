// PostgreSQL engine of the archive: one libpq connection, statements prepared once per
// connection, made again when the server went away.

#include "archive/sql_connection.h"

#include <libpq-fe.h>

#include <charconv>
#include <map>

namespace vorpanel::archive {

namespace {

// Type OID of bytea columns; query() turns their text form into raw bytes.
constexpr Oid kByteaOid = 17;

// Clears the result when the scope ends, including when fail() throws.
struct ResultGuard {
    PGresult* result;
    ~ResultGuard() { PQclear(result); }
};

// The value of one hex digit; any other character counts as 0.
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return 0;
}

// Decodes bytea in hex output form, "\x" followed by two digits per byte: "\x41ff" gives the bytes
// 0x41 and 0xff. Text without the "\x" prefix yields an empty string, and a last unpaired digit is
// not used.
std::string byteaOfText(const char* text, int length) {
    std::string bytes;
    if (length >= 2 && text[0] == '\\' && text[1] == 'x') {
        bytes.reserve(static_cast<std::size_t>(length - 2) / 2);
        for (int i = 2; i + 1 < length; i += 2) {
            bytes += static_cast<char>(hexValue(text[i]) * 16 + hexValue(text[i + 1]));
        }
    }
    return bytes;
}

class PostgresConnection : public SqlConnection {
public:
    explicit PostgresConnection(const std::string& url)
        : url_(url), location_(redactedLocation(url)) {
        connection_ = PQconnectdb(url.c_str());
        if (!connection_ || PQstatus(connection_) != CONNECTION_OK) {
            // The reason is read before PQfinish because it comes from the connection object; a
            // null connection reports "out of memory".
            const std::string reason = reasonText();
            PQfinish(connection_);
            connection_ = nullptr;
            throw ArchiveError(ArchiveError::Kind::Unavailable,
                               "cannot connect to the archive '" + location_ + "': " + reason);
        }
        configure();
    }

    ~PostgresConnection() override { PQfinish(connection_); }

    int64_t execute(const std::string& sql, const SqlParams& params) override {
        PGresult* result = run(sql, params);
        ResultGuard guard{result};
        // PQcmdTuples gives the affected row count as text, and an empty string for commands
        // without one, which leaves changed at 0. SqlArchiveStore::store() uses this count to tell
        // new tests from ones already archived.
        const char* tuples = PQcmdTuples(result);
        int64_t changed = 0;
        std::from_chars(tuples, tuples + std::char_traits<char>::length(tuples), changed);
        return changed;
    }

    std::vector<SqlRow> query(const std::string& sql, const SqlParams& params) override {
        PGresult* result = run(sql, params);
        ResultGuard guard{result};
        const int rows = PQntuples(result);
        const int columns = PQnfields(result);
        std::vector<SqlRow> out;
        out.reserve(static_cast<std::size_t>(rows));
        for (int r = 0; r < rows; ++r) {
            SqlRow row(static_cast<std::size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                // A NULL column stays an empty optional in the row, distinct from an empty string.
                if (PQgetisnull(result, r, c)) {
                    continue;
                }
                const char* value = PQgetvalue(result, r, c);
                const int length = PQgetlength(result, r, c);
                row[c] = PQftype(result, c) == kByteaOid
                             ? byteaOfText(value, length)
                             : std::string(value, static_cast<std::size_t>(length));
            }
            out.push_back(std::move(row));
        }
        return out;
    }

    void ensureConnected() override {
        if (PQstatus(connection_) == CONNECTION_OK) {
            return;
        }
        // Prepared statements live in the server session, so after a reset every statement must be
        // prepared again under new names.
        prepared_.clear();
        PQreset(connection_);
        if (PQstatus(connection_) != CONNECTION_OK) {
            throw ArchiveError(ArchiveError::Kind::Unavailable, "cannot connect to the archive '" +
                                                                    location_ +
                                                                    "': " + reasonText());
        }
        configure();
    }

    void begin() override { execute("BEGIN", {}); }
    void beginExclusive() override {
        execute("BEGIN", {});
        // Two desks opening a new archive at once: the second waits and finds it made.
        query("SELECT pg_advisory_xact_lock(7025150001)", {});
    }
    void commit() override { execute("COMMIT", {}); }
    // It is noexcept and checks the connection first so that it can run in catch blocks after any
    // failure, including a lost connection; the ROLLBACK result is cleared unread.
    void rollback() noexcept override {
        if (connection_ && PQstatus(connection_) == CONNECTION_OK &&
            PQtransactionStatus(connection_) != PQTRANS_IDLE) {
            PQclear(PQexec(connection_, "ROLLBACK"));
        }
    }

    bool hasTable(const std::string& name) override {
        // Looks only in the current schema, the one unqualified table names resolve to.
        return !query("SELECT 1 FROM information_schema.tables "
                      "WHERE table_schema = current_schema() AND table_name = $1",
                      {name})
                    .empty();
    }

    std::string explain(const std::string& sql, const SqlParams& params) override {
        std::string plan;
        for (const SqlRow& row : query("EXPLAIN " + sql, params)) {
            // Each plan row becomes one line; a NULL or missing first column gives an empty line.
            plan += row.empty() || !row[0] ? std::string() : *row[0];
            plan += '\n';
        }
        return plan;
    }

    std::string location() const override { return location_; }

private:
    void configure() {
        // The empty processor discards server notices, which libpq would otherwise print to
        // stderr.
        PQsetNoticeProcessor(
            connection_, [](void*, const char*) {}, nullptr);
        if (PQsetClientEncoding(connection_, "UTF8") != 0) {
            throw ArchiveError(ArchiveError::Kind::Unavailable,
                               "archive '" + location_ + "': cannot use UTF-8: " + reasonText());
        }
    }

    std::string reasonText() const {
        // Trailing newlines and spaces are cut so that the reason fits inside one-line error
        // messages.
        std::string reason = connection_ ? PQerrorMessage(connection_) : "out of memory";
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) {
            reason.pop_back();
        }
        return reason;
    }

    PGresult* run(const std::string& sql, const SqlParams& params) {
        if (PQstatus(connection_) != CONNECTION_OK) {
            throw ArchiveError(ArchiveError::Kind::Unavailable,
                               "the archive '" + location_ + "' is not connected");
        }
        // texts owns each parameter's bytes until the call; values points into it. A monostate
        // parameter keeps a null pointer, which libpq sends as SQL NULL.
        std::vector<std::string> texts(params.size());
        std::vector<const char*> values(params.size(), nullptr);
        std::vector<int> lengths(params.size(), 0);
        std::vector<int> formats(params.size(), 0);
        for (std::size_t i = 0; i < params.size(); ++i) {
            const SqlValue& value = params[i];
            if (std::holds_alternative<std::monostate>(value)) {
                continue;
            }
            if (const auto* number = std::get_if<int64_t>(&value)) {
                texts[i] = std::to_string(*number);
            } else if (const auto* real = std::get_if<double>(&value)) {
                char buffer[32];
                // to_chars writes the shortest text that reads back as the same double.
                const auto end = std::to_chars(std::begin(buffer), std::end(buffer), *real).ptr;
                texts[i].assign(buffer, end);
            } else if (const auto* text = std::get_if<std::string>(&value)) {
                texts[i] = *text;
            } else {
                texts[i] = std::get<SqlBlob>(value).bytes;
                // Format 1 sends the blob as binary, so its bytes need no escaping and may contain
                // zero bytes.
                formats[i] = 1;
            }
            values[i] = texts[i].data();
            lengths[i] = static_cast<int>(texts[i].size());
        }

        const std::string& name = statementName(sql, params.size());
        PGresult* result;
        // An empty name marks a statement without parameters, which runs unprepared.
        if (name.empty()) {
            result = PQexecParams(connection_, sql.c_str(), static_cast<int>(params.size()),
                                  nullptr, values.data(), lengths.data(), formats.data(), 0);
        } else {
            result = PQexecPrepared(connection_, name.c_str(), static_cast<int>(params.size()),
                                    values.data(), lengths.data(), formats.data(), 0);
        }
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
            return result;
        }
        ResultGuard guard{result};
        // fail() never returns, so every error leaves the function by throwing.
        fail(result);
    }

    // Statements with parameters are prepared once per connection; the rest run as sent.
    const std::string& statementName(const std::string& sql, std::size_t parameterCount) {
        // A static, so the returned reference stays valid after the call.
        static const std::string none;
        if (parameterCount == 0) {
            return none;
        }
        auto found = prepared_.find(sql);
        if (found != prepared_.end()) {
            return found->second;
        }
        // Names are numbered by how many statements are prepared: the first is "vorpanel_1". The
        // numbering restarts after ensureConnected() clears prepared_, which matches the new
        // session.
        const std::string name = "vorpanel_" + std::to_string(prepared_.size() + 1);
        PGresult* result = PQprepare(connection_, name.c_str(), sql.c_str(), 0, nullptr);
        ResultGuard guard{result};
        if (PQresultStatus(result) != PGRES_COMMAND_OK) {
            fail(result);
        }
        // std::map references survive later inserts, so the returned name stays valid while the
        // connection keeps the entry.
        return prepared_.emplace(sql, name).first->second;
    }

    [[noreturn]] void fail(PGresult* result) {
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        const std::string code = state ? state : "";
        std::string reason = result ? PQresultErrorMessage(result) : "";
        if (reason.empty()) {
            reason = reasonText();
        }
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) {
            reason.pop_back();
        }
        // A lost connection, or an SQLSTATE beginning with "08" or "57P", becomes Unavailable.
        // ArchiveWriter discards and reopens the store after that kind.
        if (PQstatus(connection_) != CONNECTION_OK || code.rfind("08", 0) == 0 ||
            code.rfind("57P", 0) == 0) {
            throw ArchiveError(ArchiveError::Kind::Unavailable,
                               "the archive '" + location_ + "' cannot be reached: " + reason);
        }
        // Mapped to ReadOnly so callers can tell a read-only archive from other failures.
        if (code == "25006") {
            throw ArchiveError(ArchiveError::Kind::ReadOnly,
                               "the archive '" + location_ + "' is read-only");
        }
        throw ArchiveError(ArchiveError::Kind::Failed, "archive '" + location_ + "': " + reason);
    }

    std::string url_;
    std::string location_;
    PGconn* connection_ = nullptr;
    std::map<std::string, std::string> prepared_;
};

} // namespace

std::unique_ptr<SqlConnection> openPostgresConnection(const std::string& url) {
    // The constructor connects at once and throws Unavailable when the server cannot be reached.
    return std::make_unique<PostgresConnection>(url);
}

} // namespace vorpanel::archive
