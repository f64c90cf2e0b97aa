#include "archive/archive_capture.h"

#include "devicelink/parser_feed.h"
#include "platform/cp1250.h"

#include <limits>

namespace vorpanel::archive {

namespace {

std::optional<std::string> textOf(const TText& text) {
    if (text.isNull()) {
        return std::nullopt;
    }
    return cp1250ToUtf8(text.view());
}

ArchiveTime timeOf(const p_dt& t) {
    return {t.Second, t.Minute, t.Hour, t.Day, t.Month, t.Year};
}

void setText(TText& field, const std::optional<std::string>& utf8) {
    if (utf8) {
        field.assign(utf8ToCp1250Lossy(*utf8));
    }
}

p_dt dtOf(const ArchiveTime& t) {
    return {t.second, t.minute, t.hour, t.day, t.month, t.year};
}

// The fields both instruments' records have, under the same names.
template <typename Record>
ArchiveTest commonFieldsOf(const Record& r, Grammar grammar, const std::string& download,
                           int position) {
    ArchiveTest t;
    t.grammar = grammar;
    t.serial = r.SerialNumber;
    t.testNumber = r.TestNumber;
    t.recordKind = r.RecordKind;
    t.testTime = timeOf(r.TestTime);
    t.download = download;
    t.position = position;
    t.testType = textOf(r.TestType);
    t.result = r.Result;
    return t;
}

// The same fields the other way.
template <typename Record> void setCommonFields(Record& r, const ArchiveTest& t) {
    r.SerialNumber = t.serial;
    r.TestNumber = t.testNumber;
    r.RecordKind = static_cast<uint8_t>(t.recordKind);
    r.TestTime = dtOf(t.testTime);
    setText(r.TestType, t.testType);
    r.Result = static_cast<float>(t.result);
}

} // namespace

ArchiveTest archiveTestOf(const TASFSTData& r, const std::string& download, int position) {
    ArchiveTest t = commonFieldsOf(r, Grammar::Fst, download, position);
    t.protocol = textOf(r.Protocol);
    t.testStatus = textOf(r.TestStatus);
    t.resultText = textOf(r.ResultText);
    t.testsCount = r.TestsCount;
    t.column3 = r.Column3;
    t.testsTotal = r.TestsTotal;
    t.recordsReceived = r.RecordsReceived;
    return t;
}

ArchiveTest archiveTestOf(const TASIVData& r, const std::string& download, int position) {
    ArchiveTest t = commonFieldsOf(r, Grammar::Iv, download, position);
    t.version = textOf(r.Version);
    t.subjectId = textOf(r.SubjectId);
    t.operatorId = textOf(r.OperatorId);
    t.testPlace = textOf(r.TestPlace);
    t.witness = textOf(r.Witness);
    t.other = textOf(r.Other);
    t.errorText = textOf(r.ErrorText);
    t.temperature = r.Temperature;
    t.errorTemperature = r.ErrorTemperature;
    t.calibrationValue = r.CalibrationValue;
    t.blankValue = r.BlankValue;
    t.breathVolume = r.BreathVolume;
    t.breathTime = r.BreathTime;
    t.headerValue = r.HeaderValue;
    t.calibrationTime = timeOf(r.CalibrationTime);
    t.blankTime = timeOf(r.BlankTime);
    return t;
}

TData recordOf(const ArchiveTest& t) {
    TData data;
    if (t.grammar == Grammar::Fst) {
        TASFSTData& r = data.Fst;
        setCommonFields(r, t);
        setText(r.Protocol, t.protocol);
        setText(r.TestStatus, t.testStatus);
        setText(r.ResultText, t.resultText);
        r.TestsCount = t.testsCount;
        r.Column3 = t.column3;
        r.TestsTotal = static_cast<uint16_t>(t.testsTotal);
        r.RecordsReceived = static_cast<uint16_t>(t.recordsReceived);
        return data;
    }
    TASIVData& r = data.Iv;
    setCommonFields(r, t);
    setText(r.Version, t.version);
    setText(r.SubjectId, t.subjectId);
    setText(r.OperatorId, t.operatorId);
    setText(r.TestPlace, t.testPlace);
    setText(r.Witness, t.witness);
    setText(r.Other, t.other);
    setText(r.ErrorText, t.errorText);
    r.Temperature = t.temperature;
    r.ErrorTemperature = t.errorTemperature;
    r.CalibrationValue = static_cast<float>(t.calibrationValue);
    r.BlankValue = static_cast<float>(t.blankValue);
    r.BreathVolume = static_cast<float>(t.breathVolume);
    r.BreathTime = static_cast<float>(t.breathTime);
    r.HeaderValue = static_cast<float>(t.headerValue);
    r.CalibrationTime = dtOf(t.calibrationTime);
    r.BlankTime = dtOf(t.blankTime);
    return data;
}

ArchiveCapture::ArchiveCapture(std::string session) : session_(std::move(session)) {}

ArchiveCapture::~ArchiveCapture() {
    if (parser_ && parserReady_) {
        ParserRelease(*parser_);
    }
}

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
        parseError_ = cp1250ToUtf8(ErrorMsg(*parser_));
    }
}

ArchiveBatch ArchiveCapture::begin(const CaptureLink& link, CaptureParse parse) {
    ArchiveBatch batch = end();
    link_ = link;
    parse_ = parse;
    capture_ = newDownloadId();
    sequence_ = 0;
    ivPosition_ = 0;
    completeDownloads_ = 0;
    parseError_.clear();
    resetParser();
    download_ = {};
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
                if (event != ParserEvent::Record) {
                    return;
                }
                if (parse_ == CaptureParse::Fst) {
                    addFstRecord(batch, parser_->Data.Fst);
                } else {
                    addIvRecord(batch, parser_->Data.Iv);
                }
            });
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
    if (active()) {
        addFstRecord(batch, record);
    }
    return batch;
}

void ArchiveCapture::addFstRecord(ArchiveBatch& batch, const TASFSTData& record) {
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
    download_.complete = record.TestsTotal > 0 && record.RecordsReceived >= record.TestsTotal;
    batch.tests.push_back(archiveTestOf(record, download_.id, record.RecordsReceived));
    if (download_.complete) {
        download_.endedAt = utcNow();
        ++completeDownloads_;
    }
    batch.downloads.push_back(download_);
    if (download_.complete) {
        download_ = {};
    }
}

void ArchiveCapture::addIvRecord(ArchiveBatch& batch, const TASIVData& record) {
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
    capture_.clear();
    return batch;
}

} // namespace vorpanel::archive
