// SQLite engine of the archive: one file, WAL journal, statements prepared once and kept.

#include "archive/sql_connection.h"

#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <system_error>

namespace vorpanel::archive {

namespace {

class SqliteConnection : public SqlConnection {
public:
    // Creates the parent folder, opens or creates the file, then checks it. Any failure along the
    // way leaves nothing open and throws Unavailable, so no half-made connection ever exists.
    SqliteConnection(const std::string& path, int busyTimeoutMs) : path_(path) {
        std::error_code error;
        const std::filesystem::path parent = std::filesystem::path(path).parent_path();
        if (!parent.empty()) {
            // With an error_code, create_directories reports failure instead of throwing, and an
            // existing folder is no error.
            std::filesystem::create_directories(parent, error);
            if (error) {
                throw ArchiveError(ArchiveError::Kind::Unavailable,
                                   "cannot create the folder of the archive '" + path +
                                       "': " + error.message());
            }
        }
        const int rc = sqlite3_open_v2(
            path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
            nullptr);
        if (rc != SQLITE_OK) {
            // sqlite3_open_v2 usually hands back a handle even when it fails, and that handle
            // carries the more specific message. Without one, only the text of the code is left.
            // Closing a null handle does nothing.
            const std::string reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            sqlite3_close(db_);
            db_ = nullptr;
            throw ArchiveError(ArchiveError::Kind::Unavailable,
                               "cannot open the archive '" + path + "': " + reason);
        }
        // Extended codes reach fail, which masks them down to the primary code.
        sqlite3_extended_result_codes(db_, 1);
        // Another connection's lock is waited on for up to busyTimeoutMs before SQLITE_BUSY is
        // returned; for example, 5000 waits five seconds.
        sqlite3_busy_timeout(db_, busyTimeoutMs);
        try {
            // Reading the schema first tells a file that is no database from one that is.
            query("SELECT count(*) FROM sqlite_master", {});
            // The journal mode can only be changed with write access, so a read-only file is left
            // as it is.
            if (!sqlite3_db_readonly(db_, "main")) {
                // WAL: readers never wait for the writer, and a killed program loses
                // nothing that was committed. FULL: a commit is on the disk when it returns.
                query("PRAGMA journal_mode=WAL", {});
                execute("PRAGMA synchronous=FULL", {});
            }
        } catch (const ArchiveError& e) {
            // The constructor has not finished, so the destructor will not run; close frees the
            // cached statements and the handle here. Whatever kind the probe failed with, such as
            // ReadOnly or Failed, comes out as Unavailable.
            close();
            throw ArchiveError(ArchiveError::Kind::Unavailable, e.what());
        }
    }

    ~SqliteConnection() override { close(); }

    // Steps to the end, ignoring any rows, and returns sqlite3_changes: the count of the most
    // recent completed INSERT, UPDATE or DELETE on this connection. For a statement such as BEGIN,
    // that count belongs to an earlier statement.
    int64_t execute(const std::string& sql, const SqlParams& params) override {
        sqlite3_stmt* statement = prepare(sql, params);
        Resetter resetter{statement};
        for (;;) {
            const int rc = sqlite3_step(statement);
            if (rc == SQLITE_DONE) {
                return sqlite3_changes(db_);
            }
            if (rc != SQLITE_ROW) {
                fail(rc, sql);
            }
        }
    }

    // Every column comes back as text. NULL stays nullopt, a blob is copied by its byte length so
    // zero bytes survive, and integers and reals are turned into text by sqlite3_column_text.
    std::vector<SqlRow> query(const std::string& sql, const SqlParams& params) override {
        sqlite3_stmt* statement = prepare(sql, params);
        Resetter resetter{statement};
        std::vector<SqlRow> rows;
        const int columns = sqlite3_column_count(statement);
        for (;;) {
            const int rc = sqlite3_step(statement);
            if (rc == SQLITE_DONE) {
                return rows;
            }
            if (rc != SQLITE_ROW) {
                fail(rc, sql);
            }
            // Sized to the column count up front, so NULL columns keep their default nullopt.
            SqlRow row(static_cast<std::size_t>(columns));
            for (int i = 0; i < columns; ++i) {
                const int type = sqlite3_column_type(statement, i);
                if (type == SQLITE_NULL) {
                    continue;
                }
                if (type == SQLITE_BLOB) {
                    // A zero-length blob can come back as a null pointer; it becomes an empty
                    // string.
                    const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, i));
                    row[i] =
                        std::string(data ? data : "",
                                    static_cast<std::size_t>(sqlite3_column_bytes(statement, i)));
                } else {
                    const auto* text =
                        reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                    row[i] =
                        std::string(text ? text : "",
                                    static_cast<std::size_t>(sqlite3_column_bytes(statement, i)));
                }
            }
            rows.push_back(std::move(row));
        }
    }

    void ensureConnected() override {}
    void begin() override { execute("BEGIN", {}); }
    // IMMEDIATE takes the write lock at once, so a second session's beginExclusive waits out the
    // busy timeout or fails, rather than both going ahead.
    void beginExclusive() override { execute("BEGIN IMMEDIATE", {}); }
    void commit() override { execute("COMMIT", {}); }
    void rollback() noexcept override {
        // Rolls back only when a transaction is open (autocommit is off). sqlite3_exec bypasses
        // the statement cache, and its result is ignored to keep noexcept.
        if (db_ && !sqlite3_get_autocommit(db_)) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }

