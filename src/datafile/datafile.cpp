#include "datafile/datafile.h"

#include "platform/atomic_file.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace vorpanel {

namespace {

constexpr std::string_view kLineBreak = "\r\n";

// The number on the checksum line. It is read as a decimal number (what the program writes
// is only digits), truncated toward zero to 64 bits, of which the low 32 count.
std::optional<std::uint32_t> parseCheckSum(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    if (text.empty()) {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    const double whole = std::trunc(value);
    constexpr double kLimit = 9223372036854775808.0; // 2^63
    if (whole >= kLimit || whole < -kLimit) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(whole)));
}

// The text of a body that passed the checksum: the body deciphered without its closing
// CR LF (the two characters that reading adds), up to the first NUL.
std::string bodyText(std::string_view body, std::string_view key) {
    if (body.size() <= kLineBreak.size()) {
        return {};
    }
    std::string text = TTextCipher(std::string(key)).DecryptString(body, body.size() - 2);
    if (const auto nul = text.find('\0'); nul != std::string::npos) {
        text.resize(nul);
    }
    return text;
}

} // namespace

std::string checksumKeyOf(std::string_view dataFileKey) {
    std::string key(dataFileKey);
    key += 'a';
    return key;
}

std::string_view describe(DataFileError error) {
    switch (error) {
    case DataFileError::Unreadable:
        return "the file cannot be opened or read";
    case DataFileError::NoLines:
        return "the file holds no lines";
    case DataFileError::BadChecksumLine:
        return "the first line is not a checksum";
    case DataFileError::ChecksumMismatch:
        return "the checksum does not match: the file was changed";
    }
    return "unknown data file error";
}

DataFileResult DataFileResult::success(std::string text) {
    DataFileResult result;
    result.text_ = std::move(text);
    return result;
}

DataFileResult DataFileResult::failure(DataFileError error, std::string detail) {
    DataFileResult result;
    result.error_ = error;
    result.detail_ = detail.empty() ? std::string(describe(error)) : std::move(detail);
    return result;
}

std::string encodeDataFile(std::string_view text, std::string_view key) {
    // The body is the enciphered text as it is, with one closing CR LF; the checksum covers
    // exactly the bytes after the first line's CR LF. For a text whose enciphered form holds no
    // NUL, lone CR, lone LF or closing CR LF (every 7-bit text among them) this is byte for
    // byte what cutting the body into lines and joining them gives, so such files keep the
    // long-standing layout; for the others the bytes survive instead of being cut apart.
    std::string file;
    const std::string sumLineKey = checksumKeyOf(key);
    if (text.empty()) {
        file = TTextCipher(sumLineKey).EncryptString(checkSumText(StringCheckSum({})));
        file.append(kLineBreak);
        return file;
    }
    std::string body(text.size() + kLineBreak.size(), '\0');
    TTextCipher(std::string(key)).EncryptBufferToBuffer(text, body, text.size());
    body.replace(text.size(), kLineBreak.size(), kLineBreak);
    file = TTextCipher(sumLineKey).EncryptString(checkSumText(StringCheckSum(body)));
    file.reserve(file.size() + kLineBreak.size() + body.size());
    file.append(kLineBreak);
    file.append(body);
    return file;
}

DataFileResult decodeDataFile(std::string_view fileBytes, std::string_view key) {
    // The checksum line ends at the first CR, LF or NUL.
    const std::size_t lineEnd =
        std::min(fileBytes.find_first_of(std::string_view("\r\n\0", 3)), fileBytes.size());
    if (fileBytes.empty() || fileBytes.front() == '\0') {
        return DataFileResult::failure(DataFileError::NoLines, {});
    }
    const std::string sumText =
        TTextCipher(checksumKeyOf(key)).DecryptString(fileBytes.substr(0, lineEnd), lineEnd);
    const auto expected = parseCheckSum(sumText);
    if (!expected) {
        return DataFileResult::failure(DataFileError::BadChecksumLine, {});
    }

    std::string_view rest;
    bool crlfAfterSumLine = false;
    if (lineEnd < fileBytes.size() && fileBytes[lineEnd] != '\0') {
        crlfAfterSumLine = fileBytes.substr(lineEnd, 2) == kLineBreak;
        rest = fileBytes.substr(lineEnd + (crlfAfterSumLine ? 2 : 1));
    }

    // The body cut into lines and joined again, as files of the long-standing layout are read.
    const bool joined = isJoinedForm(rest);
    std::string rejoined;
    std::string_view lineBody = rest;
    if (!joined) {
        rejoined = rejoinLines(rest);
        lineBody = rejoined;
    }
    if (StringCheckSum(lineBody) == *expected) {
        return DataFileResult::success(bodyText(lineBody, key));
    }
    // The body as it is, as written for a text whose enciphered form the line rule would change.
    if (!joined && crlfAfterSumLine && rest.size() >= 2 &&
        rest.substr(rest.size() - 2) == kLineBreak && StringCheckSum(rest) == *expected) {
        return DataFileResult::success(bodyText(rest, key));
    }
    return DataFileResult::failure(DataFileError::ChecksumMismatch, {});
}

void saveDataFile(const std::filesystem::path& path, std::string_view text, std::string_view key) {
    writeFileAtomically(path, encodeDataFile(text, key));
}

DataFileResult openDataFile(const std::filesystem::path& path, std::string_view key) {
    std::string bytes;
    try {
        bytes = readFileBytes(path);
    } catch (const std::system_error& e) {
        return DataFileResult::failure(DataFileError::Unreadable, e.what());
    }
    return decodeDataFile(bytes, key);
}

} // namespace vorpanel
