/*
 * Declares the field codes that the FST and AlcoSensor IV grammar rows give as their destinations,
 * the row count of each table, and one-letter aliases for the parser's row flags. The parser
 * resolves each code to a field through FieldIndex. The bits of a code under kFieldTypeMask decide
 * whether it counts as text; a value that is not text is failed once it grows past kNonTextLimit.
 * The extern arrays are sized by the counts, so a table with more rows than its count does not
 * compile.
 */
#pragma once
// The two grammars of the stream parser and the field codes their rows use.

#include "devicelink/parser.h"

#include <cstdint>

namespace vorpanel {

// FST memory download: destinations of the values.
inline constexpr uint16_t kFstTestsCount = 0x0807; // TestsCount and TestsTotal
inline constexpr uint16_t kFstSerialNumber = 0x0808;
inline constexpr uint16_t kFstTestNumber = 0x0809;
inline constexpr uint16_t kFstColumn3 = 0x0810;
inline constexpr uint16_t kFstProtocol = 0x1050;
// The destination of headers and separators whose text is matched but not wanted.
inline constexpr uint16_t kIgnoredText = 0x1051; // collected and dropped
inline constexpr uint16_t kFstTestType = 0x1052;
inline constexpr uint16_t kFstTestStatus = 0x1053;
inline constexpr uint16_t kFstResultText = 0x1054;
inline constexpr uint16_t kFstResult = 0x2011;
inline constexpr uint16_t kFstTestDate = 0x4005;
inline constexpr uint16_t kFstTestClock = 0x8005;

// AlcoSensor IV printouts.
inline constexpr uint16_t kIvTestNumber = 0x0801;
inline constexpr uint16_t kIvTemperature = 0x0802;
inline constexpr uint16_t kIvSerialNumber = 0x0804;
inline constexpr uint16_t kIvErrorTemperature = 0x0806;
inline constexpr uint16_t kIvVersion = 0x1002;
inline constexpr uint16_t kIvTestType = 0x1004;
inline constexpr uint16_t kIvSubjectId = 0x1006;
inline constexpr uint16_t kIvOperatorId = 0x1008;
inline constexpr uint16_t kIvTestPlace = 0x1010;
inline constexpr uint16_t kIvWitness = 0x1012;
inline constexpr uint16_t kIvOther = 0x1014;
inline constexpr uint16_t kIvErrorText = 0x1016;
inline constexpr uint16_t kIvCalibrationValue = 0x2001;
inline constexpr uint16_t kIvBlankValue = 0x2002;
inline constexpr uint16_t kIvResult = 0x2004;
inline constexpr uint16_t kIvBreathVolume = 0x2006;
inline constexpr uint16_t kIvBreathTime = 0x2008;
inline constexpr uint16_t kIvHeaderValue = 0x2010;
inline constexpr uint16_t kIvCalibrationDate = 0x4001;
inline constexpr uint16_t kIvBlankDate = 0x4002;
inline constexpr uint16_t kIvTestDate = 0x4004;
inline constexpr uint16_t kIvBlankClock = 0x8001;
inline constexpr uint16_t kIvCalibrationClock = 0x8002;
inline constexpr uint16_t kIvTestClock = 0x8004;

// ParserInitialise hands these counts to resolveTable and initialise, which walk exactly this many
// rows.
inline constexpr uint16_t kFstDefinitionCount = 19;
inline constexpr uint16_t kIvDefinitionCount = 103;

extern const ParserDefinition kFstDefinitions[kFstDefinitionCount];
extern const ParserDefinition kIvDefinitions[kIvDefinitionCount];

// One-letter flags, so that a grammar's table reads as one row a definition.
namespace grammar_flags {
// In completeMatch, L stores no value and C clears the record fields before the row's value is
// stored. K sets RecordKind from the row's kind column, R marks a completed record, and E ends the
// transfer whatever the row's next.
inline constexpr uint8_t L = kFlagLiteral;
inline constexpr uint8_t R = kFlagRecord;
inline constexpr uint8_t C = kFlagResetRecord;
inline constexpr uint8_t K = kFlagKind;
inline constexpr uint8_t E = kFlagEnd;
} // namespace grammar_flags

} // namespace vorpanel
