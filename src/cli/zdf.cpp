// vorpanel-cli zdf: reads and writes data files (.zdf) without the window.
//   zdf decode [--key KEY] FILE|-        deciphered text bytes to standard output
//   zdf encode [--key KEY] [FILE|-] -o OUT   a data file of the input bytes

#include "cli/command.h"
#include "datafile/datafile.h"
#include "platform/atomic_file.h"
#include "platform/cp1250.h"

#include <cstdio>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorpanel::cli {
namespace {

constexpr std::string_view kUsage =
    "zdf decode [--key KEY] FILE|-  |  zdf encode [--key KEY] [FILE|-] -o OUT";

// The console's bad-file message (Windows-1250), shown for every cause of a refused file.
constexpr std::string_view kBadFileMessage =
    "Nieprawid\xB3owy format pliku, lub plik zosta\xB3 zmieniony!";

std::string readStandardInput() {
    std::string bytes;
    char chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) {
        bytes.append(chunk, got);
    }
    if (std::ferror(stdin)) {
        throw std::runtime_error("cannot read standard input");
    }
    return bytes;
}

struct Options {
    std::string key{kDefaultDataFileKey};
    std::optional<std::string> input;
    std::optional<std::string> output;
};

// Parses what follows the action; nothing on a usage error.
std::optional<Options> parseOptions(const std::vector<std::string>& args) {
    Options options;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if ((arg == "--key" || arg == "-k" || arg == "-o" || arg == "--output") &&
            i + 1 < args.size()) {
            if (arg == "-o" || arg == "--output") {
                options.output = args[++i];
            } else {
                options.key = args[++i];
            }
        } else if (arg.starts_with("-") && arg != "-") {
            return std::nullopt;
        } else if (!options.input) {
            options.input = arg;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

int usageError() {
    std::cerr << "usage: vorpanel-cli " << kUsage << '\n';
    return kExitUsage;
}

int decode(const Options& options) {
    if (!options.input || options.output) {
        return usageError();
    }
    const DataFileResult result = *options.input == "-"
                                      ? decodeDataFile(readStandardInput(), options.key)
                                      : openDataFile(*options.input, options.key);
    if (!result.ok()) {
        std::cerr << cp1250ToUtf8(kBadFileMessage) << '\n' << "(" << result.detail() << ")\n";
        return kExitRefused;
    }
    std::cout.write(result.text().data(), static_cast<std::streamsize>(result.text().size()));
    std::cout.flush();
    return std::cout ? 0 : kExitRefused;
}

int encode(const Options& options) {
    if (!options.output) {
        return usageError();
    }
    std::string text;
    if (!options.input || *options.input == "-") {
        text = readStandardInput();
    } else {
        // The input is taken byte for byte, without the plain open's line-break rule.
        text = readFileBytes(*options.input);
    }
    // The text page ends at a NUL, so the file would open as the text before it: refuse it
    // rather than write a file that silently loses the rest.
    if (const auto nul = text.find('\0'); nul != std::string::npos) {
        std::cerr << "vorpanel-cli zdf: the text holds a NUL byte at offset " << nul
                  << "; a data file cannot carry it (its text would end there)\n";
        return kExitUsage;
    }
    saveDataFile(*options.output, text, options.key);
    return 0;
}

int runZdf(const std::vector<std::string>& args) {
    if (args.empty()) {
        return usageError();
    }
    const auto options = parseOptions(args);
    if (!options) {
        return usageError();
    }
    if (args.front() == "decode") {
        return decode(*options);
    }
    if (args.front() == "encode") {
        return encode(*options);
    }
    return usageError();
}

const bool registered = registerCommand({"zdf", kUsage, runZdf});

} // namespace
} // namespace vorpanel::cli
