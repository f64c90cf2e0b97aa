#pragma once
// Turns what a link hands its host (activation, chunks, FST records, the end) into archive
// batches: every chunk as read, the tests with their fields, and the download rows. Used
// by the window for each hand-off and by `vorpanel-cli archive import` for a capture file.
//
//   ArchiveCapture capture(sessionId);
//   writer.submit(capture.begin({"FST - Pamięć", "COM1", "/dev/ttyUSB0"}, CaptureParse::None));
//   writer.submit(capture.chunk(bytes));    // per OnData
//   writer.submit(capture.fstRecord(item)); // per OnItem of the FST
//   writer.submit(capture.end());           // the link stopped or failed
//
// With CaptureParse::Iv (the "ASIV" mode) or ::Fst (imports) the chunks also run through
// the stream parser here, and each record completed in a chunk goes into that chunk's
// batch. The instrument's texts (Windows-1250) are stored as UTF-8.

#include "archive/archive_store.h"
#include "devicelink/parser.h"

#include <memory>
#include <string>
#include <string_view>

namespace vorpanel::archive {

enum class CaptureParse { None, Fst, Iv };

struct CaptureLink {
    std::string mode;   // "ASIV", "FST - Pamięć", "FST - Test" (UTF-8) or "import"
    std::string port;   // "COM1", or the imported file's name
    std::string device; // "/dev/ttyUSB0"
};

// The fields of a parsed record as an archive test (texts converted to UTF-8).
ArchiveTest archiveTestOf(const TASFSTData& record, const std::string& download, int position);
ArchiveTest archiveTestOf(const TASIVData& record, const std::string& download, int position);

// The other way: an archived test as the parsed record it came from, in its grammar's half
// of TData (texts back in Windows-1250, a character the code page lacks as '?').
TData recordOf(const ArchiveTest& test);

class ArchiveCapture {
public:
    // session: the console run (ArchiveSession id); empty for imports.
    explicit ArchiveCapture(std::string session = {});
    ~ArchiveCapture();
    ArchiveCapture(const ArchiveCapture&) = delete;
    ArchiveCapture& operator=(const ArchiveCapture&) = delete;

    // A link was activated: a new capture. Ends the one before, if any.
    ArchiveBatch begin(const CaptureLink& link, CaptureParse parse);
    // One chunk as read, with the records parsed from it here.
    ArchiveBatch chunk(std::string_view bytes);
    // One FST memory record handed over by the link's own parser.
    ArchiveBatch fstRecord(const TASFSTData& record);
    // The link ended: a download still running ends incomplete. Nothing when none runs.
    ArchiveBatch end();

    const std::string& captureId() const { return capture_; }
    bool active() const { return !capture_.empty(); }
    // Set when the parser here refused a chunk (UTF-8 message); it starts again with the
    // next chunk. Cleared by begin().
    const std::string& parseError() const { return parseError_; }
    // Downloads (FST) whose last record has been received, in this capture.
    int completeDownloads() const { return completeDownloads_; }

private:
    void addFstRecord(ArchiveBatch& batch, const TASFSTData& record);
    void addIvRecord(ArchiveBatch& batch, const TASIVData& record);
    void resetParser();

    std::string session_;
    CaptureLink link_;
    CaptureParse parse_ = CaptureParse::None;
    std::string capture_;
    int64_t sequence_ = 0;
    std::unique_ptr<Tparser_ParserData> parser_;
    bool parserReady_ = false;
    std::string parseError_;
    // The FST download running now (id empty when none), or the IV capture's own row.
    ArchiveDownload download_;
    int ivPosition_ = 0;
    int completeDownloads_ = 0;
};

} // namespace vorpanel::archive
