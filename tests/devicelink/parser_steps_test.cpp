// The parse step itself: initialisation, idle skipping, the cancel byte, result codes,
// candidates side by side, length limits and long text.

#include "devicelink/grammar_tables.h"
#include "parser_support.h"

#include <gtest/gtest.h>

#include <set>

namespace vorpanel {
namespace {

// Announces two tests and serial number 4711, which RecordFieldsAndCounters expects back as
// TestsCount, TestsTotal and SerialNumber. The third line lists eleven comma-separated letters,
// one for each of the eleven columns that fstRecord writes.
const std::string kFstHeader = "Tests: 2 Protocol: Police Alco-Sensor FST S/N: 4711\n"
                               "Units: mg/L\nI,S,I,S,D,T,F,D,T,F,S\n";
// Closing block that follows the last record; after it the tests expect a kParserEndOfTransfer
// event and no current definition.
const std::string kFstEnd = "END\nSUCCESS\nLOGOFF";

// Steps through one chunk as the reader thread does; collects result codes of events.
struct Stepper {
    std::unique_ptr<Tparser_ParserData> state = std::make_unique<Tparser_ParserData>();
    // Holds state->ErrorCode as read inside each callback, so tests compare result codes such as
    // kParserRecord rather than ParserEvent values.
    std::vector<int16_t> events;
    // Set when ParserFeedChunk returns false; once set, any later feed call on this Stepper adds
    // nothing, because the loop condition checks it first.
    bool failed = false;

    // Uses the built-in table that state->Grammar selects; a failed initialisation is reported
    // through EXPECT_TRUE but does not stop the test.
    explicit Stepper(uint8_t grammar) {
        state->Grammar = grammar;
        EXPECT_TRUE(ParserInitialise(*state));
    }
    // Uses a caller's table of count rows instead, so tests can build small grammars; the tests
    // that do this pass kGrammarFst and read results through fst().
    Stepper(uint8_t grammar, const ParserDefinition* table, uint16_t count) {
        state->Grammar = grammar;
        EXPECT_TRUE(ParserInitialiseTable(*state, table, count));
    }
    // Pairs with the initialisation done by either constructor.
    ~Stepper() { ParserRelease(*state); }

