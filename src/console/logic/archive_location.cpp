#include "console/logic/archive_location.h"

#include "archive/archive_store.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace vorpanel {

namespace {

// Keeps unreserved characters (letters, digits and - . _ ~) and writes every other byte as %XX in
// upper-case hex. For example, '@' becomes %40 and a space becomes %20.
std::string percentEncoded(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            char hex[4];
            // Four bytes hold '%', two hex digits and the terminator, and any unsigned char fits
            // in two digits.
            std::snprintf(hex, sizeof hex, "%%%02X", u);
            out += hex;
        }
    }
    return out;
}

std::string percentDecoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' is decoded only when two hex digits follow it. A lone or malformed one, as in
        // "50%" or "%zz", is copied unchanged.
        if (text[i] == '%' && i + 2 < text.size() &&
            std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

std::string postgresUrl(const PostgresFields& f) {
    // A host starting with '/' is a socket folder. It cannot sit in the authority, so it goes into
    // the query as the host parameter.
    const bool socket = !f.host.empty() && f.host.front() == '/';
    std::string url = "postgresql://";
    if (!f.user.empty()) {
        url += percentEncoded(f.user) + "@";
    }
    if (!socket) {
        // A host containing ':' is treated as an IPv6 address and bracketed. For example, ::1 with
        // port 5432 gives [::1]:5432.
        url += f.host.find(':') != std::string::npos ? "[" + f.host + "]" : f.host;
        if (!f.port.empty()) {
            url += ":" + f.port;
        }
    }
    url += "/" + percentEncoded(f.database);
    std::string params;
    if (socket) {
        params = "host=" + percentEncoded(f.host);
        if (!f.port.empty()) {
            params += "&port=" + f.port;
        }
    }
    if (!f.options.empty()) {
        // Options go in verbatim after any socket parameters. Socket /run/pg, port 5433 and
        // sslmode=require give ?host=%2Frun%2Fpg&port=5433&sslmode=require.
        params += (params.empty() ? "" : "&") + f.options;
    }
    return params.empty() ? url : url + "?" + params;
}

PostgresFields postgresFieldsOf(const std::string& url) {
    PostgresFields f;
    const std::size_t scheme = url.find("://");
    // Text without "://" gives all fields empty.
    if (scheme == std::string::npos) {
        return f;
    }
    std::string rest = url.substr(scheme + 3);
    std::string query;
    if (const std::size_t q = rest.find('?'); q != std::string::npos) {
        query = rest.substr(q + 1);
        rest.resize(q);
    }
    std::string authority = rest;
    if (const std::size_t slash = rest.find('/'); slash != std::string::npos) {
        authority = rest.substr(0, slash);
        f.database = percentDecoded(rest.substr(slash + 1));
    }
    // rfind takes the last '@'. Only the part of the user info before ':' becomes the user, so a
    // password written there is dropped.
    if (const std::size_t at = authority.rfind('@'); at != std::string::npos) {
        const std::string userInfo = authority.substr(0, at);
        f.user = percentDecoded(userInfo.substr(0, userInfo.find(':')));
        authority = authority.substr(at + 1);
    }
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        f.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size() && authority[close + 1] == ':') {
            f.port = authority.substr(close + 2);
        }
    } else if (const std::size_t colon = authority.find(':'); colon != std::string::npos) {
        f.host = percentDecoded(authority.substr(0, colon));
        f.port = authority.substr(colon + 1);
    } else {
        f.host = percentDecoded(authority);
    }
    std::string others;
    std::size_t start = 0;
    // Each '&'-separated pair is read in turn. host, port, user and dbname override what the
    // authority gave, password is dropped, and any other non-empty pair is kept raw in options.
    // With query "a=1", the single pair is read and start becomes 4, which ends the loop.
    while (start <= query.size() && !query.empty()) {
        const std::size_t end = std::min(query.find('&', start), query.size());
        const std::string pair = query.substr(start, end - start);
        const std::size_t eq = pair.find('=');
        const std::string key = pair.substr(0, eq);
        const std::string value =
            eq == std::string::npos ? "" : percentDecoded(pair.substr(eq + 1));
        if (key == "host") {
            f.host = value;
        } else if (key == "port") {
            f.port = value;
        } else if (key == "user") {
            f.user = value;
        } else if (key == "dbname") {
            f.database = value;
        } else if (key != "password" && !pair.empty()) {
            others += (others.empty() ? "" : "&") + pair;
        }
        start = end + 1;
    }
    f.options = others;
    return f;
}

std::string archiveLocationOf(const std::string& setting) {
    return setting.empty() ? archive::defaultArchiveLocation() : setting;
}

SessionPasswords& SessionPasswords::instance() {
    // A function-local static gives one map for the whole process, built on first use.
    static SessionPasswords passwords;
    return passwords;
}

void SessionPasswords::set(const std::string& location, const std::string& password) {
    passwords_[location] = password;
}

bool SessionPasswords::has(const std::string& location) const {
    return passwords_.count(location) > 0;
}

std::string SessionPasswords::withPassword(const std::string& location) const {
    const auto it = passwords_.find(location);
    // Only PostgreSQL locations take a password. Any other location comes back unchanged, even
    // when a password was set for it.
    if (it == passwords_.end() || !archive::isPostgresLocation(location)) {
        return location;
    }
    const char separator = location.find('?') == std::string::npos ? '?' : '&';
    return location + separator + "password=" + percentEncoded(it->second);
}

bool wantsPassword(const std::string& message) {
    // Only these two fixed phrases count. Any other wording of the engine's message gives false.
    return message.find("no password supplied") != std::string::npos ||
           message.find("password authentication failed") != std::string::npos;
}

} // namespace vorpanel
