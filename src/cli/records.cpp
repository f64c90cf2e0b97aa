// vorpanel-cli records: runs the stream parser over a capture and prints one JSON object
// per event, so captures can be inspected and other programs can take the records.

#include "cli/command.h"
#include "cli/input_file.h"
#include "devicelink/parser.h"
#include "devicelink/parser_feed.h"
#include "devicelink/parser_json.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace vorpanel::cli {

namespace {

// The input defaults to "-" (standard input) and reads default to 255 bytes. grammarGiven exists
// so that the grammar must be named even though the field has a default.
struct Options {
    uint8_t grammar = kGrammarFst;
    bool grammarGiven = false;
    uint16_t chunk = 255;
    std::string path = "-";
};

// Options may come in any order, and a value option always consumes the next argument, even one
// starting with "--". One positional argument is taken as the path; because only a "--" prefix is
// refused, "-x" is taken as a path.
Options parseOptions(const std::vector<std::string>& args) {
    Options options;
    bool pathGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--grammar" || arg == "--chunk") {
            if (i + 1 == args.size()) {
                throw UsageError(arg + " needs a value");
            }
            const std::string& value = args[++i];
            if (arg == "--grammar") {
                if (value == "fst") {
                    options.grammar = kGrammarFst;
                } else if (value == "iv") {
                    options.grammar = kGrammarIv;
                } else {
                    throw UsageError("--grammar must be fst or iv, not '" + value + "'");
                }
                options.grammarGiven = true;
            } else {
                std::size_t used = 0;
                unsigned long size = 0;
                try {
                    // used checks that the whole value was read: "300" gives used 3 and is
                    // accepted, while "12k" gives used 2 and is refused. A value stoul cannot
                    // convert throws, so used is set to 0 and it is refused. "-1" wraps to a huge
                    // value and fails the 65535 bound.
                    size = std::stoul(value, &used);
                } catch (const std::exception&) {
                    used = 0;
                }
                if (used != value.size() || value.empty() || size < 1 || size > 65535) {
                    throw UsageError("--chunk must be a number from 1 to 65535, not '" + value +
                                     "'");
                }
                options.chunk = static_cast<uint16_t>(size);
            }
        } else if (!pathGiven && (arg == "-" || arg.rfind("--", 0) != 0)) {
            options.path = arg;
            pathGiven = true;
        } else {
            throw UsageError("unexpected argument '" + arg + "'");
        }
    }
    if (!options.grammarGiven) {
        throw UsageError("--grammar fst|iv is required");
    }
    return options;
}

int runRecords(const std::vector<std::string>& args) {
    const Options options = parseOptions(args);

    const InputFile file(options.path);
    const int input = file.fd();

    // After a successful ParserInitialise, every exit path calls ParserRelease, including the read
    // failure just before it throws.
    auto state = std::make_unique<Tparser_ParserData>();
    state->Grammar = options.grammar;
    if (!ParserInitialise(*state)) {
        std::cout << ErrorJson(*state) << '\n';
        return kExitRefused;
    }
    bool failed = false;
    // Prints one JSON line per parser event. An Error sets failed, which stops the loop once the
    // current chunk has been fed.
    auto onEvent = [&](ParserEvent event) {
        switch (event) {
        case ParserEvent::Record:
            std::cout << RecordJson(state->Data, state->Grammar) << '\n';
            break;
        case ParserEvent::Mouthpiece:
            std::cout << "{\"event\":\"mouthpiece\"}\n";
            break;
        case ParserEvent::End:
            std::cout << "{\"event\":\"end\"}\n";
            break;
        case ParserEvent::Error:
            std::cout << ErrorJson(*state) << '\n';
            failed = true;
            break;
        }
    };

    std::vector<char> chunk(options.chunk);
    while (!failed) {
        // Each read returns at most chunk bytes, and chunk is at most 65535, so the cast of count
        // to uint16_t below cannot truncate.
        const ssize_t count = ::read(input, chunk.data(), chunk.size());
        // A read interrupted by a signal is retried rather than treated as a failure.
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            ParserRelease(*state);
            throw std::runtime_error("cannot read '" + options.path + "': " + std::strerror(errno));
        }
        if (count == 0) {
            break;
        }
        // The reader thread drops a chunk whose first byte is zero.
        if (chunk[0] == '\0') {
            continue;
        }
        ParserFeedChunk(*state, chunk.data(), static_cast<uint16_t>(count), onEvent);
        // Flushing after each chunk lets a program reading a pipe see records as they are parsed,
        // not when the run ends.
        std::cout.flush();
    }
    ParserRelease(*state);
    std::cout.flush();
    // A parser error gives status 1, even though the records before it have already been printed.
    return failed ? kExitRefused : 0;
}

// Runs during static initialization and adds the subcommand to the registry before main looks it
// up.
const bool registered =
    registerCommand({"records", "records --grammar fst|iv [--chunk N] [FILE|-]", runRecords});

} // namespace

} // namespace vorpanel::cli
