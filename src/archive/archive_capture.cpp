/*
 * Converts parsed instrument records to archive rows and back, and follows one link activation at
 * a time. Field tables pair each record member with an ArchiveTest member; bindFields walks a
 * table with ToArchive to store a record and with ToRecord to rebuild one. ArchiveCapture holds
 * the capture id, chunk sequence, optional parser and running download: begin() ends any earlier
 * capture and starts a new one, chunk() records the bytes and feeds the parser, fstRecord() takes
 * records parsed elsewhere, and end() closes the download and releases the parser. Each call
 * returns a batch for the caller to store.
 */
#include "archive/archive_capture.h"

#include "devicelink/parser_feed.h"
#include "platform/cp1250.h"

#include <limits>
#include <tuple>
#include <type_traits>
#include <utility>

namespace vorpanel::archive {

namespace {

// Which test field each record field is stored in: one table per record kind, walked in
// both directions by bindFields.
template <typename Record>
constexpr auto kCommonFields = std::tuple{
    std::pair{&Record::SerialNumber, &ArchiveTest::serial},
    std::pair{&Record::TestNumber, &ArchiveTest::testNumber},
    std::pair{&Record::RecordKind, &ArchiveTest::recordKind},
    std::pair{&Record::TestTime, &ArchiveTest::testTime},
    std::pair{&Record::TestType, &ArchiveTest::testType},
    std::pair{&Record::Result, &ArchiveTest::result},
};

// The six common pairs plus the FST-only ones; ArchiveTest's IV members are not listed, so an FST
// test leaves them at their defaults.
constexpr auto kFstFields =
    std::tuple_cat(kCommonFields<TASFSTData>,
                   std::tuple{
                       std::pair{&TASFSTData::Protocol, &ArchiveTest::protocol},
                       std::pair{&TASFSTData::TestStatus, &ArchiveTest::testStatus},
                       std::pair{&TASFSTData::ResultText, &ArchiveTest::resultText},
                       std::pair{&TASFSTData::TestsCount, &ArchiveTest::testsCount},
                       std::pair{&TASFSTData::Column3, &ArchiveTest::column3},
                       std::pair{&TASFSTData::TestsTotal, &ArchiveTest::testsTotal},
                       std::pair{&TASFSTData::RecordsReceived, &ArchiveTest::recordsReceived},
                   });

// The six common pairs plus the IV-only ones; the FST members of ArchiveTest stay at their
// defaults for an IV test.
constexpr auto kIvFields =
    std::tuple_cat(kCommonFields<TASIVData>,
                   std::tuple{
                       std::pair{&TASIVData::Version, &ArchiveTest::version},
                       std::pair{&TASIVData::SubjectId, &ArchiveTest::subjectId},
                       std::pair{&TASIVData::OperatorId, &ArchiveTest::operatorId},
                       std::pair{&TASIVData::TestPlace, &ArchiveTest::testPlace},
                       std::pair{&TASIVData::Witness, &ArchiveTest::witness},
                       std::pair{&TASIVData::Other, &ArchiveTest::other},
                       std::pair{&TASIVData::ErrorText, &ArchiveTest::errorText},
                       std::pair{&TASIVData::Temperature, &ArchiveTest::temperature},
                       std::pair{&TASIVData::ErrorTemperature, &ArchiveTest::errorTemperature},
                       std::pair{&TASIVData::CalibrationValue, &ArchiveTest::calibrationValue},
                       std::pair{&TASIVData::BlankValue, &ArchiveTest::blankValue},
                       std::pair{&TASIVData::BreathVolume, &ArchiveTest::breathVolume},
                       std::pair{&TASIVData::BreathTime, &ArchiveTest::breathTime},
                       std::pair{&TASIVData::HeaderValue, &ArchiveTest::headerValue},
                       std::pair{&TASIVData::CalibrationTime, &ArchiveTest::calibrationTime},
                       std::pair{&TASIVData::BlankTime, &ArchiveTest::blankTime},
                   });

// Calls f(recordField, testField) for every pair of the table.
template <typename Record, typename Test, typename Fields, typename F>
void bindFields(Record& r, Test& t, const Fields& fields, F&& f) {
    // The fold calls f once per pair, in table order. The overload of f is chosen by the two
    // member types, so a pair whose types no overload accepts does not compile.
    std::apply([&](const auto&... field) { (f(r.*field.first, t.*field.second), ...); }, fields);
}

// A null text gives nullopt rather than an empty string, so the two stay apart in the archive.
std::optional<std::string> textOf(const TText& text) {
    if (text.isNull()) {
        return std::nullopt;
    }
    return cp1250ToUtf8(text.view());
}

// Record field to test field: texts to UTF-8.
struct ToArchive {
    void operator()(const TText& from, std::optional<std::string>& to) const { to = textOf(from); }
    // The year is kept as the two digits sent; isoTimeOf expands it when a date text is needed.
    void operator()(const p_dt& from, ArchiveTime& to) const {
        to = {from.Second, from.Minute, from.Hour, from.Day, from.Month, from.Year};
    }
    // Every other pair is numeric and converted by static_cast, for example a record's float
    // result into the test's double.
    template <typename From, typename To>
    requires std::is_arithmetic_v<From> && std::is_arithmetic_v<To>
    void operator()(const From& from, To& to) const { to = static_cast<To>(from); }
};

// Test field to record field: texts back to Windows-1250, a character it lacks as '?';
// numbers narrowed to the record's own types.
struct ToRecord {
    // A nullopt test field leaves the record's text as it is, which in recordOf is a freshly made
    // TData.
    void operator()(TText& to, const std::optional<std::string>& from) const {
        if (from) {
            to.assign(utf8ToCp1250Lossy(*from));
        }
    }
    void operator()(p_dt& to, const ArchiveTime& from) const {
        to = {from.second, from.minute, from.hour, from.day, from.month, from.year};
    }
    template <typename To, typename From>
    requires std::is_arithmetic_v<From> && std::is_arithmetic_v<To>
    void operator()(To& to, const From& from) const { to = static_cast<To>(from); }
};

template <typename Record, typename Fields>
ArchiveTest testOf(const Record& r, const Fields& fields, Grammar grammar,
                   const std::string& download, int position) {
    ArchiveTest t;
    t.grammar = grammar;
    t.download = download;
    t.position = position;
    bindFields(r, t, fields, ToArchive{});
    return t;
}

} // namespace

ArchiveTest archiveTestOf(const TASFSTData& r, const std::string& download, int position) {
    return testOf(r, kFstFields, Grammar::Fst, download, position);
}

ArchiveTest archiveTestOf(const TASIVData& r, const std::string& download, int position) {
    return testOf(r, kIvFields, Grammar::Iv, download, position);
}

// The grammar picks which half of TData is filled; the other half stays as default-constructed.
TData recordOf(const ArchiveTest& t) {
    TData data;
    if (t.grammar == Grammar::Fst) {
        bindFields(data.Fst, t, kFstFields, ToRecord{});
    } else {
        bindFields(data.Iv, t, kIvFields, ToRecord{});
    }
    return data;
}

ArchiveCapture::ArchiveCapture(std::string session) : session_(std::move(session)) {}

// Only a parser whose initialisation succeeded is released, so a failed ParserInitialise is never
// paired with ParserRelease.
ArchiveCapture::~ArchiveCapture() {
    if (parser_ && parserReady_) {
        ParserRelease(*parser_);
    }
}

// Any previous parser is released first. With CaptureParse::None parser_ keeps its old data but is
// never ready, so chunk() only records bytes.
void ArchiveCapture::resetParser() {
    if (parser_ && parserReady_) {
        ParserRelease(*parser_);
    }
    parserReady_ = false;
    if (parse_ == CaptureParse::None) {
        return;
    }
    parser_ = std::make_unique<Tparser_ParserData>();
    parser_->Grammar = parse_ == CaptureParse::Fst ? kGrammarFst : kGrammarIv;
    parserReady_ = ParserInitialise(*parser_);
    if (!parserReady_) {
        // On failure parserReady_ stays false, so chunk() stops feeding until the next
        // resetParser.
        parseError_ = cp1250ToUtf8(ErrorMsg(*parser_));
    }
}

ArchiveBatch ArchiveCapture::begin(const CaptureLink& link, CaptureParse parse) {
    // Ending first puts the previous capture's unfinished download row into the returned batch,
    // ahead of anything this capture adds.
    ArchiveBatch batch = end();
    link_ = link;
    parse_ = parse;
    capture_ = newDownloadId();
    // Counters start over, so this capture's first chunk is sequence 1 and its first IV test
    // position 1.
    sequence_ = 0;
    ivPosition_ = 0;
    completeDownloads_ = 0;
    parseError_.clear();
    resetParser();
    download_ = {};
    // Only the IV case gets here. Its row exists from the start and its id is the capture id, so
    // every test of the capture names it; FST rows are made by addFstRecord when a record arrives.
    if (parse != CaptureParse::None && parse != CaptureParse::Fst) {
        // IV printouts: the capture is the download their tests name.
        download_.id = capture_;
        download_.grammar = Grammar::Iv;
        download_.startedAt = utcNow();
        download_.port = link_.port;
        download_.device = link_.device;
        download_.mode = link_.mode;
        download_.session = session_;
        download_.capture = capture_;
        batch.downloads.push_back(download_);
    }
    return batch;
}

ArchiveBatch ArchiveCapture::chunk(std::string_view bytes) {
    ArchiveBatch batch;
    // Empty reads make no chunk row, so sequence numbers stay without gaps.
    if (!active() || bytes.empty()) {
        return batch;
    }
    batch.chunks.push_back({capture_, ++sequence_, utcNow(true), link_.mode, link_.port,
                            std::string(bytes), session_});
    if (!parserReady_) {
        return batch;
    }
    // The reader hands over at most 255 bytes; longer input (imports) goes in pieces.
    constexpr std::size_t kPiece = std::numeric_limits<uint16_t>::max();
    for (std::size_t at = 0; at < bytes.size() && parserReady_; at += kPiece) {
        const std::string_view piece = bytes.substr(at, kPiece);
        const bool fed = ParserFeedChunk(
            *parser_, piece.data(), static_cast<uint16_t>(piece.size()), [&](ParserEvent event) {
                // Only completed records matter here; the record is taken from parser_->Data
                // inside the callback, during the feed that completed it.
                if (event != ParserEvent::Record) {
                    return;
                }
                if (parse_ == CaptureParse::Fst) {
                    addFstRecord(batch, parser_->Data.Fst);
                } else {
                    addIvRecord(batch, parser_->Data.Iv);
                }
            });
        // The raw chunk is already in the batch; only the parsing of the rest of this chunk is
        // dropped.
        if (!fed) {
            parseError_ = cp1250ToUtf8(ErrorMsg(*parser_));
            // The next printout starts on a fresh parser, as a new activation would.
            resetParser();
            break;
        }
    }
    return batch;
}

ArchiveBatch ArchiveCapture::fstRecord(const TASFSTData& record) {
    ArchiveBatch batch;
    // Outside a capture, before begin() or after end(), a record is ignored.
    if (active()) {
        addFstRecord(batch, record);
    }
    return batch;
}

void ArchiveCapture::addFstRecord(ArchiveBatch& batch, const TASFSTData& record) {
    // A record counted 1 or 0, or any record with no download running, starts a new download with
    // a fresh id. With TestsTotal 3, records 1, 2, 3 make one download: the third completes it,
    // and a fourth record would start another.
    if (download_.id.empty() || record.RecordsReceived <= 1) {
        if (!download_.id.empty() && download_.endedAt.empty()) {
            // A new header before the last download's end: that one was cut off.
            download_.endedAt = utcNow();
            batch.downloads.push_back(download_);
        }
        download_ = {};
        download_.id = newDownloadId();
        download_.grammar = Grammar::Fst;
        download_.startedAt = utcNow();
        download_.port = link_.port;
        download_.device = link_.device;
        download_.mode = link_.mode;
        download_.session = session_;
        download_.capture = capture_;
    }
    download_.serial = record.SerialNumber;
    download_.protocol = textOf(record.Protocol);
    download_.testsTotal = record.TestsTotal;
    download_.recordsReceived = record.RecordsReceived;
    // A total of 0 never completes here; such a download is closed by end() and stays incomplete.
    download_.complete = record.TestsTotal > 0 && record.RecordsReceived >= record.TestsTotal;
    // The test's place in the download is the instrument's own record counter, not a count kept
    // here.
    batch.tests.push_back(archiveTestOf(record, download_.id, record.RecordsReceived));
    if (download_.complete) {
        download_.endedAt = utcNow();
        ++completeDownloads_;
    }
    // The row goes into every batch, so the stored row always holds the latest state.
    batch.downloads.push_back(download_);
    if (download_.complete) {
        // Clearing the row makes the next record start a new download even if its counter is above
        // 1.
        download_ = {};
    }
}

void ArchiveCapture::addIvRecord(ArchiveBatch& batch, const TASIVData& record) {
    // IV positions are counted here from 1, and the download id is the capture id set by begin().
    batch.tests.push_back(archiveTestOf(record, download_.id, ++ivPosition_));
    download_.recordsReceived = ivPosition_;
    download_.serial = record.SerialNumber;
    batch.downloads.push_back(download_);
}

ArchiveBatch ArchiveCapture::end() {
    ArchiveBatch batch;
    if (!active()) {
        return batch;
    }
    if (!download_.id.empty() && download_.endedAt.empty()) {
        download_.endedAt = utcNow();
        // IV captures have no announced total: ending normally completes them.
        download_.complete = download_.grammar == Grammar::Iv;
        batch.downloads.push_back(download_);
    }
    download_ = {};
    if (parser_ && parserReady_) {
        ParserRelease(*parser_);
    }
    parserReady_ = false;
    // With the id cleared, active() is false and chunk(), fstRecord() and end() do nothing until
    // the next begin().
    capture_.clear();
    return batch;
}

} // namespace vorpanel::archive
