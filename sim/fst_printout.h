#pragma once
// The printout the FST sends for each test in its test mode (taken raw by the console in
// the mode "FST - Test"). Lines end with CR LF; texts are Windows-1250 bytes.

#include "sim/fst_download.h"

#include <string>

namespace vorpanel::sim {

std::string formatFstTestPrintout(const FstTest& test, int serialNumber);

} // namespace vorpanel::sim
