#pragma once
// Data files (.zdf): the text page's bytes enciphered under the data-file key, preceded by an
// enciphered checksum line that lets a changed or foreign file be refused. Also the plain
// save and open of the text page.
//
// Layout as written, every line followed by CR LF:
//   line 1   the CRC-32 of the body as unsigned decimal, enciphered under the checksum key
//   then     the body: the text enciphered under the data-file key from position 0
// An empty text gives the one line of the enciphered "0".
//
// The enciphered text of a 7-bit text never holds NUL, CR or LF, so the body is one line. A
// text with bytes above 0x7F may encipher to such bytes; the file then carries the body as it
// is, with the checksum over exactly the bytes after the first line's CR LF. The reader
// accepts both: the body cut into lines and joined again with CR LF (so files whose line
// breaks were turned into lone LF or lone CR still open) or the bytes as they are.
//
// The text page ends at a NUL: an opened text is returned up to its first NUL.

#include "datafile/checksum.h"
#include "datafile/linerule.h"
#include "datafile/textcipher.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vorpanel {

// The default of the setting DataFileKey; every existing data file is enciphered under it.
inline constexpr std::string_view kDefaultDataFileKey = "k4q8zt1wm6rp0vb";

// The key of the checksum line: the data-file key followed by "a". A file written under one
// data-file key is refused under any other, instead of opening as garbage.
std::string checksumKeyOf(std::string_view dataFileKey);

// File extension and file-type label of the save and open dialogs.
inline constexpr std::string_view kDataFileExtension = "zdf";
inline constexpr std::string_view kDataFileTypeLabel = "Zentor Data File";

// Why a data file was refused. The window shows one message for every cause.
enum class DataFileError {
    Unreadable,       // cannot be opened or read; a missing file among them
    NoLines,          // empty, or a NUL before anything else
    BadChecksumLine,  // the first line does not decipher to a number
    ChecksumMismatch, // the body does not match the checksum line
};

// A short English description of the cause, for logs, tests and the command line.
std::string_view describe(DataFileError error);

// The outcome of opening a data file: the text, or why the file was refused.
class DataFileResult {
public:
    static DataFileResult success(std::string text);
    static DataFileResult failure(DataFileError error, std::string detail);

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }

    // The opened text (Windows-1250 bytes, CR LF line breaks); empty on failure.
    const std::string& text() const& { return text_; }
    std::string text() && { return std::move(text_); }

    // The cause of a failure; nothing on success.
    std::optional<DataFileError> error() const { return error_; }
    // The cause in words, with the file's name or the system's reason where there is one.
    const std::string& detail() const { return detail_; }

private:
    std::string text_;
    std::optional<DataFileError> error_;
    std::string detail_;
};

// The bytes of a data file holding `text` under `key`.
std::string encodeDataFile(std::string_view text, std::string_view key);

// The text held by the bytes of a data file, or why they are refused. Nothing that does not
// pass the checksum is returned.
DataFileResult decodeDataFile(std::string_view fileBytes, std::string_view key);

// Writes the data file of `text` to `path`, creating it or replacing it atomically (a failed
// save leaves a previous file untouched). Throws std::system_error on failure.
void saveDataFile(const std::filesystem::path& path, std::string_view text, std::string_view key);

// Reads and deciphers the data file at `path`. Never throws for a bad or missing file.
DataFileResult openDataFile(const std::filesystem::path& path, std::string_view key);

// Plain save: the text as it is, with no cipher, no checksum line and no added line break,
// written atomically like saveDataFile. Throws std::system_error on failure.
void savePlainText(const std::filesystem::path& path, std::string_view text);

// Plain open: the file's bytes up to the first NUL, with every CR LF, lone CR and lone LF made
// CR LF. Throws std::system_error when the file cannot be opened or read.
std::string openPlainText(const std::filesystem::path& path);

// The line-break and NUL rule of the plain open, on bytes already read.
std::string normalizePlainText(std::string_view bytes);

} // namespace vorpanel
