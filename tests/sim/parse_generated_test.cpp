// Generated downloads and printouts through the device link's parser, whole and in small
// chunks: every record comes out with the values that were put in.
#include "devicelink/parser.h"
#include "devicelink/parser_feed.h"
#include "sim/fst_download.h"
#include "sim/garbage.h"
#include "sim/iv_printout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace vorpanel::sim {
namespace {

// One parse run's result: a copy of the parser's record for each Record event, the number of End
// events, and the error code and extension taken from the parser state when a chunk fails.
struct ParseOutcome {
    std::vector<TData> records;
    int ends = 0;
    bool failed = false;
    int errorCode = 0;
    int errorExt = 0;
};

// The grammar is set before ParserInitialise, the text is fed in pieces of at most chunk bytes,
// feeding stops after the first failing piece, and the parser is released once it has been
// initialised. chunk must be at least one, or pos never advances, and it must fit in uint16_t.
ParseOutcome parse(const std::string& text, uint8_t grammar, std::size_t chunk) {
    Tparser_ParserData state;
    state.Grammar = grammar;
    ParseOutcome out;
    if (!ParserInitialise(state)) {
        out.failed = true;
        return out;
    }
    for (std::size_t pos = 0; pos < text.size() && !out.failed; pos += chunk) {
        // The last piece is whatever is left: ten bytes in chunks of seven go in as 7 and then 3.
        std::size_t n = std::min(chunk, text.size() - pos);
        bool ok =
            ParserFeedChunk(state, text.data() + pos, static_cast<uint16_t>(n), [&](ParserEvent e) {
                // state.Data is copied while the callback runs, so each record is kept as it stood
                // when its event fired.
                if (e == ParserEvent::Record)
                    out.records.push_back(state.Data);
                else if (e == ParserEvent::End)
                    ++out.ends;
            });
        if (!ok) {
            out.failed = true;
            out.errorCode = state.ErrorCode;
            out.errorExt = state.ErrorCodeExt;
        }
    }
    // Release runs on both the success path and the failure path; only a failed initialise returns
    // earlier.
    ParserRelease(state);
    return out;
}

// Converts a generated FST date-time to the parser's p_dt, keeping only two digits of the year, so
// 2009 becomes 9.
p_dt fstTime(const FstDateTime& t) {
    p_dt d;
    d.Second = static_cast<uint8_t>(t.second);
    d.Minute = static_cast<uint8_t>(t.minute);
    d.Hour = static_cast<uint8_t>(t.hour);
    d.Day = static_cast<uint8_t>(t.day);
    d.Month = static_cast<uint8_t>(t.month);
    d.Year = static_cast<uint8_t>(t.year % 100);
    return d;
}

// The year is copied unchanged and seconds are not set, so the seconds compare at p_dt's
// default-constructed value.
p_dt ivTime(const IvDateTime& t) {
    p_dt d;
    d.Minute = static_cast<uint8_t>(t.minute);
    d.Hour = static_cast<uint8_t>(t.hour);
    d.Day = static_cast<uint8_t>(t.day);
    d.Month = static_cast<uint8_t>(t.month);
    d.Year = static_cast<uint8_t>(t.year);
    return d;
}

// Copies the parser text's view into a std::string so it can be compared with std::string values.
std::string textOf(const TText& t) {
    return std::string(t.view());
}

class FstRoundTrip : public ::testing::TestWithParam<std::size_t> {};

TEST_P(FstRoundTrip, EveryRecordWithItsValues) {
    const std::size_t chunk = GetParam();
    // Three seeds with forty records each are run at every chunk size.
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        FstDownload d = generateFstDownload(40, seed);
        ParseOutcome out = parse(formatFstDownload(d), kGrammarFst, chunk);
        // The error prints as code, then x, then extension.
        ASSERT_FALSE(out.failed) << out.errorCode << "x" << out.errorExt;
        // A single download must produce exactly one End event.
        EXPECT_EQ(out.ends, 1);
        ASSERT_EQ(out.records.size(), d.tests.size());
        for (std::size_t i = 0; i < d.tests.size(); ++i) {
            SCOPED_TRACE(i);
            const TASFSTData& r = out.records[i].Fst;
            const FstTest& t = d.tests[i];
            // Each record repeats the download's header values: protocol, serial number and test
            // count.
            EXPECT_EQ(textOf(r.Protocol), d.protocol);
            EXPECT_EQ(r.SerialNumber, d.serialNumber);
            EXPECT_EQ(r.TestsCount, 40);
            // RecordsReceived counts from one, so record i reports i+1.
            EXPECT_EQ(r.RecordsReceived, i + 1);
            EXPECT_EQ(r.RecordKind, 5);
            EXPECT_EQ(r.TestNumber, t.number);
            EXPECT_EQ(textOf(r.TestType), t.type);
            EXPECT_EQ(r.Column3, t.column3);
            EXPECT_EQ(textOf(r.TestStatus), t.status);
            EXPECT_EQ(r.TestTime, fstTime(t.time));
            // resultMilli 45 must parse as 0.045, within 1e-6.
            EXPECT_NEAR(r.Result, t.resultMilli / 1000.0, 1e-6);
            // An empty result text must come back as null text, and a non-empty one as that same
            // text.
            EXPECT_EQ(r.ResultText.isNull(), t.resultText.empty());
            EXPECT_EQ(textOf(r.ResultText), t.resultText);
        }
    }
}