    bool hasTable(const std::string& name) override {
        return !query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = $1", {name})
                    .empty();
    }

    std::string explain(const std::string& sql, const SqlParams& params) override {
        std::string plan;
        for (const SqlRow& row : query("EXPLAIN QUERY PLAN " + sql, params)) {
            // A plan row's columns are id, parent, notused and detail; the fourth holds the step's
            // text. A row without it gives an empty line.
            plan += row.size() > 3 && row[3] ? *row[3] : std::string();
            plan += '\n';
        }
        return plan;
    }

    std::string location() const override { return path_; }

private:
    // Resetting lets the cached statement run again and ends its read. Clearing bindings drops the
    // SQLITE_STATIC pointers into the caller's params, which are gone after the call, and keeps
    // old values out of a later call that binds fewer of them.
    struct Resetter {
        sqlite3_stmt* statement;
        ~Resetter() {
            sqlite3_reset(statement);
            sqlite3_clear_bindings(statement);
        }
    };

    // Statements are finalized before the handle is closed, because sqlite3_close refuses to close
    // while prepared statements remain. noexcept lets the destructor and the constructor's cleanup
    // call it.
    void close() noexcept {
        for (auto& [sql, statement] : statements_) {
            sqlite3_finalize(statement);
        }
        statements_.clear();
        if (db_) {
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }

    sqlite3_stmt* prepare(const std::string& sql, const SqlParams& params) {
        // Keyed by the exact SQL text, so the same text reuses one prepared statement. A failed
        // preparation is erased, so the map holds only prepared statements.
        sqlite3_stmt*& statement = statements_[sql];
        if (!statement) {
            const int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()),
                                              SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
            if (rc != SQLITE_OK) {
                statements_.erase(sql);
                fail(rc, sql);
            }
        }
        // params[i] goes to "$(i+1)": {name} binds $1. A parameter that the SQL never mentions has
        // index 0 and is skipped, not refused.
        for (std::size_t i = 0; i < params.size(); ++i) {
            // "$1" is a named parameter to SQLite, numbered by first appearance: bind by name.
            const std::string name = "$" + std::to_string(i + 1);
            const int index = sqlite3_bind_parameter_index(statement, name.c_str());
            if (index == 0) {
                continue;
            }
            const SqlValue& value = params[i];
            int rc = SQLITE_OK;
            if (std::holds_alternative<std::monostate>(value)) {
                rc = sqlite3_bind_null(statement, index);
            } else if (const auto* number = std::get_if<int64_t>(&value)) {
                rc = sqlite3_bind_int64(statement, index, *number);
            } else if (const auto* real = std::get_if<double>(&value)) {
                rc = sqlite3_bind_double(statement, index, *real);
            } else if (const auto* text = std::get_if<std::string>(&value)) {
                // SQLITE_STATIC makes SQLite use the caller's buffer without copying. params
                // outlives every step in execute and query, and Resetter clears the binding before
                // they return.
                rc = sqlite3_bind_text64(statement, index, text->data(), text->size(),
                                         SQLITE_STATIC, SQLITE_UTF8);
            } else {
                const auto& blob = std::get<SqlBlob>(value).bytes;
                rc = sqlite3_bind_blob64(statement, index, blob.data(), blob.size(), SQLITE_STATIC);
            }
            if (rc != SQLITE_OK) {
                // No Resetter exists yet, so a failed bind resets the statement here.
                sqlite3_reset(statement);
                sqlite3_clear_bindings(statement);
                fail(rc, sql);
            }
        }
        return statement;
    }

    [[noreturn]] void fail(int rc, const std::string& sql) {
        // The low byte of an extended code is its primary code; for example,
        // SQLITE_READONLY_DBMOVED (1032) & 0xFF gives 8, SQLITE_READONLY.
        const int primary = rc & 0xFF;
        // READONLY maps to ReadOnly; cannot open, not a database, permission and auth map to
        // Unavailable; every other code, such as a busy lock or a constraint, maps to Failed.
        ArchiveError::Kind kind = ArchiveError::Kind::Failed;
        if (primary == SQLITE_READONLY) {
            kind = ArchiveError::Kind::ReadOnly;
        } else if (primary == SQLITE_CANTOPEN || primary == SQLITE_NOTADB ||
                   primary == SQLITE_PERM || primary == SQLITE_AUTH) {
            kind = ArchiveError::Kind::Unavailable;
        }
        const std::string what = primary == SQLITE_READONLY
                                     ? "the archive '" + path_ + "' is read-only"
                                     : "archive '" + path_ + "': " + sqlite3_errmsg(db_);
        (void)sql;
        throw ArchiveError(kind, what);
    }

    std::string path_;
    sqlite3* db_ = nullptr;
    // Owns the prepared statements, each finalized in close.
    std::map<std::string, sqlite3_stmt*> statements_;
};

} // namespace

std::unique_ptr<SqlConnection> openSqliteConnection(const std::string& path, int busyTimeoutMs) {
    return std::make_unique<SqliteConnection>(path, busyTimeoutMs);
}

} // namespace vorpanel::archive
