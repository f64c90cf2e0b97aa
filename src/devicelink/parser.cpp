/*
 * Implements a table-driven stream parser that turns byte chunks into header fields, records and
 * events. ParserInitialise resolves a grammar table once: identifiers become row pointers, literal
 * lengths and field indexes, and a table with a duplicate identifier is refused. ParserStep
 * consumes one chunk a little at a time and keeps InputPosition, the candidate list and the
 * collected text across calls, reporting one outcome per call in ErrorCode. Between transmissions
 * it skips bytes until a printable one starts a new transmission. Inside one, it matches the
 * terminators of the current definition and its alternatives while collecting the value, then
 * stores the value and moves to the next definition. The caller calls again with the same chunk
 * until kParserNeedInput, which asks for the next chunk.
 */
#include "devicelink/parser.h"

#include "devicelink/grammar_tables.h"
#include "devicelink/parser_convert.h"
#include "devicelink/parser_fields.h"
#include "platform/trace.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace vorpanel {

namespace {

// Seen between transmissions, this byte is reported as kParserMouthpiece.
constexpr unsigned char kCancelByte = 24;
// Characters of a value that are kept; the rest of a longer value is dropped.
constexpr uint32_t kKeptCharacters = Tparser_ParserData::kBufferSize - 1;
// Longest value of a number, date or time column, terminator not counted.
constexpr int64_t kNonTextLimit = 16;

bool isFst(const Tparser_ParserData& state) {
    return state.Grammar == kGrammarFst;
}

// Only the fields of the grammar in use are cleared. This runs when a transmission starts and when
// a table is initialised.
void headerReset(Tparser_ParserData& state) {
    if (isFst(state)) {
        TASFSTData& fst = state.Data.Fst;
        fst.Protocol.clear();
        fst.TestsCount = 0;
        fst.SerialNumber = 0;
        fst.TestsTotal = 0;
        fst.RecordsReceived = 0;
    } else {
        TASIVData& iv = state.Data.Iv;
        iv.Version.clear();
        iv.SerialNumber = 0;
        iv.CalibrationValue = 0.0f;
        iv.HeaderValue = 0.0f;
        iv.CalibrationTime = p_dt{};
        iv.RecordKind = 0;
    }
}

// Called for rows flagged C, so each record starts from empty fields; completeMatch calls it
// before storing that row's own value.
void recordReset(Tparser_ParserData& state) {
    if (isFst(state)) {
        TASFSTData& fst = state.Data.Fst;
        fst.TestType.clear();
        fst.TestStatus.clear();
        fst.ResultText.clear();
        fst.TestNumber = 0;
        fst.Column3 = 0;
        fst.TestTime = p_dt{};
        fst.Result = 0.0f;
    } else {
        TASIVData& iv = state.Data.Iv;
        for (TText* text : {&iv.TestType, &iv.SubjectId, &iv.OperatorId, &iv.TestPlace, &iv.Witness,
                            &iv.Other, &iv.ErrorText}) {
            text->clear();
        }
        iv.TestNumber = 0;
        iv.Temperature = 0;
        iv.ErrorTemperature = 0;
        iv.BlankValue = 0.0f;
        iv.Result = 0.0f;
        iv.BreathVolume = 0.0f;
        iv.BreathTime = 0.0f;
        iv.BlankTime = p_dt{};
        iv.TestTime = p_dt{};
    }
}

// The definition must point into state.Definitions; its offset indexes the parallel Rows.
const ParserRow& rowOf(const Tparser_ParserData& state, const ParserDefinition* definition) {
    return state.Rows[static_cast<std::size_t>(definition - state.Definitions)];
}

// Builds the candidate list of the current definition: it and the chain of its
// alternatives. False (code 40) when an alternative is missing.
bool buildCandidates(Tparser_ParserData& state) {
    // Candidates are listed with the current definition first and its alternatives after it, in
    // chain order. Example: FST row 50 gives [50 ",", 55 "\n"].
    state.Candidates.clear();
    state.Collected = 0;
    const ParserDefinition* definition = state.Current;
    while (definition != nullptr) {
        // A chain longer than the table can only be a loop of alternatives.
        if (state.Candidates.size() >= state.DefinitionCount) {
            break;
        }
        const ParserRow& row = rowOf(state, definition);
        ParserCandidate candidate;
        candidate.Definition = definition;
        candidate.LiteralLength = row.LiteralLength;
        // An empty literal can never be met.
        candidate.Position = candidate.LiteralLength == 0 ? int16_t{-1} : int16_t{0};
        state.Candidates.push_back(candidate);
        if (definition->Alternative == 0) {
            break;
        }
        const ParserDefinition* alternative = row.Alternative;
        if (alternative == nullptr) {
            state.Candidates.clear();
            state.ErrorCode = kParserMissing;
            state.ErrorCodeExt = definition->Alternative;
            return false;
        }
        definition = alternative;
    }
    return true;
}

// The winner's value: the collected text without the terminator characters collected
// before the last one, limited to what the buffer kept.
std::string_view collectedValue(const Tparser_ParserData& state, const ParserCandidate& winner) {
    // The terminator's last character completes the win and is never collected, but its earlier
    // characters were. Example: row 10's "Protocol: " (length 10) after "12" leaves Collected 11,
    // and 11 - 9 gives the value "12".
    const uint32_t partial = winner.LiteralLength - 1u;
    const uint32_t length = state.Collected > partial ? state.Collected - partial : 0;
    return {state.Buffer.data(), std::min(length, kKeptCharacters)};
}

// A definition has matched and is current; the collected value is given.
bool completeMatch(Tparser_ParserData& state, std::string_view value) {
    const ParserDefinition& definition = *state.Current;
    const ParserRow& row = rowOf(state, &definition);
    // A step that completes a definition starts with a clear extended code.
    state.ErrorCodeExt = 0;
    if (definition.Flags & kFlagResetRecord) {
        recordReset(state);
    }
    if (row.Field != ParserRow::kNoField && !(definition.Flags & kFlagLiteral)) {
        // Literal rows and rows without a field match text but store nothing.
        StoreFieldValue(state, row.Field, trimValue(value));
    }
    if (definition.Flags & kFlagKind) {
        (isFst(state) ? state.Data.Fst.RecordKind : state.Data.Iv.RecordKind) =
            definition.KindValue;
    }
    const bool complete = (definition.Flags & kFlagRecord) != 0;
    if (complete && isFst(state)) {
        ++state.Data.Fst.RecordsReceived;
    }
    // An end row reports the end of the transfer and ignores its next; the following step looks
    // for a new transmission.
    if (definition.Flags & kFlagEnd) {
        state.Current = nullptr;
        state.ErrorCode = kParserEndOfTransfer;
        return true;
    }
    // Next 0 also returns to the search for a new transmission. A next that names no row fails
    // with its identifier in ErrorCodeExt.
    if (definition.Next == 0) {
        state.Current = nullptr;
    } else {
        state.Current = row.Next;
        if (state.Current == nullptr) {
            state.ErrorCode = kParserMissing;
            state.ErrorCodeExt = definition.Next;
            return false;
        }
    }
    state.ErrorCode = complete ? kParserRecord : kParserOk;
    return true;
}

enum class Match { NeedInput, Won, Failed };

// The same for the most common case, one value candidate alone, without the bookkeeping
// of side-by-side candidates.
Match matchSingleValue(Tparser_ParserData& state, const char* data, uint16_t n,
                       std::string_view& value) {
    ParserCandidate& candidate = state.Candidates.front();
    const ParserDefinition& definition = *candidate.Definition;
    const char* const terminator = definition.Literal;
    const int last = candidate.LiteralLength - 1;
    const bool limited = (definition.FieldCode & kFieldTypeMask) != kFieldText;
    int reached = candidate.Position;
    uint32_t collected = state.Collected;
    for (uint16_t position = state.InputPosition; position < n; ++position) {
        const char c = data[position];
        // As in matchCandidates, a character that does not fit leaves the terminator progress
        // where it was, so the terminator is matched as an ordered subsequence of the input.
        if (c == terminator[reached]) {
            if (reached == last) {
                candidate.Position = static_cast<int16_t>(reached);
                state.Collected = collected;
                state.Current = &definition;
                value = collectedValue(state, candidate);
                state.InputPosition = static_cast<uint16_t>(position + 1);
                return Match::Won;
            }
            ++reached;
        }
        if (limited && int64_t{collected} - candidate.LiteralLength > kNonTextLimit) {
            candidate.Position = -1;
            state.Collected = collected;
            state.InputPosition = static_cast<uint16_t>(position + 1);
            return Match::Failed;
        }
        // Characters beyond the buffer are still counted, so collectedValue can subtract the
        // terminator correctly, but they are not stored.
        if (collected < kKeptCharacters) {
            state.Buffer[collected] = c;
        }
        if (collected < UINT32_MAX) {
            ++collected;
        }
    }
    candidate.Position = static_cast<int16_t>(reached);
    state.Collected = collected;
    state.InputPosition = n;
    return Match::NeedInput;
}

// Runs the candidates over data[InputPosition..n). On a win the winner is current and
// the input position is past the character that completed it.
Match matchCandidates(Tparser_ParserData& state, const char* data, uint16_t n,
                      std::string_view& value) {
    // The first candidate in list order to complete wins, so the current definition takes
    // precedence over its alternatives on the same character.
    for (uint16_t position = state.InputPosition; position < n; ++position) {
        const char c = data[position];
        // Every value candidate checks the length collected before this character, and the
        // character is collected once however many value candidates read it side by side.
        const int64_t before = state.Collected;
        bool collected = false;
        bool live = false;
        for (ParserCandidate& candidate : state.Candidates) {
            if (candidate.Position < 0) {
                continue;
            }
            const ParserDefinition& definition = *candidate.Definition;
            const bool expected = c == definition.Literal[candidate.Position];
            // A literal candidate must match exactly from its first character and dies on any
            // mismatch; it collects nothing.
            if (definition.Flags & kFlagLiteral) {
                if (!expected) {
                    candidate.Position = -1;
                    continue;
                }
                if (++candidate.Position == candidate.LiteralLength) {
                    state.Current = &definition;
                    value = {};
                    state.InputPosition = static_cast<uint16_t>(position + 1);
                    return Match::Won;
                }
                live = true;
                continue;
            }
            // A value candidate never dies on a mismatch, only on the length limit, so it stays
            // live until its terminator appears or its value grows too long.
            if (expected) {
                if (candidate.Position + 1 == candidate.LiteralLength) {
                    state.Current = &definition;
                    value = collectedValue(state, candidate);
                    state.InputPosition = static_cast<uint16_t>(position + 1);
                    return Match::Won;
                }
                // A later mismatch does not send the terminator back to its start.
                ++candidate.Position;
            }
            if ((definition.FieldCode & kFieldTypeMask) != kFieldText &&
                before - candidate.LiteralLength > kNonTextLimit) {
                candidate.Position = -1;
                continue;
            }
            if (!collected) {
                if (state.Collected < kKeptCharacters) {
                    state.Buffer[state.Collected] = c;
                }
                if (state.Collected < UINT32_MAX) {
                    ++state.Collected;
                }
                collected = true;
            }
            live = true;
        }
        // When every candidate is dead after a character, the step fails past that character.
        if (!live) {
            state.InputPosition = static_cast<uint16_t>(position + 1);
            return Match::Failed;
        }
    }
    state.InputPosition = n;
    return Match::NeedInput;
}

} // namespace