    // Feeds text in chunks; stops at the first failure.
    Stepper& feed(std::string_view text, std::size_t chunk = 255) {
        // Example: ten bytes with chunk 4 go in as 4, 4 and 2 bytes. The uint16_t cast holds
        // because every chunk size used in these tests is at most 255.
        for (std::size_t at = 0; at < text.size() && !failed; at += chunk) {
            const auto n = static_cast<uint16_t>(std::min(chunk, text.size() - at));
            // The callback runs while the chunk is being stepped and records the code at that
            // moment, so a later step's code does not replace it.
            failed = !ParserFeedChunk(*state, text.data() + at, n,
                                      [&](ParserEvent) { events.push_back(state->ErrorCode); });
        }
        return *this;
    }
    const TASFSTData& fst() const { return state->Data.Fst; }
    const TASIVData& iv() const { return state->Data.Iv; }
};

// One eleven-column FST record line. `number` fills the first column, read as TestNumber;
// "Subject" fills the second, read as TestType; `ignored` fills the fifth, where tests put long
// text that must not disturb parsing.
std::string fstRecord(std::string_view number, std::string_view ignored = "a") {
    return std::string(number) + ",Subject,0,Completed," + std::string(ignored) +
           ",b,c,12/31/2009,14:05,0.082,0.082 g/210L\n";
}

// Checks each built-in table for the links the stepper follows: unique identifiers, a non-empty
// literal in every row, row 0 first, and Next and Alternative naming either 0 or an existing row.
TEST(ParserTables, RowsAreComplete) {
    struct Table {
        const ParserDefinition* rows;
        uint16_t count;
    };
    for (const Table& table :
         {Table{kFstDefinitions, kFstDefinitionCount}, Table{kIvDefinitions, kIvDefinitionCount}}) {
        std::set<int16_t> ids;
        for (uint16_t i = 0; i < table.count; ++i) {
            ids.insert(table.rows[i].Id);
            ASSERT_NE(table.rows[i].Literal, nullptr);
            EXPECT_GT(std::string_view(table.rows[i].Literal).size(), 0u) << table.rows[i].Id;
        }
        // A set smaller than count means two rows share an identifier, which is the case
        // ParserInitialiseTable rejects with kParserDuplicate.
        EXPECT_EQ(ids.size(), table.count) << "identifiers are unique";
        EXPECT_EQ(table.rows[0].Id, 0);
        for (uint16_t i = 0; i < table.count; ++i) {
            const ParserDefinition& row = table.rows[i];
            EXPECT_TRUE(row.Next == 0 || ids.count(row.Next)) << row.Id;
            EXPECT_TRUE(row.Alternative == 0 || ids.count(row.Alternative)) << row.Id;
            // A literal-only row stores nothing.
            EXPECT_TRUE(!(row.Flags & kFlagLiteral) || row.FieldCode == 0) << row.Id;
        }
    }
    // These are the counts that ParserInitialise is expected to report as DefinitionCount for each
    // grammar.
    EXPECT_EQ(kFstDefinitionCount, 19);
    EXPECT_EQ(kIvDefinitionCount, 103);
    // Two IV rows are named by no other row.
    for (const int16_t unnamed : {322, 2340}) {
        // Because no row may name 322 or 2340, a table change that does link them must also change
        // this list.
        for (uint16_t i = 0; i < kIvDefinitionCount; ++i) {
            EXPECT_NE(kIvDefinitions[i].Next, unnamed);
            EXPECT_NE(kIvDefinitions[i].Alternative, unnamed);
        }
    }
}

// Stale strings set before initialisation must come back null, so a reused state carries no old
// text into the next transmission.
TEST(ParserInitialise, SelectsTheGrammarAndClearsTheRecord) {
    for (const uint8_t grammar : {kGrammarFst, kGrammarIv}) {
        auto state = std::make_unique<Tparser_ParserData>();
        state->Grammar = grammar;
        state->Data.Fst.Protocol.assign("old");
        state->Data.Iv.Version.assign("old");
        ASSERT_TRUE(ParserInitialise(*state));
        EXPECT_TRUE(state->Ready);
        EXPECT_EQ(state->Current, nullptr);
        EXPECT_EQ(state->ErrorCode, 0);
        EXPECT_EQ(state->ErrorCodeExt, 0);
        if (grammar == kGrammarFst) {
            EXPECT_EQ(state->DefinitionCount, 19);
            EXPECT_TRUE(state->Data.Fst.Protocol.isNull());
        } else {
            EXPECT_EQ(state->DefinitionCount, 103);
            EXPECT_TRUE(state->Data.Iv.Version.isNull());
        }
        // Release is called directly here, without a Stepper, and it clears Ready.
        ParserRelease(*state);
        EXPECT_FALSE(state->Ready);
    }
}

TEST(ParserInitialise, DuplicateIdentifierFailsWith20) {
    // clang-format off
    const ParserDefinition table[] = {
        { 0, 0, 0, kFlagLiteral, 0, 7, "a"},
        { 7, 0, 0, kFlagLiteral, 0, 0, "b"},
        { 7, 0, 0, kFlagLiteral, 0, 0, "c"},
    };
    // clang-format on
    auto state = std::make_unique<Tparser_ParserData>();
    EXPECT_FALSE(ParserInitialiseTable(*state, table, 3));
    EXPECT_FALSE(state->Ready);
    EXPECT_EQ(state->ErrorCode, kParserDuplicate);
    EXPECT_EQ(state->ErrorCodeExt, 7);
    // With no table kept, ParserStep also returns false.
    EXPECT_FALSE(ParserStep(*state, "a", 1)) << "a failed initialisation leaves no table";

    // The first row in table order that has a twin names the error.
    const auto row = [](int16_t id) { return ParserDefinition{id, 0, 0, kFlagLiteral, 0, 0, "a"}; };
    // Identifiers 0, 3, 7, 7, 3: the two 7s are adjacent, yet 3 is reported, because row 3 comes
    // first in table order and has a later twin.
    const ParserDefinition laterTwins[] = {row(0), row(3), row(7), row(7), row(3)};
    EXPECT_FALSE(ParserInitialiseTable(*state, laterTwins, 5));
    EXPECT_EQ(state->ErrorCodeExt, 3);
    // Identifier 0 appearing twice is reported as 0, even though the first row here is 5.
    const ParserDefinition zeroTwice[] = {row(5), row(0), row(0)};
    EXPECT_FALSE(ParserInitialiseTable(*state, zeroTwice, 3));
    EXPECT_EQ(state->ErrorCodeExt, 0);
    // The first three rows (0, 3, 7) are unique, so the same state still initialises after two
    // failures.
    EXPECT_TRUE(ParserInitialiseTable(*state, laterTwins, 3));
}

TEST(ParserLookup, FirstInTableOrderOtherThanSkip) {
    Stepper p(kGrammarFst);
    const ParserDefinition* fifty = ParserLookup(*p.state, 50);
    ASSERT_NE(fifty, nullptr);
    EXPECT_EQ(fifty->Id, 50);
    EXPECT_EQ(fifty->Alternative, 55);
    // The third argument is a row to skip; the FST table has only one row 50, so skipping it
    // leaves nothing.
    EXPECT_EQ(ParserLookup(*p.state, 50, fifty), nullptr);
    EXPECT_EQ(ParserLookup(*p.state, 51), nullptr);
}

TEST(ParserStep, ChunkConsumedAsksForInput) {
    Stepper p(kGrammarFst);
    EXPECT_TRUE(ParserStep(*p.state, "", 0));
    EXPECT_EQ(p.state->ErrorCode, kParserNeedInput);
    // Control bytes while idle are skipped to the chunk's end.
    EXPECT_TRUE(ParserStep(*p.state, "\r\n\x01\xff", 4));
    EXPECT_EQ(p.state->ErrorCode, kParserOk);
    // Position 4 equals the chunk length: all four bytes, including 0x01 and 0xFF, count as
    // control bytes.
    EXPECT_EQ(p.state->InputPosition, 4);
    // On the same chunk again, position 4 is already at its end, so the step reports
    // kParserNeedInput and resets InputPosition to 0 for the next chunk.
    EXPECT_TRUE(ParserStep(*p.state, "\r\n\x01\xff", 4));
    EXPECT_EQ(p.state->ErrorCode, kParserNeedInput);
    EXPECT_EQ(p.state->InputPosition, 0);
    EXPECT_EQ(p.state->Current, nullptr);
}

TEST(ParserStep, PrintableCharacterStartsTheGrammarWithoutBeingConsumed) {
    Stepper p(kGrammarFst);
    // 0x0A and 0x80 are skipped; the T at index 2 makes row 0 current but is left unconsumed, so
    // InputPosition stays at 2.
    EXPECT_TRUE(ParserStep(*p.state, "\n\x80T", 3));
    EXPECT_EQ(p.state->ErrorCode, kParserOk);
    ASSERT_NE(p.state->Current, nullptr);
    EXPECT_EQ(p.state->Current->Id, 0);
    EXPECT_EQ(p.state->InputPosition, 2);
}

TEST(ParserStep, CancelByteWhileIdleIsTheMouthpiece) {
    Stepper p(kGrammarIv);
    // Each step handles one cancel byte. The first step skips \n and consumes the first 0x18,
    // leaving position 2; the second consumes the other; the third finds the chunk used up.
    EXPECT_TRUE(ParserStep(*p.state, "\n\x18\x18", 3));
    EXPECT_EQ(p.state->ErrorCode, kParserMouthpiece);
    EXPECT_EQ(p.state->InputPosition, 2);
    EXPECT_TRUE(ParserStep(*p.state, "\n\x18\x18", 3));
    EXPECT_EQ(p.state->ErrorCode, kParserMouthpiece);
    EXPECT_TRUE(ParserStep(*p.state, "\n\x18\x18", 3));
    EXPECT_EQ(p.state->ErrorCode, kParserNeedInput);
    // Through feed, each idle 0x18 gives one event, and the CR LF between them is skipped.
    p.feed("\x18\r\n\x18");
    EXPECT_EQ(p.events, (std::vector<int16_t>{kParserMouthpiece, kParserMouthpiece}));
}

TEST(ParserStep, CancelByteInsideAValueIsCollected) {
    Stepper p(kGrammarFst);
    // While a value is being read, 0x18 is an ordinary character; the units line is replaced by x
    // here and the transmission still parses.
    p.feed("Tests: 2 Protocol: Po\x18lice Alco-Sensor FST S/N: 4711\nx\nI,S,I,S,D,T,F,D,T,F,S\n" +
           fstRecord("1"));
    EXPECT_FALSE(p.failed);
    EXPECT_EQ(p.events, (std::vector<int16_t>{kParserRecord}));
    EXPECT_EQ(p.fst().Protocol.view(), "Po\x18lice");
}

TEST(ParserStep, RecordFieldsAndCounters) {
    Stepper p(kGrammarFst);
    // Chunks of 3 bytes split every line across steps; the second record's number has two leading
    // blanks and still reads as 2.
    p.feed(kFstHeader + fstRecord("1") + fstRecord("  2") + kFstEnd, 3);
    EXPECT_FALSE(p.failed);
    EXPECT_EQ(p.events, (std::vector<int16_t>{kParserRecord, kParserRecord, kParserEndOfTransfer}));
    EXPECT_EQ(p.state->Current, nullptr);
    const TASFSTData& r = p.fst();
    // TestNumber holds the last record's value, while RecordsReceived counts both records.
    EXPECT_EQ(r.TestNumber, 2);
    EXPECT_EQ(r.RecordsReceived, 2);
    EXPECT_EQ(r.TestsCount, 2);
    EXPECT_EQ(r.TestsTotal, 2);
    EXPECT_EQ(r.SerialNumber, 4711);
    EXPECT_EQ(r.RecordKind, 5);
    EXPECT_STREQ(r.Protocol.c_str(), "Police");

    // The next transmission clears the header but not the kind.
    p.events.clear();
    // Only the start of the next header is fed; reaching it resets the header fields and counters.
    p.feed("Tests: ");
    EXPECT_TRUE(p.fst().Protocol.isNull());
    EXPECT_EQ(p.fst().TestsCount, 0);
    EXPECT_EQ(p.fst().RecordsReceived, 0);
    EXPECT_EQ(p.fst().RecordKind, 5);
}

TEST(ParserStep, SideBySideCandidatesCollectEachCharacterOnce) {
    // Identifiers 50 (test number) and 55 (closing line) read the first column together.
    Stepper p(kGrammarFst);
    // Identifiers 50 and 55 both see the 17-digit number; the second record must still give
    // TestNumber 7, not a value mixed with the first record's digits.
    p.feed(kFstHeader + fstRecord("00000000000000042") + fstRecord(" 7"));
    ASSERT_FALSE(p.failed);
    ASSERT_EQ(p.events.size(), 2u);
    EXPECT_EQ(p.fst().TestNumber, 7);
    Stepper q(kGrammarFst);
    // Fed alone, the long number reads as 42, with its leading zeros dropped.
    q.feed(kFstHeader + fstRecord("00000000000000042"));
    EXPECT_EQ(q.fst().TestNumber, 42);
}

TEST(ParserStep, NumberColumnHoldsAtMostEighteenCharacters) {
    Stepper ok(kGrammarFst);
    // Eighteen characters is the longest first column that still reads as a test number.
    ok.feed(kFstHeader + fstRecord("000000000000000042") + kFstEnd);
    EXPECT_FALSE(ok.failed);
    EXPECT_EQ(ok.fst().TestNumber, 42);

    // Nineteen characters: identifier 50 fails; 55 takes the line as the closing line and
    // "SUCCESS\nLOGOFF" must follow at once.
    Stepper closing(kGrammarFst);
    closing.feed(kFstHeader + "0000000000000000042 no comma here\n" + "SUCCESS\nLOGOFF");
    EXPECT_FALSE(closing.failed);
    EXPECT_EQ(closing.events, (std::vector<int16_t>{kParserEndOfTransfer}));

    Stepper bad(kGrammarFst);
    // Here the 19-character line is a full record, so 55 takes it as the closing line. The next
    // record then arrives where the closing text is expected and fails at 300, the same code as
    // the misspelt LOGOFF case below.
    bad.feed(kFstHeader + fstRecord("0000000000000000042") + fstRecord("2"));
    EXPECT_TRUE(bad.failed);
    EXPECT_EQ(bad.state->ErrorCode, kParserNoMatch);
    EXPECT_EQ(bad.state->ErrorCodeExt, 300);
}

TEST(ParserStep, InputThatFitsNoCandidateFailsWith30) {
    struct Case {
        const char* name;
        uint8_t grammar;
        std::string text;
        int16_t ext;
    };
    // ErrorCodeExt names the identifier at which the input stopped fitting, and each text is fed
    // in 4-byte chunks. In the last case, thirteen x after the underscores already fail at row 0
    // of the IV grammar.
    const Case cases[] = {
        {"column line", kGrammarFst, "Tests: 1 Protocol: P Alco-Sensor FST S/N: 1\nx\nI,S,X", 45},
        {"closing", kGrammarFst, kFstHeader + "END\nSUCCESS\nLOGON", 300},
        {"integer limit", kGrammarFst, kFstHeader + "1,T,1234567890123456789", 70},
        {"banner", kGrammarIv, "______" + std::string(13, 'x'), 0},
    };
    for (const Case& c : cases) {
        Stepper p(c.grammar);
        p.feed(c.text, 4);
        EXPECT_TRUE(p.failed) << c.name;
        EXPECT_EQ(p.state->ErrorCode, kParserNoMatch) << c.name;
        EXPECT_EQ(p.state->ErrorCodeExt, c.ext) << c.name;
    }
}

TEST(ParserStep, MissingDefinitionFailsWith40) {
    // clang-format off
    const ParserDefinition missingNext[] = {
        { 0, 0, 0, kFlagLiteral, 0, 9, "a"},
    };
    const ParserDefinition missingAlternative[] = {
        { 0, 0, 0, kFlagLiteral, 0, 5, "a"},
        { 5, 0, 0, kFlagLiteral, 8, 0, "b"},
    };
    // clang-format on
    Stepper next(kGrammarFst, missingNext, 1);
    // Completing "a" leads to Next 9, which no row has.
    next.feed("a");
    EXPECT_TRUE(next.failed);
    EXPECT_EQ(next.state->ErrorCode, kParserMissing);
    EXPECT_EQ(next.state->ErrorCodeExt, 9);

    Stepper alternative(kGrammarFst, missingAlternative, 2);
    // After "a", row 5 is reached, and its Alternative 8 is absent.
    alternative.feed("ab");
    EXPECT_TRUE(alternative.failed);
    EXPECT_EQ(alternative.state->ErrorCode, kParserMissing);
    EXPECT_EQ(alternative.state->ErrorCodeExt, 8);
}

TEST(ParserStep, ParserWithoutTableFails) {
    auto state = std::make_unique<Tparser_ParserData>();
    // A default state has no table, so stepping fails with kParserMissing and extension 0.
    EXPECT_FALSE(ParserStep(*state, "x", 1));
    EXPECT_EQ(state->ErrorCode, kParserMissing);
    EXPECT_EQ(state->ErrorCodeExt, 0);

    // Released in the middle of a transmission.
    state->Grammar = kGrammarFst;
    ASSERT_TRUE(ParserInitialise(*state));
    // Twenty bytes end in the middle of the Protocol value, which leaves a definition current.
    ASSERT_TRUE(ParserFeedChunk(*state, kFstHeader.data(), 20, [](ParserEvent) {}));
    ASSERT_NE(state->Current, nullptr);
    // Releasing at that point clears the partly read Protocol and drops the table, so the next
    // step fails as in the first half of this test.
    ParserRelease(*state);
    EXPECT_TRUE(state->Data.Fst.Protocol.isNull());
    EXPECT_FALSE(ParserStep(*state, "x", 1));
    EXPECT_EQ(state->ErrorCode, kParserMissing);
}

TEST(ParserStep, FirstCandidateToCompleteWins) {
    // clang-format off
    const ParserDefinition table[] = {
        { 0, 0,              0, kFlagLiteral,             5, 10, "ab"},
        { 5, 0,              0, kFlagLiteral,             0, 20, "ab"},
        {10, kFstResultText, 1, kFlagKind | kFlagRecord,  0,  0, ";"},
        {20, kFstResultText, 2, kFlagKind | kFlagRecord,  0,  0, ";"},
    };
    // clang-format on
    Stepper p(kGrammarFst, table, 4);
    // Rows 0 and 5 both match "ab". Row 0 comes first, so its Next 10 runs and stores kind 1, and
    // the route through row 5 to row 20 (kind 2) is dropped. The x is collected as ResultText
    // until the ";" terminator.
    p.feed("abx;");
    EXPECT_EQ(p.events, (std::vector<int16_t>{kParserRecord}));
    EXPECT_EQ(p.fst().RecordKind, 1);
    EXPECT_EQ(p.fst().ResultText.view(), "x");
    EXPECT_EQ(p.fst().RecordsReceived, 1);
}

TEST(ParserStep, TerminatorIsNotRestartedByAMismatch) {
    // clang-format off
    const ParserDefinition table[] = {
        { 0, kFstTestType, 0, kFlagRecord, 0, 0, "ab"},
    };
    // clang-format on
    Stepper p(kGrammarFst, table, 1);
    // A single record is expected even though the x between a and b breaks the literal "ab".
    p.feed("xaxb");
    EXPECT_EQ(p.events, (std::vector<int16_t>{kParserRecord}));
    // "a" started the terminator and "b" completed it: the value ends before "a".
    EXPECT_EQ(p.fst().TestType.view(), "xa");
}

TEST(ParserStep, EmptyLiteralAndLoopingAlternativesAreHarmless) {
    // clang-format off
    const ParserDefinition table[] = {
        { 0, 0, 0, kFlagLiteral, 5, 0, ""},
        { 5, 0, 0, kFlagLiteral, 0, 0, "z"},
        { 7, 0, 0, kFlagLiteral, 8, 0, "q"},
        { 8, 0, 0, kFlagLiteral, 7, 0, "q"},
    };
    // clang-format on
    Stepper empty(kGrammarFst, table, 4);
    // With row 0's literal empty, "z" is matched through row 5 without a failure.
    empty.feed("z");
    EXPECT_FALSE(empty.failed);
    // The next printable byte starts the grammar again at row 0 and matches nothing there, so the
    // error names 0.
    empty.feed("y");
    EXPECT_TRUE(empty.failed);
    EXPECT_EQ(empty.state->ErrorCodeExt, 0);

    // 7 and 8 name each other: the candidate list ends anyway.
    const ParserDefinition loop[] = {
        {0, 0, 0, kFlagLiteral, 0, 7, "a"},
        table[2],
        table[3],
    };
    Stepper looping(kGrammarFst, loop, 3);
    // Row 0 hands over to 7, whose Alternative 8 names 7 again; "q" still completes, and the
    // parser returns to idle.
    looping.feed("aq");
    EXPECT_FALSE(looping.failed);
    EXPECT_EQ(looping.state->Current, nullptr);
}

TEST(ParserStep, LongIgnoredTextDoesNotEndTheTransmission) {
    // The 1000 bytes exceed both the 255-byte chunk and the 255-character value limit tested
    // below, in each of three places. Chunk sizes 1, 7 and 255 split that text differently.
    const std::string longText(1000, 'x');
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{255}}) {
        Stepper p(kGrammarFst);
        // Before "Tests: ", in an ignored column and in the closing line.
        p.feed("\n" + longText + kFstHeader + fstRecord("1", longText) + fstRecord("2") + longText +
                   "\nSUCCESS\nLOGOFF",
               chunk);
        EXPECT_FALSE(p.failed) << chunk;
        EXPECT_EQ(p.events,
                  (std::vector<int16_t>{kParserRecord, kParserRecord, kParserEndOfTransfer}))
            << chunk;
        EXPECT_EQ(p.fst().TestNumber, 2);
        EXPECT_EQ(p.fst().Protocol.view(), "Police");
    }
}

