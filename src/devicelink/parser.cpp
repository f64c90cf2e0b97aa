#include "devicelink/parser.h"

namespace vorpanel {

bool ParserInitialise(Tparser_ParserData& state) {
    state.Ready = false;
    return false;
}

bool ParserStep(Tparser_ParserData& state, const char*, uint16_t) {
    state.ErrorCode = kParserMissing;
    return false;
}

void ParserRelease(Tparser_ParserData& state) {
    state.Candidates.clear();
    state.Data = TData{};
}

const ParserDefinition* ParserLookup(const Tparser_ParserData&, int16_t, const ParserDefinition*) {
    return nullptr;
}

std::string ErrorMsg(const Tparser_ParserData&) {
    return {};
}

} // namespace vorpanel