namespace {

// A checked table: its rows resolved, or the identifier that occurs twice.
struct ResolvedTable {
    // One row for each definition, at the same index; it is used only when duplicate is false.
    std::vector<ParserRow> rows;
    bool duplicate = false;
    int16_t duplicateId = 0;
};

// Sorting (id, index) pairs lets duplicates show up as neighbours and lets identifiers be found by
// binary search.
ResolvedTable resolveTable(const ParserDefinition* definitions, uint16_t count, uint8_t grammar) {
    ResolvedTable table;
    // Identifiers with their rows, sorted, so that checking and resolving the table does not
    // search it once per row.
    std::vector<std::pair<int16_t, uint16_t>> index;
    index.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        index.emplace_back(definitions[i].Id, i);
    }
    std::sort(index.begin(), index.end());
    // The first row in table order whose identifier another row also has.
    uint16_t duplicate = count;
    for (std::size_t i = 1; i < index.size(); ++i) {
        if (index[i].first == index[i - 1].first) {
            // Within an equal pair the earlier entry has the smaller index, so the minimum is the
            // first duplicated row in table order.
            duplicate = std::min(duplicate, index[i - 1].second);
        }
    }
    if (duplicate < count) {
        table.duplicate = true;
        table.duplicateId = definitions[duplicate].Id;
        return table;
    }
    const auto find = [&](int16_t id) -> const ParserDefinition* {
        const auto at =
            std::lower_bound(index.begin(), index.end(), std::make_pair(id, uint16_t{0}));
        return at != index.end() && at->first == id ? &definitions[at->second] : nullptr;
    };
    table.rows.assign(count, ParserRow{});
    for (uint16_t i = 0; i < count; ++i) {
        const ParserDefinition& definition = definitions[i];
        ParserRow& row = table.rows[i];
        // Identifier 0 in Next or Alternative means none. A target that is not found stays null
        // and is reported as kParserMissing only when a step reaches it.
        if (definition.Next != 0) {
            row.Next = find(definition.Next);
        }
        if (definition.Alternative != 0) {
            row.Alternative = find(definition.Alternative);
        }
        const std::size_t length = definition.Literal ? std::strlen(definition.Literal) : 0;
        // Capped at INT16_MAX because a candidate's Position is an int16_t.
        row.LiteralLength = static_cast<uint16_t>(std::min<std::size_t>(length, INT16_MAX));
        row.Field = FieldIndex(grammar, definition.FieldCode);
    }
    return table;
}

