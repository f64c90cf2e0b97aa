#pragma once
// Parser events as one-line JSON objects, for tools that read the records of a capture.
// Texts are converted from Windows-1250 to UTF-8; a null text is null.

#include "devicelink/parser.h"

#include <string>
#include <string_view>

namespace vorpanel {

// {"event":"record", every field of the grammar's layout in order}.
std::string RecordJson(const TData& data, uint8_t grammar);

// {"event":"error","code":N,"ext":N,"message":"..."} for a failed operation.
std::string ErrorJson(const Tparser_ParserData& state);

// Appends text (UTF-8) as a JSON string literal.
void AppendJsonString(std::string& out, std::string_view utf8);

// Appends the shortest decimal text that reads back as the same float; null when the
// value is not finite (JSON has no infinities).
void AppendJsonReal(std::string& out, float value);

} // namespace vorpanel