TEST(ParserStep, LongTextValueKeepsItsFirst255Characters) {
    std::string protocol;
    // Cycling a to z makes the kept 255-character prefix distinguishable from any other 255
    // characters of the value.
    for (int i = 0; i < 300; ++i) {
        protocol += static_cast<char>('a' + i % 26);
    }
    Stepper p(kGrammarFst);
    p.feed("Tests: 1 Protocol: " + protocol + "Alco-Sensor FST S/N: 1\nx\nI,S,I,S,D,T,F,D,T,F,S\n" +
           fstRecord("1", std::string(600, 'y')) + kFstEnd);
    ASSERT_FALSE(p.failed);
    // The value is cut at 255 characters, yet the rest of the line still reaches the serial
    // number, and the following record still parses.
    EXPECT_EQ(p.fst().Protocol.view(), protocol.substr(0, 255));
    EXPECT_EQ(p.fst().SerialNumber, 1);
    EXPECT_EQ(p.fst().TestType.view(), "Subject");
}

TEST(ParserStep, TextAroundTheBufferSizeIsKeptUpTo255Characters) {
    // clang-format off
    const ParserDefinition table[] = {
        { 0, kFstResultText, 0, kFlagRecord, 0, 0, "\r\n_"},
    };
    // clang-format on
    for (const std::size_t length : {1, 2, 253, 254, 255, 256, 257, 511, 512, 1000}) {
        // The lengths sit on either side of 255 and of 511/512, and chunk sizes 1, 100 and 255 let
        // the terminator \r\n_ arrive split across chunks.
        std::string text;
        for (std::size_t i = 0; i < length; ++i) {
            // Cycling over 23 letters, which does not divide 255, makes a shifted or repeated
            // block visible in the comparison.
            text += static_cast<char>('A' + i % 23);
        }
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{100}, std::size_t{255}}) {
            Stepper p(kGrammarFst, table, 1);
            p.feed(text + "\r\n_", chunk);
            ASSERT_EQ(p.events, (std::vector<int16_t>{kParserRecord})) << length;
            EXPECT_EQ(p.fst().ResultText.view(), text.substr(0, 255)) << length << '/' << chunk;
        }
    }
}

