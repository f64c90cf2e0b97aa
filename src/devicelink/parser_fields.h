#pragma once
// Where a value the parser collected goes: the record member a row's field code names,
// converted by that member's type.

#include "devicelink/parser.h"

#include <cstdint>
#include <string_view>

namespace vorpanel {

// The place in the grammar's field table of the member code names, or ParserRow::kNoField
// when the grammar's record has none. Worked out once per row, so that storing a value
// never searches.
uint8_t FieldIndex(uint8_t grammar, uint16_t code);

// Converts value and stores it into the member at that place of the active grammar's
// record; ParserRow::kNoField, or any place past the table, drops the value.
void StoreFieldValue(Tparser_ParserData& state, uint8_t field, std::string_view value);

} // namespace vorpanel
