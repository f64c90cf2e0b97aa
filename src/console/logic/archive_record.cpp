/*
 * Builds the full text of one archived test. The table row's cells come first under their headers,
 * then the record fields, with the IV-only fields added when the grammar is Iv. Last come the
 * capture's raw chunks, joined and made printable. The local line helper drops empty values, so a
 * field the test lacks leaves no line at all.
 */
#include "console/logic/archive_record.h"

#include "console/logic/archive_rows.h"
#include "platform/cp1250.h"

#include <cstdio>

namespace vorpanel {

namespace {

std::string number(double value) {
    char text[40];
    // %g gives a short form with six significant digits, such as 0.5 or 1e-05. Forty bytes is more
    // than any double needs in that form.
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

std::string visibleBytes(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        // Only bytes below 0x20 are escaped. 0x7F and bytes 0x80 and above pass through unchanged.
        if (u < 0x20 && c != '\n' && c != '\r' && c != '\t') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

std::string archiveRecordText(const archive::ArchiveTest& test, const ArchivePageTexts& texts,
                              const FstTexts& fst, const RegionalFormat& format,
                              const std::vector<archive::ArchiveChunk>& chunks) {
    std::string out;
    const auto line = [&](const std::string& label, const std::string& value) {
        if (!value.empty()) {
            out += label + ": " + value + "\r\n";
        }
    };
    const auto text = [](const std::optional<std::string>& v) {
        return v ? utf8ToCp1250Lossy(*v) : std::string();
    };
    const TableRow row = archiveRow(test, fst, format);
    const auto headers = archiveHeaders(fst, texts.columns);
    // The loop stops at the shorter of the two, so extra headers without a cell get no line.
    for (std::size_t c = 0; c < row.size() && c < headers.size(); ++c) {
        line(headers[c], row[c]);
    }
    // Integer fields always give non-empty text, so these lines appear even when the value is 0.
    // Empty strings come only from missing or empty text fields.
    line(texts.recordKind, std::to_string(test.recordKind));
    line(texts.resultText, text(test.resultText));
    if (test.grammar == archive::Grammar::Iv) {
        line(texts.version, text(test.version));
        line(texts.witness, text(test.witness));
        line(texts.other, text(test.other));
        line(texts.errorText, text(test.errorText));
        line(texts.temperature, std::to_string(test.temperature));
        line(texts.breathVolume, number(test.breathVolume));
        line(texts.breathTime, number(test.breathTime));
        line(texts.blankValue, number(test.blankValue));
        line(texts.blankTime,
             fstDateText({test.blankTime.second, test.blankTime.minute, test.blankTime.hour,
                          test.blankTime.day, test.blankTime.month, test.blankTime.year},
                         format));
        line(texts.calibrationValue, number(test.calibrationValue));
        line(texts.calibrationTime,
             fstDateText({test.calibrationTime.second, test.calibrationTime.minute,
                          test.calibrationTime.hour, test.calibrationTime.day,
                          test.calibrationTime.month, test.calibrationTime.year},
                         format));
    }
    line(texts.download, test.download);
    line(texts.position, std::to_string(test.position));
    line(texts.archivedAt, localTimeText(test.archivedAt, format));
    out += "\r\n" + texts.rawHeading + ":\r\n";
    std::string raw;
    // Whole chunks are appended until the limit is reached, so the last chunk can overshoot it.
    // The resize below cuts the text back to exactly kRecordRawLimit bytes, and escaping can then
    // make the shown text longer than that.
    for (const archive::ArchiveChunk& chunk : chunks) {
        if (raw.size() >= kRecordRawLimit) {
            break;
        }
        raw += chunk.bytes;
    }
    if (raw.empty()) {
        out += texts.noRaw + "\r\n";
    } else {
        if (raw.size() > kRecordRawLimit) {
            raw.resize(kRecordRawLimit);
        }
        out += visibleBytes(raw);
    }
    return out;
}

} // namespace vorpanel
