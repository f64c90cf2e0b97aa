/*
 * Replaces a file's content in one step. replaceFileWith gets a fresh empty file from
 * temporarySibling in the target's folder, lets the writer fill it, then renames it over the
 * target. On any failure the temporary file is removed and the exception passes on.
 */
#include "console/logic/file_replace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace vorpanel {

namespace {

std::string reason(int error) {
    return std::generic_category().message(error);
}

} // namespace

std::filesystem::path temporarySibling(const std::filesystem::path& target) {
    // One generator per thread, seeded once, so threads never share its state.
    static thread_local std::mt19937 random{std::random_device{}()};
    const std::string base = target.filename().string();
    int lastError = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x~", static_cast<unsigned>(random()));
        std::filesystem::path candidate = target;
        // A hidden name in the same folder keeps the rename on one file system: "data.csv" gives
        // ".data.csv." plus eight hex digits and "~".
        candidate.replace_filename("." + base + suffix);
        // "x": created here or not at all, so two writers never share a temporary file.
        if (std::FILE* file = std::fopen(candidate.c_str(), "wbx")) {
            std::fclose(file);
            return candidate;
        }
        lastError = errno;
        // Only a taken name is worth another try; any other error, such as a missing folder, ends
        // the search and is reported.
        if (lastError != EEXIST)
            break;
    }
    throw std::runtime_error("Nie można utworzyć pliku " + target.string() + ": " +
                             reason(lastError));
}

void replaceFileWith(const std::filesystem::path& target,
                     const std::function<void(const std::filesystem::path&)>& write) {
    const std::filesystem::path temporary = temporarySibling(target);
    try {
        write(temporary);
        std::error_code error;
        std::filesystem::rename(temporary, target, error);
        if (error)
            throw std::runtime_error("Nie można zapisać pliku " + target.string() + ": " +
                                     error.message());
    } catch (...) {
        std::error_code ignored;
        // Errors in removing are ignored so the original exception, not a cleanup one, reaches the
        // caller.
        std::filesystem::remove(temporary, ignored);
        throw;
    }
}

void replaceFileContent(const std::filesystem::path& target, std::string_view bytes) {
    replaceFileWith(target, [&](const std::filesystem::path& temporary) {
        std::FILE* file = std::fopen(temporary.c_str(), "wb");
        if (!file)
            throw std::runtime_error("Nie można zapisać pliku " + target.string() + ": " +
                                     reason(errno));
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        // errno is saved before fclose, which may change it; a failed close after a good write
        // reports the close's own errno.
        const int writeError = errno;
        const bool closed = std::fclose(file) == 0;
        if (!written || !closed)
            throw std::runtime_error("Nie można zapisać pliku " + target.string() + ": " +
                                     reason(written ? errno : writeError));
    });
}

} // namespace vorpanel