// Chunks of 255, 1 and 7 feed whole lines, single bytes and splits that fall inside fields; the
// suffix names them chunk255, chunk1 and chunk7.
INSTANTIATE_TEST_SUITE_P(Chunks, FstRoundTrip, ::testing::Values(255u, 1u, 7u),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return "chunk" + std::to_string(info.param);
                         });

TEST(FstRoundTrip, TwoDownloadsInOneStream) {
    // Two downloads are joined with CR LF between them and parsed as one stream.
    std::string text = fstDownloadText(3, 1) + "\r\n" + fstDownloadText(4, 2);
    ParseOutcome out = parse(text, kGrammarFst, 64);
    ASSERT_FALSE(out.failed);
    EXPECT_EQ(out.ends, 2);
    ASSERT_EQ(out.records.size(), 7u);
    // Index 3 is the first record of the second download, where RecordsReceived has started again
    // from one.
    EXPECT_EQ(out.records[3].Fst.RecordsReceived, 1);
}

TEST(FstRoundTrip, LargeDownloadKeepsCount) {
    ParseOutcome out = parse(fstDownloadText(5000, 42), kGrammarFst, 255);
    ASSERT_FALSE(out.failed);
    EXPECT_EQ(out.records.size(), 5000u);
    // The last of 5000 records still carries the total of 5000.
    EXPECT_EQ(out.records.back().Fst.TestsTotal, 5000);
}

// Which fields are checked depends on the outcome: Test checks the type, temperature and result;
// Error checks for a null type plus the error text and temperature; Blad checks the error text and
// the error temperature. Volume and breath time are checked for every outcome.
void checkIvTest(const TASIVData& r, const IvTest& t) {
    EXPECT_EQ(r.TestNumber, t.number);
    EXPECT_EQ(r.TestTime, ivTime(t.time));
    switch (t.outcome) {
    case IvOutcome::Test:
        EXPECT_EQ(textOf(r.TestType), t.type);
        EXPECT_EQ(r.Temperature, t.temperature);
        // Centi values divide by 100, so a resultCenti of 45 becomes 0.45.
        EXPECT_NEAR(r.Result, t.resultCenti / 100.0, 1e-6);
        break;
    case IvOutcome::Error:
        EXPECT_TRUE(r.TestType.isNull());
        EXPECT_EQ(textOf(r.ErrorText), t.errorText);
        EXPECT_EQ(r.Temperature, t.temperature);
        break;
    case IvOutcome::Blad:
        EXPECT_EQ(textOf(r.ErrorText), t.errorText);
        EXPECT_EQ(r.ErrorTemperature, t.errorTemperature);
        break;
    }
    EXPECT_NEAR(r.BreathVolume, t.volumeDeci / 10.0, 1e-6);
    EXPECT_NEAR(r.BreathTime, t.breathTimeDeci / 10.0, 1e-6);
}

struct IvCase {
    IvForm form;
    std::uint32_t seed;
    std::size_t chunk;
};

class IvRoundTrip : public ::testing::TestWithParam<IvCase> {};

