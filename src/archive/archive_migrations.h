#pragma once
// The archive's schema, as numbered migrations. Each runs once, in order, in the
// transaction that records its number in schema_version. The SQL serves every engine.
// Never change a migration that has shipped: add a new one.

#include <string>
#include <vector>

namespace vorpanel::archive {

struct Migration {
    int version;
    std::vector<std::string> statements;
};

const std::vector<Migration>& archiveMigrations();

} // namespace vorpanel::archive