TEST(ParserStep, BlankCheckErrorSkipsUpToThreeBlanks) {
    // Zero to three blanks before the temperature must all read the same values.
    for (const char* blanks : {"", " ", "  ", "   "}) {
        Stepper p(kGrammarIv);
        p.feed(std::string("________________________\r\nINTOXIMETERS, INC.      \r\n"
                           "ST. LOUIS, MO.          \r\n________________________\r\n"
                           "AS IV-Nr Seryjny: 1\r\nNumer Wersji: 2\r\n\r\n   Nr Testu  3\r\n"
                           "                        \r\nTemp   Data   Czas  mg/L\r\n"
                           "---- -------- ----- ----\r\nOstatnia Kalibracja:\r\n"
                           "    31/12/09 14:05 .100\r\n\r\nBLAD: Za zimno\r\n") +
               blanks + "-5 31/12/09 14:06     \r\nWielkosc wydechu: ");
        EXPECT_FALSE(p.failed) << '"' << blanks << '"';
        EXPECT_EQ(p.iv().ErrorText.view(), "Za zimno");
        EXPECT_EQ(p.iv().ErrorTemperature, -5) << '"' << blanks << '"';
        // The values 6, 14, 31, 12 and 9 come from "31/12/09 14:06" on the error line; the leading
        // 0 has no counterpart in the text.
        EXPECT_EQ(p.iv().BlankTime, (p_dt{0, 6, 14, 31, 12, 9}));
    }
}