TEST_P(IvRoundTrip, EveryRecordWithItsValues) {
    const IvCase c = GetParam();
    // Every case generates twelve tests with its own form and seed.
    IvPrintout p = generateIvPrintout(c.form, 12, c.seed);
    std::string text = formatIvPrintout(p);
    ParseOutcome out = parse(text, kGrammarIv, c.chunk);
    ASSERT_FALSE(out.failed) << out.errorCode << "x" << out.errorExt << "\n" << text;
    // The record count must match ivRecordCount, which is one for a single-test printout.
    ASSERT_EQ(out.records.size(), ivRecordCount(p)) << text;
    for (std::size_t i = 0; i < out.records.size(); ++i) {
        SCOPED_TRACE(i);
        const TASIVData& r = out.records[i].Iv;
        // Every record repeats the printout's header: record kind, serial number, version and
        // calibration.
        EXPECT_EQ(r.RecordKind, ivRecordKind(p));
        EXPECT_EQ(r.SerialNumber, p.serialNumber);
        EXPECT_EQ(textOf(r.Version), p.version);
        EXPECT_EQ(r.CalibrationTime, ivTime(p.calibration));
        EXPECT_NEAR(r.CalibrationValue, p.calibrationCenti / 100.0, 1e-6);
        // A single-test printout gives one record carrying the blank time and the identity fields;
        // the error temperature is checked only when the blank reports an error, and the test time
        // and type or error text only when the blank has a value.
        if (p.form == IvForm::SingleTest) {
            const IvTest& t = p.tests[0];
            EXPECT_EQ(r.TestNumber, t.number);
            EXPECT_EQ(r.BlankTime, ivTime(p.blank.time));
            EXPECT_EQ(textOf(r.SubjectId), p.subject);
            EXPECT_EQ(textOf(r.OperatorId), p.operatorId);
            EXPECT_EQ(textOf(r.TestPlace), p.place);
            EXPECT_EQ(textOf(r.Witness), p.witness);
            EXPECT_EQ(textOf(r.Other), p.other);
            EXPECT_NEAR(r.BreathVolume, t.volumeDeci / 10.0, 1e-6);
            if (p.blank.error) {
                EXPECT_EQ(r.ErrorTemperature, p.blank.errorTemperature);
            }
            if (p.blank.hasValue) {
                EXPECT_EQ(r.TestTime, ivTime(t.time));
                if (t.outcome == IvOutcome::Test) {
                    EXPECT_EQ(textOf(r.TestType), t.type);
                } else {
                    EXPECT_EQ(textOf(r.ErrorText), t.errorText);
                }
            }
        } else {
            // In the list forms, record i corresponds to generated test i.
            checkIvTest(r, p.tests[i]);
            if (p.form == IvForm::MemoryList) {
                EXPECT_NEAR(r.HeaderValue, p.headerValueCenti / 100.0, 1e-6);
            }
        }
    }
}

// Four forms times eight seeds give 32 cases; odd seeds feed 255-byte chunks and even seeds 3-byte
// chunks.
std::vector<IvCase> ivCases() {
    std::vector<IvCase> cases;
    for (IvForm form :
         {IvForm::SingleTest, IvForm::MemoryList, IvForm::ResultsList, IvForm::CalibrationFirst})
        for (std::uint32_t seed = 1; seed <= 8; ++seed)
            cases.push_back({form, seed, seed % 2 ? 255u : 3u});
    return cases;
}

// Names such as "form4_seed3_chunk255", so a failing case says which one it is.
std::string ivCaseWords(const IvCase& c) {
    return "form" + std::to_string(static_cast<int>(c.form)) + "_seed" + std::to_string(c.seed) +
           "_chunk" + std::to_string(c.chunk);
}

// Adapts ivCaseWords to the name generator that INSTANTIATE_TEST_SUITE_P expects.
std::string ivCaseName(const ::testing::TestParamInfo<IvCase>& info) {
    return ivCaseWords(info.param);
}

// The same words where gtest prints the parameter (test lists, failure messages).
void PrintTo(const IvCase& c, std::ostream* out) {
    *out << ivCaseWords(c);
}

INSTANTIATE_TEST_SUITE_P(FormsSeedsChunks, IvRoundTrip, ::testing::ValuesIn(ivCases()), ivCaseName);

TEST(IvRoundTrip, AllFourFormsBackToBack) {
    // Five-test printouts of all four forms, each from seed 3, are joined into one stream with
    // nothing between them.
    std::string text;
    std::size_t expected = 0;
    for (IvForm form :
         {IvForm::SingleTest, IvForm::MemoryList, IvForm::ResultsList, IvForm::CalibrationFirst}) {
        IvPrintout p = generateIvPrintout(form, 5, 3);
        text += formatIvPrintout(p);
        expected += ivRecordCount(p);
    }
    ParseOutcome out = parse(text, kGrammarIv, 100);
    ASSERT_FALSE(out.failed) << out.errorCode << "x" << out.errorExt;
    // The number of records must equal the sum of each printout's ivRecordCount.
    EXPECT_EQ(out.records.size(), expected);
}

TEST(GarbageThroughTheParser, FitsNeitherGrammar) {
    for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        // Between two record lines of a download.
        std::string download = fstDownloadText(6, seed);
        // The garbage goes just after the first newline past the middle, so it starts at the
        // beginning of a line.
        std::size_t at = download.find('\n', download.size() / 2) + 1;
        download.insert(at, garbageBytes(seed));
        ParseOutcome fst = parse(download, kGrammarFst, 255);
        EXPECT_TRUE(fst.failed);
        EXPECT_EQ(fst.errorCode, kParserNoMatch);
        // Parsing fails before the closing lines are reached, so no End event is seen.
        EXPECT_EQ(fst.ends, 0);

        // Ahead of a printout, while the parser waits for one.
        for (IvForm form : {IvForm::SingleTest, IvForm::MemoryList}) {
            ParseOutcome iv =
                parse(garbageBytes(seed) + ivPrintoutText(form, 2, seed), kGrammarIv, 64);
            EXPECT_TRUE(iv.failed);
            EXPECT_EQ(iv.errorCode, kParserNoMatch);
            EXPECT_TRUE(iv.records.empty());
        }
    }
}

} // namespace
} // namespace vorpanel::sim
