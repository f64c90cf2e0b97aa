// AlcoSensor FST memory download, as sent after the "U\n" answer:
//   Tests: <n>Protocol: <name>Alco-Sensor FST S/N:<serial>\n
//   ...\nI,S,I,S,D,T,F,D,T,F,S\n
//   one line of eleven comma-separated columns per test
//   a closing line without a comma, then SUCCESS\nLOGOFF
#include "devicelink/grammar_tables.h"

namespace vorpanel {

using namespace grammar_flags;

// clang-format off
const ParserDefinition kFstDefinitions[kFstDefinitionCount] = {
//   id   field code      kind flags  alt  next  literal
    {  0, kIgnoredText,      0, 0,      0,   10, "Tests: "},
    { 10, kFstTestsCount,    0, 0,      0,   20, "Protocol: "},
    { 20, kFstProtocol,      0, 0,      0,   30, "Alco-Sensor FST S/N:"},
    { 30, kFstSerialNumber,  0, 0,      0,   40, "\n"},
    { 40, kIgnoredText,      0, 0,      0,   45, "\nI,S,"},
    { 45, 0,                 0, L,      0,   50, "I,S,D,T,F,D,T,F,S\n"},
    { 50, kFstTestNumber,    0, C,     55,   60, ","},
    { 55, kIgnoredText,      0, 0,      0,  300, "\n"},
    { 60, kFstTestType,      0, 0,      0,   70, ","},
    { 70, kFstColumn3,       0, 0,      0,   80, ","},
    { 80, kFstTestStatus,    0, 0,      0,   90, ","},
    { 90, kIgnoredText,      0, 0,      0,  100, ","},
    {100, kIgnoredText,      0, 0,      0,  110, ","},
    {110, kIgnoredText,      0, 0,      0,  120, ","},
    {120, kFstTestDate,      0, 0,      0,  130, ","},
    {130, kFstTestClock,     0, 0,      0,  140, ","},
    {140, kFstResult,        0, 0,      0,  150, ","},
    {150, kFstResultText,    5, K | R,  0,   50, "\n"},
    {300, 0,                 0, L | E,  0,    0, "SUCCESS\nLOGOFF"},
};
// clang-format on

} // namespace vorpanel
