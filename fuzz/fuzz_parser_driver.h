#pragma once
// Shared body of the parser fuzz targets. The first input byte gives how many chunk sizes
// follow (1 to 8); those bytes give the sizes (1 to 255), used in turn; the rest is fed
// in those chunks as the reader thread does: steps until result 60, then the next chunk;
// after a failure the parser is released and initialised again.
//
// Checked on every step: the result codes, the input position, the length of every text
// field and that each step moves on; and the events up to the first failure must be the
// same as when the whole input is fed at once.

#include "devicelink/parser.h"
#include "devicelink/parser_json.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace vorpanel::fuzz {

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "parser invariant broken: %s\n", what);
    std::abort();
}

inline void checkTexts(const Tparser_ParserData& state) {
    const TText* texts[] = {
        &state.Data.Fst.Protocol,   &state.Data.Fst.TestType,  &state.Data.Fst.TestStatus,
        &state.Data.Fst.ResultText, &state.Data.Iv.Version,    &state.Data.Iv.TestType,
        &state.Data.Iv.SubjectId,   &state.Data.Iv.OperatorId, &state.Data.Iv.TestPlace,
        &state.Data.Iv.Witness,     &state.Data.Iv.Other,      &state.Data.Iv.ErrorText};
    for (const TText* text : texts) {
        if (text->size() > Tparser_ParserData::kBufferSize - 1) {
            fail("text field longer than 255 characters");
        }
        if (text->isNull() && text->size() != 0) {
            fail("null text with characters");
        }
    }
}

struct Run {
    std::vector<std::string> events; // up to and including the first failure
    bool failed = false;
};

// Feeds text in chunks whose sizes chunkSize(i) gives.
template <typename ChunkSize>
Run feed(uint8_t grammar, const char* text, std::size_t length, ChunkSize chunkSize) {
    Run run;
    auto state = std::make_unique<Tparser_ParserData>();
    state->Grammar = grammar;
    if (!ParserInitialise(*state)) {
        fail("initialisation");
    }
    std::size_t at = 0;
    for (std::size_t i = 0; at < length; ++i) {
        const std::size_t n = std::min<std::size_t>(chunkSize(i), length - at);
        const char* chunk = text + at;
        at += n;
        std::size_t steps = 0;
        for (;;) {
            if (++steps > 2 * n + 2) {
                fail("a step that does not move on");
            }
            const bool ok = ParserStep(*state, chunk, static_cast<uint16_t>(n));
            if (state->InputPosition > n) {
                fail("input position past the chunk");
            }
            checkTexts(*state);
            const int16_t code = state->ErrorCode;
            if (!ok) {
                if (code != kParserNoMatch && code != kParserMissing) {
                    fail("failure code");
                }
                if (!run.failed) {
                    run.events.push_back(ErrorJson(*state));
                    run.failed = true;
                }
                ParserRelease(*state);
                state->Grammar = grammar;
                if (!ParserInitialise(*state)) {
                    fail("initialisation after release");
                }
                break;
            }
            if (code == kParserNeedInput) {
                break;
            }
            if (code != kParserOk && code != kParserRecord && code != kParserMouthpiece &&
                code != kParserEndOfTransfer) {
                fail("success code");
            }
            if (code == kParserEndOfTransfer && state->Current != nullptr) {
                fail("busy after the end of a transmission");
            }
            if (!run.failed && code != kParserOk) {
                run.events.push_back(code == kParserRecord ? RecordJson(state->Data, grammar)
                                                           : std::to_string(code));
            }
        }
    }
    ParserRelease(*state);
    return run;
}

inline int fuzzParser(uint8_t grammar, const uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::size_t sizeCount = data[0] % 8u + 1u;
    if (size < 1 + sizeCount) {
        return 0;
    }
    const uint8_t* sizes = data + 1;
    const char* text = reinterpret_cast<const char*>(data + 1 + sizeCount);
    const std::size_t length = size - 1 - sizeCount;

    const Run chunked = feed(grammar, text, length, [&](std::size_t i) {
        return static_cast<std::size_t>(sizes[i % sizeCount] % 255u + 1u);
    });
    const Run whole = feed(grammar, text, length, [](std::size_t) { return std::size_t{65535}; });
    if (chunked.events != whole.events) {
        fail("the chunking changed the events");
    }
    return 0;
}

} // namespace vorpanel::fuzz