bool initialise(Tparser_ParserData& state, const ParserDefinition* definitions, uint16_t count,
                const ResolvedTable& table) {
    state.Ready = false;
    state.Current = nullptr;
    state.Candidates.clear();
    state.InputPosition = 0;
    state.Definitions = definitions;
    state.DefinitionCount = count;
    if (isFst(state)) {
        TASFSTData& fst = state.Data.Fst;
        for (TText* text : {&fst.Protocol, &fst.TestType, &fst.TestStatus, &fst.ResultText}) {
            text->clear();
        }
        fst.TestsTotal = 0;
        fst.RecordsReceived = 0;
    } else {
        TASIVData& iv = state.Data.Iv;
        for (TText* text : {&iv.Version, &iv.TestType, &iv.SubjectId, &iv.OperatorId, &iv.TestPlace,
                            &iv.Witness, &iv.Other, &iv.ErrorText}) {
            text->clear();
        }
    }
    headerReset(state);
    recordReset(state);
    // After a duplicate, Ready stays false, so every ParserStep fails with kParserMissing.
    if (table.duplicate) {
        state.ErrorCode = kParserDuplicate;
        state.ErrorCodeExt = table.duplicateId;
        return false;
    }
    state.Rows = table.rows;
    // Building a candidate list never allocates after this.
    state.Candidates.reserve(state.DefinitionCount);
    state.Buffer.fill(0);
    state.Collected = 0;
    state.Ready = true;
    return true;
}

} // namespace

