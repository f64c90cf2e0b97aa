/*
 * Routes each value the parser collects into the member of the active grammar's record that its
 * field code names, converting it by that member's type. Two constant tables, one per record, pair
 * each code with a member pointer. Static_asserts check at compile time that each pointer's type
 * matches its code's type bits, that codes are unique, and that every place stays below
 * ParserRow::kNoField. FieldIndex turns a code into a table place once. StoreFieldValue later
 * takes that place, strips blanks where the row asks, and lets std::visit pick the convert
 * overload for the member.
 */
#include "devicelink/parser_fields.h"

#include "devicelink/grammar_tables.h"
#include "devicelink/parser_convert.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <variant>

namespace vorpanel {

namespace {

// One field of a record: the code the grammar's rows name it by, the member its value goes
// into (the member's type chooses the conversion), and whether the value's blanks are
// removed before the conversion.
template <class Record> struct Field {
    using Member =
        std::variant<TText Record::*, int32_t Record::*, float Record::*, p_dt Record::*>;
    uint16_t Code;
    // Its alternative order (text, integer, real, date-time) is the order memberIndex returns, so
    // the alternative a row holds must match its code's type bits or consistent fails.
    Member Destination;
    bool WithoutBlanks = false;
};

// The date and clock codes both name TestTime: both write the same p_dt, and convert picks
// parseDate or parseTime from the code's type bits.
constexpr Field<TASFSTData> kFstFields[] = {
    {kFstProtocol, &TASFSTData::Protocol, true},
    {kFstTestType, &TASFSTData::TestType},
    {kFstTestStatus, &TASFSTData::TestStatus},
    {kFstResultText, &TASFSTData::ResultText},
    {kFstTestsCount, &TASFSTData::TestsCount, true},
    {kFstSerialNumber, &TASFSTData::SerialNumber, true},
    {kFstTestNumber, &TASFSTData::TestNumber},
    {kFstColumn3, &TASFSTData::Column3, true},
    {kFstResult, &TASFSTData::Result},
    {kFstTestDate, &TASFSTData::TestTime},
    {kFstTestClock, &TASFSTData::TestTime},
};

constexpr Field<TASIVData> kIvFields[] = {
    {kIvVersion, &TASIVData::Version},
    {kIvTestType, &TASIVData::TestType},
    {kIvSubjectId, &TASIVData::SubjectId},
    {kIvOperatorId, &TASIVData::OperatorId},
    {kIvTestPlace, &TASIVData::TestPlace},
    {kIvWitness, &TASIVData::Witness},
    {kIvOther, &TASIVData::Other},
    {kIvErrorText, &TASIVData::ErrorText},
    {kIvSerialNumber, &TASIVData::SerialNumber},
    {kIvTestNumber, &TASIVData::TestNumber},
    {kIvTemperature, &TASIVData::Temperature, true},
    {kIvErrorTemperature, &TASIVData::ErrorTemperature},
    {kIvCalibrationValue, &TASIVData::CalibrationValue},
    {kIvBlankValue, &TASIVData::BlankValue},
    {kIvResult, &TASIVData::Result},
    {kIvBreathVolume, &TASIVData::BreathVolume},
    {kIvBreathTime, &TASIVData::BreathTime},
    {kIvHeaderValue, &TASIVData::HeaderValue},
    {kIvCalibrationDate, &TASIVData::CalibrationTime},
    {kIvCalibrationClock, &TASIVData::CalibrationTime},
    {kIvBlankDate, &TASIVData::BlankTime},
    {kIvBlankClock, &TASIVData::BlankTime},
    {kIvTestDate, &TASIVData::TestTime},
    {kIvTestClock, &TASIVData::TestTime},
};

// The member alternative a code's value type needs.
constexpr std::size_t memberIndex(uint16_t code) {
    // Unknown type bits give variant_npos, which no initialised alternative index equals, so a
    // table row with such a code fails the static_assert.
    switch (code & kFieldTypeMask) {
    case kFieldText:
        return 0;
    case kFieldInteger:
        return 1;
    case kFieldReal:
        return 2;
    case kFieldDate:
    case kFieldTime:
        return 3;
    default:
        return std::variant_npos;
    }
}

// Each code occurs once, its value type is the type of the member it names, and every
// place fits the row's field index.
template <class Record, std::size_t N> constexpr bool consistent(const Field<Record> (&fields)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (fields[i].Destination.index() != memberIndex(fields[i].Code)) {
            return false;
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (fields[j].Code == fields[i].Code) {
                return false;
            }
        }
    }
    // Keeping every place below kNoField means the uint8_t a place is returned as never collides
    // with the no-field marker.
    return N < ParserRow::kNoField;
}
static_assert(consistent(kFstFields));
static_assert(consistent(kIvFields));

template <class Record, std::size_t N>
uint8_t indexOf(const Field<Record> (&fields)[N], uint16_t code) {
    for (std::size_t i = 0; i < N; ++i) {
        if (fields[i].Code == code) {
            return static_cast<uint8_t>(i);
        }
    }
    return ParserRow::kNoField;
}

void convert(std::string_view value, uint16_t, TText& text) {
    // An empty value leaves the text as it was rather than overwriting it.
    if (!value.empty()) {
        text.assign(value);
    }
}
void convert(std::string_view value, uint16_t, int32_t& number) {
    number = parseInteger(value);
}
void convert(std::string_view value, uint16_t, float& real) {
    real = parseReal(value);
}
void convert(std::string_view value, uint16_t code, p_dt& when) {
    if ((code & kFieldTypeMask) == kFieldDate) {
        parseDate(value, when);
    } else {
        parseTime(value, when);
    }
}

// The field stored into, or nullptr when the value is dropped.
template <class Record, std::size_t N>
const Field<Record>* store(Record& record, const Field<Record> (&fields)[N], uint8_t index,
                           std::string_view value) {
    if (index >= N) {
        return nullptr;
    }
    const Field<Record>& field = fields[index];
    // Holds a value without its blanks; a value never exceeds the collection buffer.
    std::array<char, Tparser_ParserData::kBufferSize> squeezed;
    if (field.WithoutBlanks) {
        value = removeBlanks(value, squeezed);
    }
    // The lambda receives the member pointer itself; record.*member yields a reference of the
    // member's type, and overload resolution picks the matching convert.
    std::visit([&](auto member) { convert(value, field.Code, record.*member); }, field.Destination);
    return &field;
}

} // namespace

uint8_t FieldIndex(uint8_t grammar, uint16_t code) {
    // Any grammar other than kGrammarFst uses the IV table, the same split StoreFieldValue makes,
    // so a place found here indexes the table it is later stored through.
    return grammar == kGrammarFst ? indexOf(kFstFields, code) : indexOf(kIvFields, code);
}

void StoreFieldValue(Tparser_ParserData& state, uint8_t field, std::string_view value) {
    if (state.Grammar != kGrammarFst) {
        store(state.Data.Iv, kIvFields, field, value);
        return;
    }
    TASFSTData& fst = state.Data.Fst;
    const Field<TASFSTData>* stored = store(fst, kFstFields, field, value);
    // TestsTotal follows TestsCount only when the TestsCount row actually stored; the cast wraps
    // modulo 65536, so 70000 becomes 4464 and -1 becomes 65535.
    if (stored != nullptr && stored->Code == kFstTestsCount) {
        fst.TestsTotal = static_cast<uint16_t>(fst.TestsCount);
    }
}

} // namespace vorpanel
