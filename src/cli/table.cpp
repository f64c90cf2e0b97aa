// vorpanel-cli table: turns a captured FST memory download into the table the console
// builds from it and writes that table as the console's CSV or XLSX export, so that
// downloads can be archived by scripts without the window.

#include "cli/command.h"
#include "cli/language_option.h"
#include "console/logic/csv_export.h"
#include "console/logic/fst_block.h"
#include "console/logic/fst_language.h"
#include "console/logic/fst_record_of.h"
#include "console/logic/fst_table.h"
#include "console/logic/xlsx_export.h"
#include "devicelink/parser.h"
#include "devicelink/parser_feed.h"
#include "lang/langfile.h"
#include "lang/language.h"
#include "platform/cp1250.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace vorpanel::cli {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUsage =
    "table [--lang NAME] [--lang-file PATH] [--decimal-separator .|,] "
    "(--csv OUT|- | --xlsx OUT) FILE|-";

// The reader thread reads the line in chunks of this size.
constexpr std::size_t kChunk = 255;

enum class Format { Csv, Xlsx };

struct Options {
    LanguageOption language;
    char decimalSeparator = '.';
    Format format = Format::Csv;
    fs::path output;
    std::string input;
};

// The output name that means standard output.
constexpr std::string_view kStandardOutput = "-";

Options parseOptions(const std::vector<std::string>& args) {
    Options options;
    bool outputGiven = false;
    bool inputGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool takesValue = arg == "--lang" || arg == "--lang-file" ||
                                arg == "--decimal-separator" || arg == "--csv" || arg == "--xlsx";
        if (takesValue) {
            if (i + 1 == args.size()) {
                throw UsageError(arg + " needs a value");
            }
            const std::string& value = args[++i];
            if (options.language.take(arg, value)) {
                continue;
            }
            if (arg == "--decimal-separator") {
                if (value != "." && value != ",") {
                    throw UsageError("--decimal-separator must be . or , not '" + value + "'");
                }
                options.decimalSeparator = value[0];
            } else {
                if (outputGiven) {
                    throw UsageError("give one output: --csv OUT or --xlsx OUT");
                }
                if (value.empty()) {
                    throw UsageError(arg + " needs a file name");
                }
                options.format = arg == "--csv" ? Format::Csv : Format::Xlsx;
                if (options.format == Format::Xlsx && value == kStandardOutput) {
                    throw UsageError("--xlsx needs a file name: a workbook is not written to "
                                     "standard output");
                }
                options.output = value;
                outputGiven = true;
            }
        } else if (!inputGiven && (arg == "-" || arg.rfind("-", 0) != 0)) {
            options.input = arg;
            inputGiven = true;
        } else {
            throw UsageError("unexpected argument '" + arg + "'");
        }
    }
    if (!inputGiven) {
        throw UsageError("the capture FILE (or - for standard input) is missing");
    }
    if (!outputGiven) {
        throw UsageError("--csv OUT or --xlsx OUT is required");
    }
    return options;
}

struct InputFile {
    int fd = STDIN_FILENO;
    ~InputFile() {
        if (fd != STDIN_FILENO && fd >= 0) {
            ::close(fd);
        }
    }
};

struct ParserState {
    std::unique_ptr<Tparser_ParserData> state = std::make_unique<Tparser_ParserData>();
    ~ParserState() { ParserRelease(*state); }
};

// Feeds the capture to the FST parser as the reader thread does and adds each record to
// the table as the console's record handler does. Throws with the parser's Polish message
// (UTF-8) when the capture does not follow the download grammar, and when it holds no
// complete download (a header through SUCCESS and LOGOFF): a table of nothing is not
// written as if it were a download without tests.
void readDownload(const Options& options, const FstTexts& texts, FstTable& table) {
    InputFile input;
    if (options.input != "-") {
        input.fd = ::open(options.input.c_str(), O_RDONLY | O_CLOEXEC);
        if (input.fd < 0) {
            throw std::runtime_error("cannot open '" + options.input +
                                     "': " + std::strerror(errno));
        }
    }

    RegionalFormat format;
    format.decimalSeparator = options.decimalSeparator;
    format.formatDateTime = formatDateTimeFixed;

    ParserState parser;
    Tparser_ParserData& state = *parser.state;
    state.Grammar = kGrammarFst;
    if (!ParserInitialise(state)) {
        throw std::runtime_error(cp1250ToUtf8(ErrorMsg(state)));
    }
    bool failed = false;
    std::size_t downloads = 0;
    auto onEvent = [&](ParserEvent event) {
        if (event == ParserEvent::Record) {
            table.addRecord(buildFstBlock(fstRecordOf(state.Data.Fst), texts, format));
        } else if (event == ParserEvent::End) {
            ++downloads;
        } else if (event == ParserEvent::Error) {
            failed = true;
        }
    };

    const std::string shownName = options.input == "-" ? "standard input" : options.input;
    std::vector<char> chunk(kChunk);
    while (!failed) {
        const ssize_t count = ::read(input.fd, chunk.data(), chunk.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            throw std::runtime_error("cannot read '" + shownName + "': " + std::strerror(errno));
        }
        if (count == 0) {
            break;
        }
        // The reader thread drops a chunk whose first byte is zero.
        if (chunk[0] == '\0') {
            continue;
        }
        ParserFeedChunk(state, chunk.data(), static_cast<std::uint16_t>(count), onEvent);
    }
    if (failed) {
        throw std::runtime_error(cp1250ToUtf8(ErrorMsg(state)));
    }
    // Text before a header is skipped by the start definition; past the header the
    // capture was cut off and the table would silently lack its last tests.
    if (state.Current != nullptr && state.Current->Id != 0) {
        throw std::runtime_error("'" + shownName +
                                 "' ends inside a download (no SUCCESS/LOGOFF): the capture "
                                 "is incomplete");
    }
    if (downloads == 0) {
        throw std::runtime_error("'" + shownName +
                                 "' holds no complete FST download (a header through "
                                 "SUCCESS/LOGOFF)");
    }
}

void writeStandardOutput(std::string_view bytes) {
    std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::cout.flush();
    if (!std::cout) {
        throw std::runtime_error("cannot write to standard output");
    }
}

int runTable(const std::vector<std::string>& args) {
    const Options options = parseOptions(args);
    const FstTexts texts = readFstTexts(options.language);

    FstTable table;
    for (std::size_t column = 0; column < kFstColumnCount; ++column) {
        table.setHeader(column, texts.headers[column]);
    }
    readDownload(options, texts, table);

    const TableRows rows = table.toRows();
    if (options.format == Format::Csv && options.output == fs::path(kStandardOutput)) {
        writeStandardOutput(tableToCsv(rows));
    } else if (options.format == Format::Csv) {
        writeCsvFile(options.output, rows);
    } else {
        // The dates are written as formatDateTimeFixed renders them: the default formats.
        writeXlsxFile(options.output, rows, table.sheetValues());
    }
    return 0;
}

const bool registered = registerCommand({"table", kUsage, runTable});

} // namespace

} // namespace vorpanel::cli
