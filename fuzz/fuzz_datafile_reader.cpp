// Arbitrary bytes as a data file: the reader never crashes, refuses with a cause, and a file
// that opens saves again and opens to the same text.
#include "datafile/datafile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorpanel;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string key(kDefaultDataFileKey);

    const DataFileResult opened = decodeDataFile(bytes, key);
    if (!opened.ok()) {
        if (!opened.text().empty() || opened.detail().empty()) {
            std::abort();
        }
        return 0;
    }
    if (opened.text().find('\0') != std::string::npos) {
        std::abort();
    }
    const std::string again = encodeDataFile(opened.text(), key);
    const DataFileResult reopened = decodeDataFile(again, key);
    if (!reopened.ok() || reopened.text() != opened.text()) {
        std::abort();
    }
    // Bytes written from a text are stable: saving the reopened text gives the same file.
    if (encodeDataFile(reopened.text(), key) != again) {
        std::abort();
    }
    // The plain open's rule on the same bytes: no NUL, and every line break CR LF.
    const std::string plain = normalizePlainText(bytes);
    if (plain.find('\0') != std::string::npos || normalizePlainText(plain) != plain) {
        std::abort();
    }
    return 0;
}
