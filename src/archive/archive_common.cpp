// The archive's small helpers: names, times, ids and locations.

#include "archive/archive_store.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>

namespace vorpanel::archive {

const char* grammarName(Grammar grammar) {
    // Any value other than Fst names "iv".
    return grammar == Grammar::Fst ? "fst" : "iv";
}

std::optional<Grammar> grammarFromName(const std::string& name) {
    if (name == "fst") {
        return Grammar::Fst;
    }
    if (name == "iv") {
        return Grammar::Iv;
    }
    return std::nullopt;
}

std::optional<std::string> isoTimeOf(const ArchiveTime& time) {
    if (time.isNull()) {
        return std::nullopt;
    }
    const int y = time.year;
    // Two-digit years are expanded: 24 gives 2024, 95 gives 1995, 100 gives 2000, and 2024 stays
    // 2024.
    const int year = y <= 90 ? 2000 + y : y <= 100 ? 1900 + y : y;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (time.month < 1 || time.month > 12 || time.day < 1 || time.hour > 23 || time.minute > 59 ||
        time.second > 59) {
        return std::nullopt;
    }
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The day is checked against the month's length with leap years: 29 February passes in 2024,
    // not in 2023. Day 0 and month 0 are refused above.
    const int days = time.month == 2 && leap ? 29 : kDays[time.month - 1];
    if (time.day > days) {
        return std::nullopt;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, time.month, time.day,
                  time.hour, time.minute, time.second);
    return std::string(text);
}

ArchiveTestKey keyOf(const ArchiveTest& test) {
    // The return converts by slicing, copying only the identity members.
    return test;
}

// Elements are moved in order, after this batch's own, and other is reset so it can be filled
// again.
void ArchiveBatch::append(ArchiveBatch&& other) {
    for (auto& session : other.sessions) {
        sessions.push_back(std::move(session));
    }
    for (auto& download : other.downloads) {
        downloads.push_back(std::move(download));
    }
    for (auto& test : other.tests) {
        tests.push_back(std::move(test));
    }
    for (auto& chunk : other.chunks) {
        chunks.push_back(std::move(chunk));
    }
    other = {};
}

bool isPostgresLocation(const std::string& location) {
    return location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0;
}

std::string defaultArchiveLocation() {
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string folder;
    // XDG_DATA_HOME is used only when it is an absolute path; otherwise HOME, or the current
    // folder when HOME is unset.
    if (data && *data == '/') {
        folder = data;
    } else {
        const char* home = std::getenv("HOME");
        folder = std::string(home ? home : ".") + "/.local/share";
    }
    return folder + "/vorpanel/archive.sqlite";
}

std::string redactedLocation(const std::string& location) {
    if (!isPostgresLocation(location)) {
        return location;
    }
    std::string out = location;
    const std::size_t scheme = out.find("://") + 3;
    const std::size_t at = out.find('@', scheme);
    const std::size_t slash = out.find('/', scheme);
    if (at != std::string::npos && (slash == std::string::npos || at < slash)) {
        const std::size_t colon = out.find(':', scheme);
        if (colon != std::string::npos && colon < at) {
            out.replace(colon + 1, at - colon - 1, "***");
        }
    }
    // A password may also come as a query parameter.
    for (const std::string key : {"?password=", "&password="}) {
        const std::size_t found = out.find(key);
        if (found != std::string::npos) {
            const std::size_t start = found + key.size();
            const std::size_t end = out.find('&', start);
            // The value is replaced up to the next '&' or the end, so later parameters are kept.
            out.replace(start, (end == std::string::npos ? out.size() : end) - start, "***");
        }
    }
    return out;
}

std::string utcNow(bool milliseconds) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    // gmtime_r is the POSIX thread-safe form and fills utc without shared state.
    gmtime_r(&seconds, &utc);
    char text[48];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    std::string out = text;
    if (milliseconds) {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
            1000;
        std::snprintf(text, sizeof text, ".%03d", static_cast<int>(ms));
        out += text;
    }
    return out + "Z";
}

std::string newDownloadId() {
    // Time first, so ids sort by when they were made; random bits keep two desks apart.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "-%016llx", static_cast<unsigned long long>(random()));
    return utcNow(true) + suffix;
}

} // namespace vorpanel::archive
