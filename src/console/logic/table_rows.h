#pragma once
// The FST table as the exports and the table printing take it: the grid's rows, the
// header row first, each row holding the grid's cells as Windows-1250 bytes.

#include <string>
#include <vector>

namespace vorpanel {

using TableRow = std::vector<std::string>;
using TableRows = std::vector<TableRow>;

} // namespace vorpanel
