#pragma once
// The reader thread's loop over one chunk, for the tools and tests that feed captures:
// parse steps until the parser asks for more input (60), reporting what each step found.

#include "devicelink/parser.h"
#include "platform/trace.h"

#include <cstdint>

namespace vorpanel {

enum class ParserEvent {
    Record,     // 10: state.Data holds a complete record
    Mouthpiece, // 70: cancel byte while idle
    End,        // 80: the instrument closed the transmission
    Error,      // the step failed; ErrorCode and ErrorCodeExt tell why
};

// Feeds data[0..n) to an initialised parser. onEvent(ParserEvent) is called for each event,
// in order. Returns false after an error (the parser must then be released and
// initialised again), true when the chunk is consumed.
template <typename OnEvent>
bool ParserFeedChunk(Tparser_ParserData& state, const char* data, uint16_t n, OnEvent&& onEvent) {
    // Looked at once a chunk: a step costs nothing more when tracing is off.
    const bool traced = trace::on();
    if (traced) {
        trace::write("parser", "chunk of " + trace::bytes(data, n));
    }
    for (;;) {
        const bool ok = ParserStep(state, data, n);
        if (traced) {
            ParserTraceResult(state, ok);
        }
        if (!ok) {
            onEvent(ParserEvent::Error);
            return false;
        }
        switch (state.ErrorCode) {
        case kParserNeedInput:
            return true;
        case kParserRecord:
            onEvent(ParserEvent::Record);
            break;
        case kParserMouthpiece:
            onEvent(ParserEvent::Mouthpiece);
            break;
        case kParserEndOfTransfer:
            onEvent(ParserEvent::End);
            break;
        default:
            break;
        }
    }
}

} // namespace vorpanel
