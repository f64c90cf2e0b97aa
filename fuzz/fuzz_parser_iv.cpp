// libFuzzer target: the stream parser with the AlcoSensor IV printout grammar, fed arbitrary bytes
// in arbitrary chunks (see fuzz_parser_driver.h).

#include "fuzz_parser_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return vorpanel::fuzz::fuzzParser(vorpanel::kGrammarIv, data, size);
}