TEST(ParserStep, IvTemperatureLongerThanTheLimitFails) {
    Stepper p(kGrammarIv);
    // The 20-digit number after "Rodzaj Testu: S," is too long for the temperature, and the
    // failure is reported at 1200.
    p.feed("1,2,3,31/12/09,14:05,.1,, \r\n\r\n"
           "1, Rodzaj Testu: S, 12345678901234567890,31/12/09");
    EXPECT_TRUE(p.failed);
    EXPECT_EQ(p.state->ErrorCode, kParserNoMatch);
    EXPECT_EQ(p.state->ErrorCodeExt, 1200);
}

TEST(ParserStep, EmptyTextColumnStaysNull) {
    Stepper p(kGrammarFst);
    // Every column except the first and third is empty, yet the record is still reported.
    p.feed(kFstHeader + "1,,0,,,,,,,,\n");
    ASSERT_EQ(p.events.size(), 1u);
    EXPECT_TRUE(p.fst().TestType.isNull());
    // A null text gives nullptr from c_str, not an empty string.
    EXPECT_EQ(p.fst().TestType.c_str(), nullptr);
    EXPECT_TRUE(p.fst().TestStatus.isNull());
    EXPECT_TRUE(p.fst().ResultText.isNull());
    EXPECT_TRUE(p.fst().TestTime.isNull());
}

TEST(TText, NullEmptyAndReuse) {
    TText text;
    // Null and empty differ: a default TText has no storage, view gives "" and c_str gives
    // nullptr, while assign("") makes a non-null empty string.
    EXPECT_TRUE(text.isNull());
    EXPECT_EQ(text.view(), "");
    EXPECT_EQ(text.c_str(), nullptr);
    text.assign("");
    EXPECT_FALSE(text.isNull());
    EXPECT_STREQ(text.c_str(), "");
    text.assign(std::string(100, 'x'));
    EXPECT_EQ(text.size(), 100u);
    const char* storage = text.c_str();
    // clear drops the value but keeps the 100-character buffer, so the shorter assign that follows
    // reuses the same address.
    text.clear();
    EXPECT_TRUE(text.isNull());
    text.assign(std::string(50, 'y'));
    EXPECT_EQ(text.c_str(), storage) << "clearing keeps the storage";
    // release also leaves the text null.
    text.release();
    EXPECT_TRUE(text.isNull());
    EXPECT_EQ(TText("a"), TText("a"));
    // Equality also tells null apart from empty.
    EXPECT_FALSE(TText("") == TText());
}

} // namespace
} // namespace vorpanel
