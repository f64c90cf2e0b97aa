#pragma once
// Incremental, table-driven matcher for the text the instruments send. A grammar is a
// table of definitions: each either expects a literal or collects a value up to a
// terminator and stores it, converted, into one field of the record. The matcher keeps
// its place across chunks, so a literal or a value may be split over any number of reads.
//
// The reader thread drives it like this:
//
//   state.Grammar = kGrammarFst;
//   if (!ParserInitialise(state)) report(ErrorMsg(state), state.ErrorCode, state.ErrorCodeExt);
//   for (;;) {
//       if (!ParserStep(state, buffer, count)) { report(...); break; }
//       switch (state.ErrorCode) {
//       case kParserRecord: /* hand state.Data over */ break;
//       case kParserNeedInput: /* read the next chunk into buffer, count */ break;
//       ...
//       }
//   }
//   ParserRelease(state);
//
// All texts are Windows-1250 bytes.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorpanel {

// Date and time of a record; two-digit year. All six zero means none was received.
struct p_dt {
    uint8_t Second = 0;
    uint8_t Minute = 0;
    uint8_t Hour = 0;
    uint8_t Day = 0;
    uint8_t Month = 0;
    uint8_t Year = 0;

    bool isNull() const {
        return Second == 0 && Minute == 0 && Hour == 0 && Day == 0 && Month == 0 && Year == 0;
    }
    friend bool operator==(const p_dt&, const p_dt&) = default;
};
static_assert(sizeof(p_dt) == 6);

// A text field of a record: null when the value was not received. Clearing keeps the
// storage, so filling the same field again for the next record does not allocate.
class TText {
public:
    TText() = default;
    explicit TText(std::string_view text) { assign(text); }

    bool isNull() const { return !present_; }
    // Empty when null.
    std::string_view view() const { return text_; }
    // nullptr when null; otherwise zero-terminated.
    const char* c_str() const { return present_ ? text_.c_str() : nullptr; }
    std::size_t size() const { return text_.size(); }

    void assign(std::string_view text) {
        text_.assign(text.data(), text.size());
        present_ = true;
    }
    // Null again; the storage stays for reuse.
    void clear() noexcept {
        text_.clear();
        present_ = false;
    }
    // Null again and the storage given back.
    void release() noexcept {
        std::string().swap(text_);
        present_ = false;
    }

    friend bool operator==(const TText& a, const TText& b) {
        return a.present_ == b.present_ && a.text_ == b.text_;
    }

private:
    std::string text_;
    bool present_ = false;
};

// Record of the AlcoSensor FST memory download.
struct TASFSTData {
    TText Protocol;   // header, all blanks removed
    TText TestType;   // column 2
    TText TestStatus; // column 4
    TText ResultText; // column 11
    int32_t TestsCount = 0;
    int32_t SerialNumber = 0;
    int32_t TestNumber = 0; // column 1
    int32_t Column3 = 0;
    p_dt TestTime;       // columns 8 (date) and 9 (time)
    float Result = 0.0f; // column 10
    uint16_t TestsTotal = 0;
    uint16_t RecordsReceived = 0; // records completed since the header; 1 for the first
    uint8_t RecordKind = 0;
};

// Record of an AlcoSensor IV printout.
struct TASIVData {
    TText Version;
    TText TestType;
    TText SubjectId;
    TText OperatorId;
    TText TestPlace;
    TText Witness;
    TText Other;
    TText ErrorText;
    int32_t SerialNumber = 0;
    int32_t TestNumber = 0;
    int32_t Temperature = 0;
    int32_t ErrorTemperature = 0;
    float CalibrationValue = 0.0f;
    float BlankValue = 0.0f;
    float Result = 0.0f;
    float BreathVolume = 0.0f;
    float BreathTime = 0.0f;
    float HeaderValue = 0.0f;
    p_dt CalibrationTime;
    p_dt BlankTime;
    p_dt TestTime;
    uint8_t RecordKind = 0;
};

// The record handed to the host; only the active grammar's part is filled.
struct TData {
    TASFSTData Fst;
    TASIVData Iv;
};

// Grammar selection.
inline constexpr uint8_t kGrammarIv = 0;
inline constexpr uint8_t kGrammarFst = 1;

// Result codes left in ErrorCode by the operations.
inline constexpr int16_t kParserOk = 0;             // nothing to report
inline constexpr int16_t kParserRecord = 10;        // a record is complete
inline constexpr int16_t kParserDuplicate = 20;     // initialise: duplicate identifier
inline constexpr int16_t kParserNoMatch = 30;       // input fits none of the candidates
inline constexpr int16_t kParserMissing = 40;       // a named definition does not exist
inline constexpr int16_t kParserNeedInput = 60;     // chunk consumed, read more
inline constexpr int16_t kParserMouthpiece = 70;    // cancel byte while idle
inline constexpr int16_t kParserEndOfTransfer = 80; // the instrument closed the transmission

