#pragma once
// The archive setting `Archive/Database` as the setting dialog edits it: a SQLite file or
// the fields of a PostgreSQL connection, and the password asked for in this session,
// which lives only in memory and is never written to the setting.

#include <map>
#include <string>

namespace vorpanel {

inline constexpr const char* kSettingArchiveDatabase = "Archive/Database";

struct PostgresFields {
    std::string host; // a name, an address, or a socket folder (starting with '/')
    std::string port;
    std::string database;
    std::string user;
    std::string options; // other parameters of the URL ("sslmode=require"), kept as they are
    bool operator==(const PostgresFields&) const = default;
};

// "postgresql://user@host:port/database"; a socket folder goes as the host parameter.
std::string postgresUrl(const PostgresFields& fields);
// The fields of a postgresql:// URL; a password in it is dropped.
PostgresFields postgresFieldsOf(const std::string& url);

// The location to open: the setting, or the default archive file when it is empty.
std::string archiveLocationOf(const std::string& setting);

// Passwords given in this session, by location; never stored anywhere else.
class SessionPasswords {
public:
    static SessionPasswords& instance();
    void set(const std::string& location, const std::string& password);
    bool has(const std::string& location) const;
    // The location with the password of this session added, as libpq takes it.
    std::string withPassword(const std::string& location) const;

private:
    std::map<std::string, std::string> passwords_;
};

// True when the engine's message says that a password is wanted or was wrong.
bool wantsPassword(const std::string& engineMessage);

} // namespace vorpanel
