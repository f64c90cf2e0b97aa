#pragma once
// What the archive store needs from a database engine: statements with $1 parameters,
// transactions, and the few things the engines name differently. The store's SQL text is
// the same for every engine.

#include "archive/archive_store.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vorpanel::archive {

struct SqlBlob {
    std::string bytes;
};

using SqlValue = std::variant<std::monostate, int64_t, double, std::string, SqlBlob>;
using SqlParams = std::vector<SqlValue>;

// A column's value as text (numbers in decimal, blobs as their bytes); nullopt for NULL.
using SqlRow = std::vector<std::optional<std::string>>;

class SqlConnection {
public:
    virtual ~SqlConnection() = default;

    // Rows changed by the statement.
    virtual int64_t execute(const std::string& sql, const SqlParams& params = {}) = 0;
    virtual std::vector<SqlRow> query(const std::string& sql, const SqlParams& params = {}) = 0;

    // Makes the connection again when it was lost; throws Unavailable when it cannot.
    virtual void ensureConnected() = 0;
    virtual void begin() = 0;
    // A transaction that no other session can migrate at the same time.
    virtual void beginExclusive() = 0;
    virtual void commit() = 0;
    virtual void rollback() noexcept = 0;

    virtual bool hasTable(const std::string& name) = 0;
    // The engine's plan of a query, one line per step.
    virtual std::string explain(const std::string& sql, const SqlParams& params) = 0;
    virtual std::string location() const = 0;
};

std::unique_ptr<SqlConnection> openSqliteConnection(const std::string& path, int busyTimeoutMs);
std::unique_ptr<SqlConnection> openPostgresConnection(const std::string& url);

} // namespace vorpanel::archive
