/*
 * Runs a private PostgreSQL server inside a TempDir by building shell command lines and running
 * each through runShellCommand, with outputs kept in a scratch folder. The constructor finds the
 * installed server tools, runs initdb and then start(), so a new object is already accepting
 * connections. Any failing command throws with its output and the server log. running_ tracks
 * start() and stop(), and the destructor shuts the server down only while it is set.
 */
#pragma once
// A throw-away PostgreSQL server for one test: initdb and pg_ctl on a Unix socket in a
// temporary folder, no TCP. Run as the unprivileged user "nobody" when the tests run as
// root (the server refuses root). Stopped and removed with the object.

#include "support/run_program.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace vorpanel::test {

class PostgresCluster {
public:
    PostgresCluster() : dir_("vorpanel-pg") {
        bin_ = binFolder();
        if (bin_.empty()) {
            throw std::runtime_error("no PostgreSQL server (initdb) installed: run "
                                     "scripts/install-deps.sh");
        }
        // Every later tool command is prefixed by as_, and the folder is opened to all users so
        // that nobody can create the data folder and socket in it.
        if (::geteuid() == 0) {
            as_ = "runuser -u nobody -- ";
            std::filesystem::permissions(dir_.path(), std::filesystem::perms::all);
        }
        // Each command's stdout and stderr files are written here, and the folder is open to every
        // user.
        scratch_ = dir_.path("scratch");
        std::filesystem::create_directories(scratch_);
        std::filesystem::permissions(scratch_, std::filesystem::perms::all);
        run(tool("initdb") + " -A trust -U vorpanel -E UTF8 --no-sync -D " + quoted(data()),
            "initdb");
        start();
    }
    ~PostgresCluster() {
        // This uses immediate mode and ignores the result, because a destructor must not throw.
        if (running_) {
            runShellCommand(as_ + tool("pg_ctl") + " stop -m immediate -w -D " + quoted(data()),
                            "/dev/null", scratch_);
        }
    }
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    void start() {
        // Setting -k puts the socket in the temporary folder, an empty listen_addresses turns off
        // TCP, and -F skips fsync. Starting waits up to 60 s.
        run(tool("pg_ctl") + " start -w -t 60 -D " + quoted(data()) + " -l " +
                quoted((dir_.path() / "server.log").string()) + " -o " +
                quoted("-k " + dir_.path().string() + " -c listen_addresses= -p 5432 -F"),
            "pg_ctl start");
        running_ = true;
    }
    void stop() {
        run(tool("pg_ctl") + " stop -m fast -w -D " + quoted(data()), "pg_ctl stop");
        running_ = false;
    }

    // A connection URL for `database` on this server.
    std::string url(const std::string& database, const std::string& extra = "") const {
        return "postgresql:///" + database + "?host=" + dir_.path().string() +
               "&port=5432&user=vorpanel" + extra;
    }

    void sql(const std::string& statement, const std::string& database = "postgres") {
        // ON_ERROR_STOP makes a failing statement end psql with a nonzero status, so run() throws.
        // -X skips any psqlrc.
        run(tool("psql") + " -X -q -v ON_ERROR_STOP=1 -h " + quoted(dir_.path().string()) +
                " -p 5432 -U vorpanel -d " + database + " -c " + quoted(statement),
            "psql");
    }

    std::string log() const { return fileBytes(dir_.path() / "server.log"); }

private:
    // Returns the last folder in sorted path order. The result is empty when /usr/lib/postgresql
    // is missing, since its error is ignored.
    static std::string binFolder() {
        std::vector<std::filesystem::path> found;
        std::error_code error;
        for (const auto& entry :
             std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
            if (std::filesystem::exists(entry.path() / "bin" / "initdb")) {
                found.push_back(entry.path() / "bin");
            }
        }
        std::sort(found.begin(), found.end());
        return found.empty() ? std::string() : found.back().string();
    }
    // The text is wrapped in single quotes, with each inner quote becoming '\''. For example, it's
    // becomes 'it'\''s'.
    static std::string quoted(const std::string& text) {
        std::string out = "'";
        for (const char c : text) {
            out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        return out + "'";
    }
    std::string tool(const std::string& name) const { return as_ + bin_ + "/" + name; }
    std::string data() const { return (dir_.path() / "data").string(); }

    void run(const std::string& command, const std::string& what) {
        const ProgramResult result = runShellCommand(command, "/dev/null", scratch_);
        if (result.status != 0) {
            throw std::runtime_error(what + " failed: " + result.out + result.err + log());
        }
    }

    TempDir dir_;
    std::filesystem::path scratch_;
    std::string bin_;
    std::string as_;
    bool running_ = false;
};

} // namespace vorpanel::test