bool ParserInitialise(Tparser_ParserData& state) {
    // The built-in tables never change: check and resolve each once.
    if (isFst(state)) {
        // The function-local statics are resolved once, with thread-safe initialisation. Any
        // grammar other than FST gets the IV table.
        static const ResolvedTable fst =
            resolveTable(kFstDefinitions, kFstDefinitionCount, kGrammarFst);
        return initialise(state, kFstDefinitions, kFstDefinitionCount, fst);
    }
    static const ResolvedTable iv = resolveTable(kIvDefinitions, kIvDefinitionCount, kGrammarIv);
    return initialise(state, kIvDefinitions, kIvDefinitionCount, iv);
}

bool ParserInitialiseTable(Tparser_ParserData& state, const ParserDefinition* definitions,
                           uint16_t count) {
    // A null table becomes an empty one. It initialises, but the first printable byte then fails
    // its lookup of row 0 with kParserMissing.
    if (definitions == nullptr) {
        count = 0;
    }
    return initialise(state, definitions, count, resolveTable(definitions, count, state.Grammar));
}

bool ParserStep(Tparser_ParserData& state, const char* data, uint16_t n) {
    // The chunk is used up; the position rewinds for the next one. Example: after all 10 bytes of
    // a chunk, a call with n = 10 answers kParserNeedInput, and so does a first call with n = 0.
    if (n <= state.InputPosition) {
        state.InputPosition = 0;
        state.ErrorCode = kParserNeedInput;
        return true;
    }
    if (!state.Ready) {
        // Not initialised, initialisation failed, or released: there is no table to follow.
        state.Current = nullptr;
        state.ErrorCode = kParserMissing;
        state.ErrorCodeExt = 0;
        return false;
    }
    if (state.Current == nullptr) {
        while (state.InputPosition < n) {
            const auto c = static_cast<unsigned char>(data[state.InputPosition]);
            // The position is not advanced, so the start definition reads this first character as
            // part of its text.
            if (c >= 32 && c <= 127) {
                // A transmission starts; the character is read by the start definition.
                headerReset(state);
                recordReset(state);
                state.Candidates.clear();
                state.Collected = 0;
                state.Current = ParserLookup(state, 0);
                if (state.Current == nullptr) {
                    state.ErrorCode = kParserMissing;
                    state.ErrorCodeExt = 0;
                    return false;
                }
                state.ErrorCode = kParserOk;
                return true;
            }
            ++state.InputPosition;
            // Each cancel byte is its own call's result, and the scan resumes after it on the next
            // call.
            if (c == kCancelByte) {
                state.ErrorCode = kParserMouthpiece;
                return true;
            }
        }
        // The chunk held no start; the next call with the same n answers kParserNeedInput.
        state.ErrorCode = kParserOk;
        return true;
    }
    // Candidates persist between calls, so a value or terminator split across two chunks resumes
    // where it stopped.
    if (state.Candidates.empty() && !buildCandidates(state)) {
        return false;
    }
    std::string_view value;
    const ParserCandidate& first = state.Candidates.front();
    const bool single = state.Candidates.size() == 1 && first.Position >= 0 &&
                        !(first.Definition->Flags & kFlagLiteral);
    switch (single ? matchSingleValue(state, data, n, value)
                   : matchCandidates(state, data, n, value)) {
    case Match::NeedInput:
        state.ErrorCode = kParserOk;
        return true;
    case Match::Failed:
        state.Candidates.clear();
        state.Collected = 0;
        state.ErrorCode = kParserNoMatch;
        // The extended code names the definition whose candidates all failed.
        state.ErrorCodeExt = state.Current->Id;
        return false;
    case Match::Won:
        break;
    }
    // The value lives in the collection buffer, which the next definition reuses.
    state.Candidates.clear();
    const bool ok = completeMatch(state, value);
    state.Collected = 0;
    return ok;
}