// Definition flags.
inline constexpr uint8_t kFlagLiteral = 0x01;     // the literal must follow exactly; no value
inline constexpr uint8_t kFlagRecord = 0x02;      // this match completes a record
inline constexpr uint8_t kFlagResetRecord = 0x04; // clear the per-record fields first
inline constexpr uint8_t kFlagKind = 0x08;        // store KindValue into RecordKind
inline constexpr uint8_t kFlagEnd = 0x10;         // end of the transmission

// Value types: the top five bits of a field code.
inline constexpr uint16_t kFieldTypeMask = 0xF800;
inline constexpr uint16_t kFieldInteger = 0x0800;
inline constexpr uint16_t kFieldText = 0x1000;
inline constexpr uint16_t kFieldReal = 0x2000;
inline constexpr uint16_t kFieldDate = 0x4000;
inline constexpr uint16_t kFieldTime = 0x8000;

// One grammar row.
struct ParserDefinition {
    int16_t Id;          // unique in its grammar; the start definition is 0
    uint16_t FieldCode;  // 0 for a literal-only row; else value type and destination
    uint8_t KindValue;   // stored into RecordKind with kFlagKind
    uint8_t Flags;       // kFlag* bits
    int16_t Alternative; // definition tried side by side with this one; 0 = none
    int16_t Next;        // definition that follows a match; 0 = none (idle)
    const char* Literal; // expected text, or the terminator of the value
};

// One definition being tried against the input.
struct ParserCandidate {
    const ParserDefinition* Definition = nullptr;
    uint16_t LiteralLength = 0;
    int16_t Position = 0; // index reached in the literal; -1 = failed
};

// What initialisation works out once per row, so that moving on never searches the table.
struct ParserRow {
    static constexpr uint8_t kNoField = 0xFF; // the row's value is dropped

    const ParserDefinition* Next = nullptr;        // null when Next is 0 or missing
    const ParserDefinition* Alternative = nullptr; // null when Alternative is 0 or missing
    uint16_t LiteralLength = 0;
    uint8_t Field = kNoField; // place of the value's member in the grammar's field table
};

// Parser state; one per reader thread. Set Grammar, then ParserInitialise.
struct Tparser_ParserData {
    // Capacity of the collection buffer: 255 characters and a terminating zero.
    static constexpr std::size_t kBufferSize = 256;

    bool Ready = false;
    const ParserDefinition* Current = nullptr; // null = idle
    int16_t ErrorCode = 0;                     // result code of the last operation
    int16_t ErrorCodeExt = 0;                  // identifier qualifying ErrorCode
    std::vector<ParserCandidate> Candidates;   // empty = not built for Current
    std::array<char, kBufferSize> Buffer{};    // first characters of the value being read
    uint32_t Collected = 0;                    // characters collected, kept or not
    uint16_t InputPosition = 0;                // next character of the current chunk
    TData Data;
    uint8_t Grammar = kGrammarIv;
    uint16_t DefinitionCount = 0;
    const ParserDefinition* Definitions = nullptr;
    std::vector<ParserRow> Rows; // per definition, in table order
};

// Selects the table of state.Grammar, clears the record and checks the table.
// False with ErrorCode 20 when an identifier occurs twice.
bool ParserInitialise(Tparser_ParserData& state);

// The same with a table of the caller's (which must outlive the state): for tools and
// tests that run grammars of their own.
bool ParserInitialiseTable(Tparser_ParserData& state, const ParserDefinition* definitions,
                           uint16_t count);

// Runs one step over the chunk data[0..n); the result code is left in state.ErrorCode.
// Call again with the same chunk until the code is 60, then with the next chunk.
// False on input that fits no definition (30) or a missing definition (40).
bool ParserStep(Tparser_ParserData& state, const char* data, uint16_t n);

// Writes a step's result to the trace (platform/trace.h), unless it is 0: for the loops
// that drive the parser, when tracing is on.
void ParserTraceResult(const Tparser_ParserData& state, bool ok);

// Drops the candidates and both record parts and gives their storage back.
void ParserRelease(Tparser_ParserData& state);

// The first definition in table order with this identifier other than skip, or nullptr.
const ParserDefinition* ParserLookup(const Tparser_ParserData& state, int16_t id,
                                     const ParserDefinition* skip = nullptr);

// The operator's message for the state's error code, in Windows-1250.
std::string ErrorMsg(const Tparser_ParserData& state);

} // namespace vorpanel
