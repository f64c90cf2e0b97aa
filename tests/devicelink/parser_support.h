#pragma once
// Shared by the parser tests: feeds bytes in chunks as the reader thread does and
// records every event as one JSON line.

#include "devicelink/parser.h"
#include "devicelink/parser_feed.h"
#include "devicelink/parser_json.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vorpanel::test {

struct FeedResult {
    std::vector<std::string> events; // one JSON object per event, in order
    bool failed = false;
    bool idle = false; // no definition current after the last chunk
};

inline std::string eventJson(const Tparser_ParserData& state, ParserEvent event) {
    switch (event) {
    case ParserEvent::Record:
        return RecordJson(state.Data, state.Grammar);
    case ParserEvent::Mouthpiece:
        return R"({"event":"mouthpiece"})";
    case ParserEvent::End:
        return R"({"event":"end"})";
    case ParserEvent::Error:
        return ErrorJson(state);
    }
    return {};
}

// Feeds bytes in chunks of `chunk` bytes (the last may be shorter); stops at an error.
inline FeedResult feed(uint8_t grammar, std::string_view bytes, std::size_t chunk) {
    auto state = std::make_unique<Tparser_ParserData>();
    state->Grammar = grammar;
    FeedResult result;
    if (!ParserInitialise(*state)) {
        throw std::runtime_error("parser initialisation failed");
    }
    for (std::size_t at = 0; at < bytes.size() && !result.failed; at += chunk) {
        const std::size_t n = std::min(chunk, bytes.size() - at);
        ParserFeedChunk(*state, bytes.data() + at, static_cast<uint16_t>(n),
                        [&](ParserEvent event) {
                            result.events.push_back(eventJson(*state, event));
                            result.failed = result.failed || event == ParserEvent::Error;
                        });
    }
    result.idle = state->Current == nullptr;
    ParserRelease(*state);
    return result;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot open " + path);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string capturePath(const std::string& name) {
    return std::string(VORPANEL_SOURCE_DIR) + "/tests/data/captures/" + name;
}

inline std::vector<std::string> readLines(const std::string& path) {
    std::istringstream in(readFile(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace vorpanel::test