namespace {

const char* resultName(int16_t code) {
    switch (code) {
    case kParserRecord:
        return "record";
    case kParserNoMatch:
        return "input fits no definition";
    case kParserMissing:
        return "missing definition";
    case kParserNeedInput:
        return "chunk consumed";
    case kParserMouthpiece:
        return "mouthpiece";
    case kParserEndOfTransfer:
        return "end of transmission";
    default:
        return "other";
    }
}

} // namespace

void ParserTraceResult(const Tparser_ParserData& state, bool ok) {
    // Result 0 (nothing to report) comes with every definition matched: left out.
    if (ok && state.ErrorCode == kParserOk) {
        return;
    }
    trace::write("parser", std::string(ok ? "result " : "failed, result ") +
                               std::to_string(state.ErrorCode) + " (" +
                               resultName(state.ErrorCode) + ")" +
                               (ok ? "" : ", extended " + std::to_string(state.ErrorCodeExt)));
}

void ParserRelease(Tparser_ParserData& state) {
    // Swapping with empty vectors frees their capacity, which clear() would keep.
    std::vector<ParserCandidate>().swap(state.Candidates);
    std::vector<ParserRow>().swap(state.Rows);
    state.Definitions = nullptr;
    state.DefinitionCount = 0;
    state.Data = TData{};
    state.Collected = 0;
    state.Current = nullptr;
    // With Ready false, any later step fails until the state is initialised again.
    state.Ready = false;
}

const ParserDefinition* ParserLookup(const Tparser_ParserData& state, int16_t id,
                                     const ParserDefinition* skip) {
    // A linear scan that returns the first row in table order with that id, other than skip.
    if (state.Definitions == nullptr) {
        return nullptr;
    }
    for (uint16_t i = 0; i < state.DefinitionCount; ++i) {
        const ParserDefinition* definition = &state.Definitions[i];
        if (definition->Id == id && definition != skip) {
            return definition;
        }
    }
    return nullptr;
}

std::string ErrorMsg(const Tparser_ParserData& state) {
    // Windows-1250: "BŁĄD: ", "Błąd inicjalizacji ...", "Wystąpił", "wejściowe".
    const std::string ext = std::to_string(static_cast<uint16_t>(state.ErrorCodeExt));
    std::string message = "B\xA3\xA5"
                          "D: ";
    switch (state.ErrorCode) {
    case kParserDuplicate:
        message += "B\xB3\xB9"
                   "d inicjalizacji parsera. Wyst\xB9pi\xB3 duplikat definicji o "
                   "identyfikatorze: ";
        message += ext;
        break;
    case kParserNoMatch:
        message += "Dane wej\x9C"
                   "ciowe niezgodne z definicjami parsera! Kod rozszerzony: ";
        message += ext;
        break;
    case kParserMissing:
        message += "Nie odnaleziono definicji parsera o identyfikatorze \"";
        message += ext;
        message += '"';
        break;
    default:
        // Any other code is shown as "Numer", the code, an "x", then the extended code.
        message += "Numer ";
        message += std::to_string(static_cast<uint16_t>(state.ErrorCode));
        message += 'x';
        message += ext;
        break;
    }
    return message;
}

} // namespace vorpanel
