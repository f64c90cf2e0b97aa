// vorpanel-cli archive: the test archive on the command line. import stores the tests of
// a capture file (through the same parser feed as the console), list prints archived
// tests as JSON lines, export writes them as the window's table export does.

#include "archive/archive_capture.h"
#include "archive/archive_store.h"
#include "cli/command.h"
#include "cli/input_file.h"
#include "cli/language_option.h"
#include "console/logic/archive_rows.h"
#include "console/logic/archive_texts.h"
#include "console/logic/csv_export.h"
#include "console/logic/fst_block.h"
#include "console/logic/fst_language.h"
#include "console/logic/xlsx_export.h"
#include "devicelink/parser_json.h"
#include "platform/cp1250.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace vorpanel::cli {

namespace {

using namespace vorpanel::archive;

// The text that registerCommand receives for this command.
constexpr std::string_view kUsage =
    "archive import [--db DB] --grammar fst|iv FILE|-\n"
    "  archive list [--db DB] [FILTERS]\n"
    "  archive export [--db DB] [FILTERS] (--csv OUT|- | --xlsx OUT)\n"
    "                 [--lang NAME] [--lang-file PATH] [--decimal-separator .|,]\n"
    "  (FILTERS: [--serial N] [--from DATE] [--to DATE] [--grammar fst|iv]\n"
    "   [--result positive|negative] [--at-least RESULT] [--test-type TYPE] [--text TEXT];\n"
    "   DB: an SQLite file or a postgresql:// URL; default: the user's archive)";

// The reader thread reads the line in chunks of this size.
constexpr std::size_t kChunk = 255;
// Chunks stored per transaction while importing.
constexpr std::size_t kChunksPerBatch = 512;

// parseOptions fills query as filters are read. grammar is kept apart because import needs it
// outside any query, and it is copied into query.grammar at the end. inputGiven separates "no FILE
// given" from a FILE argument that is an empty string.
struct Options {
    std::string db;
    std::optional<Grammar> grammar;
    ArchiveQuery query;
    std::string input;
    bool inputGiven = false;
    std::string csv, xlsx;
    LanguageOption language;
    char decimalSeparator = '.';
};

Grammar grammarOf(const std::string& value) {
    const auto grammar = grammarFromName(value);
    if (!grammar) {
        throw UsageError("--grammar must be fst or iv, not '" + value + "'");
    }
    return *grammar;
}

// The whole of value as a number of type T; what the option needs, told otherwise.
template <typename T> T numberOf(const std::string& value, const char* needs) {
    // The whole string must be consumed. "12x" stops at x, "" and "+5" are refused, and a value
    // out of range (such as 3000000000 for int32_t) gives result_out_of_range; all of these are
    // refused.
    T number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size() || value.empty()) {
        throw UsageError(std::string(needs) + ", not '" + value + "'");
    }
    return number;
}

int32_t serialOf(const std::string& value) {
    return numberOf<int32_t>(value, "--serial needs a number");
}

// ISO dates only: the same text the archive compares with.
std::string dateOf(const std::string& option, const std::string& value) {
    // The three accepted lengths, 10, 16 and 19, end this shape after the day, the minutes and the
    // seconds. Only the shape is checked: a space at position 10 becomes T, so "YYYY-MM-DD HH:MM"
    // is accepted as "YYYY-MM-DDTHH:MM".
    static const std::string kShape = "dddd-dd-ddTdd:dd:dd";
    std::string iso = value;
    if (iso.size() > 10 && iso[10] == ' ') {
        iso[10] = 'T';
    }
    bool fits = iso.size() == 10 || iso.size() == 16 || iso.size() == 19;
    for (std::size_t i = 0; fits && i < iso.size(); ++i) {
        fits = kShape[i] == 'd' ? (iso[i] >= '0' && iso[i] <= '9') : iso[i] == kShape[i];
    }
    if (!fits) {
        throw UsageError(option + " needs a date YYYY-MM-DD (optionally THH:MM[:SS]), not '" +
                         value + "'");
    }
    return iso;
}

double resultOf(const std::string& value) {
    return numberOf<double>(value, "--at-least needs a number such as 0.25");
}

ArchiveResult resultSignOf(const std::string& value) {
    if (value == "positive") {
        return ArchiveResult::Positive;
    }
    if (value == "negative") {
        return ArchiveResult::Negative;
    }
    throw UsageError("--result must be positive or negative, not '" + value + "'");
}

enum class Sub { Import, List, Export };

Options parseOptions(Sub sub, const std::vector<std::string>& args) {
    Options o;
    // args[0] is the subcommand. Every option takes the next argument as its value.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool filter = arg == "--serial" || arg == "--from" || arg == "--to" ||
                            arg == "--grammar" || arg == "--result" || arg == "--at-least" ||
                            arg == "--test-type" || arg == "--text";
        const bool output = arg == "--csv" || arg == "--xlsx" || arg == "--lang" ||
                            arg == "--lang-file" || arg == "--decimal-separator";
        if (arg == "--db" || filter || output) {
            if (i + 1 == args.size()) {
                throw UsageError(arg + " needs a value");
            }
            const std::string& value = args[++i];
            if (arg == "--db") {
                if (value.empty()) {
                    throw UsageError("--db needs a path or a postgresql:// URL");
                }
                o.db = value;
            } else if (arg == "--grammar") {
                o.grammar = grammarOf(value);
            } else if (sub == Sub::Import && filter) {
                throw UsageError("import takes no " + arg);
            } else if (arg == "--serial") {
                o.query.serial = serialOf(value);
            } else if (arg == "--from") {
                o.query.from = dateOf(arg, value);
            } else if (arg == "--to") {
                o.query.to = dateOf(arg, value);
            } else if (arg == "--result") {
                o.query.resultSign = resultSignOf(value);
            } else if (arg == "--at-least") {
                o.query.resultFrom = resultOf(value);
            } else if (arg == "--test-type") {
                o.query.testType = value;
            } else if (arg == "--text") {
                // As the page's search box: blanks around it do not count.
                const auto first = value.find_first_not_of(" \t");
                // For example, "  abc  " becomes "abc", and a value of only blanks becomes an
                // empty string.
                o.query.text = first == std::string::npos
                                   ? std::string()
                                   : value.substr(first, value.find_last_not_of(" \t") - first + 1);
            } else if (sub != Sub::Export) {
                throw UsageError(std::string(sub == Sub::List ? "list" : "import") + " takes no " +
                                 arg);
            } else if (o.language.take(arg, value)) {
                continue;
            } else if (arg == "--decimal-separator") {
                if (value != "." && value != ",") {
                    throw UsageError("--decimal-separator must be . or , not '" + value + "'");
                }
                o.decimalSeparator = value[0];
            } else {
                // Only one output is allowed in total, so a second --csv is refused as well as
                // --csv with --xlsx.
                if (!o.csv.empty() || !o.xlsx.empty()) {
                    throw UsageError("give one output: --csv OUT or --xlsx OUT");
                }
                if (value.empty()) {
                    throw UsageError(arg + " needs a file name");
                }
                if (arg == "--xlsx" && value == "-") {
                    throw UsageError("--xlsx needs a file name: a workbook is not written to "
                                     "standard output");
                }
                (arg == "--csv" ? o.csv : o.xlsx) = value;
            }
        } else if (sub == Sub::Import && !o.inputGiven && (arg == "-" || arg.rfind("-", 0) != 0)) {
            o.input = arg;
            o.inputGiven = true;
        } else {
            throw UsageError("unexpected argument '" + arg + "'");
        }
    }
    o.query.grammar = o.grammar;
    if (sub == Sub::Import) {
        if (!o.grammar) {
            throw UsageError("import needs --grammar fst|iv");
        }
        if (!o.inputGiven) {
            throw UsageError("the capture FILE (or - for standard input) is missing");
        }
    }
    if (sub == Sub::Export && o.csv.empty() && o.xlsx.empty()) {
        throw UsageError("export needs --csv OUT or --xlsx OUT");
    }
    return o;
}

std::unique_ptr<ArchiveStore> openStore(const Options& o) {
    return openArchiveStore(o.db.empty() ? defaultArchiveLocation() : o.db);
}

// Reads the raw bytes in 255-byte chunks and feeds each to capture.chunk, as the reader thread
// would, collecting the resulting tests in pending. Every 512 chunks (at most 130560 bytes) are
// stored by one store call. A read or parse error stops the reading, but what was collected is
// still stored and the counts are printed before the exit code kExitRefused.
int runImport(const Options& o) {
    const InputFile file(o.input);
    const int input = file.fd();

    auto store = openStore(o);
    ArchiveCapture capture;
    ArchiveBatch pending =
        capture.begin({"import", o.input == "-" ? "stdin" : o.input, ""},
                      *o.grammar == Grammar::Fst ? CaptureParse::Fst : CaptureParse::Iv);
    StoreCounts total;
    std::size_t chunks = 0;
    // Adds this batch's counts to the totals, then empties the batch and restarts the chunk count.
    auto flush = [&] {
        const StoreCounts counts = store->store(pending);
        total.added += counts.added;
        total.already += counts.already;
        pending = {};
        chunks = 0;
    };
    std::vector<char> buffer(kChunk);
    std::string error;
    for (;;) {
        const ssize_t count = ::read(input, buffer.data(), buffer.size());
        // A read interrupted by a signal is simply retried.
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            error = "cannot read '" + o.input + "': " + std::strerror(errno);
            break;
        }
        if (count == 0) {
            break;
        }
        // The reader thread drops a chunk whose first byte is zero.
        if (buffer[0] == '\0') {
            // A dropped chunk is not counted towards the batch.
            continue;
        }
        pending.append(
            capture.chunk(std::string_view(buffer.data(), static_cast<std::size_t>(count))));
        if (!capture.parseError().empty()) {
            error = capture.parseError();
            break;
        }
        if (++chunks == kChunksPerBatch) {
            flush();
        }
    }
    // Runs even after an error, so whatever the capture still holds is stored too.
    pending.append(capture.end());
    flush();
    std::cout << total.added << " new, " << total.already << " already archived\n";
    if (!error.empty()) {
        std::cerr << "vorpanel-cli archive import: " << error << '\n';
        return kExitRefused;
    }
    return 0;
}

// The test as the record `vorpanel-cli records` prints, with the archive's own fields.
std::string testJson(const ArchiveTest& t) {
    const TData data = recordOf(t);
    std::string json = RecordJson(data, t.grammar == Grammar::Fst ? kGrammarFst : kGrammarIv);
    // The record's fields without the event name, then the archive's.
    static const std::string kEvent = "\"event\":\"record\",";
    if (json.compare(1, kEvent.size(), kEvent) == 0) {
        json.erase(1, kEvent.size());
    }
    json.pop_back();
    json += ",\"serial\":" + std::to_string(t.serial) + ",\"download\":";
    AppendJsonString(json, t.download);
    json += ",\"archived_at\":";
    AppendJsonString(json, t.archivedAt);
    json += '}';
    return json;
}

int runList(const Options& o) {
    auto store = openStore(o);
    for (const ArchiveTest& t : store->list(o.query, {})) {
        std::cout << testJson(t) << '\n';
    }
    std::cout.flush();
    // Flushing and then checking the stream turns a failed write into a thrown error instead of
    // exit code 0.
    if (!std::cout) {
        throw std::runtime_error("cannot write to standard output");
    }
    return 0;
}

int runExport(const Options& o) {
    // The language texts are read before the store is opened.
    const LanguageTexts language = readLanguageTextsOf(o.language);
    const FstTexts texts = fstLanguageTexts(language);
    auto store = openStore(o);
    RegionalFormat format;
    format.decimalSeparator = o.decimalSeparator;
    format.formatDateTime = formatDateTimeFixed;
    // The rows and cells of the window's archive page, so its export and this one agree.
    const std::vector<ArchiveTest> tests = store->list(o.query, {});
    // The same row builder as the window's archive page, with the page's column texts and a fixed
    // date format.
    const TableRows rows =
        archiveTableRows(tests, texts, archivePageTexts(language).columns, format);
    // "-" sends the CSV to standard output, checked for write failure as in runList. The workbook
    // also gets archiveSheetValues of the tests next to the table rows.
    if (o.csv == "-") {
        const std::string csv = tableToCsv(rows);
        std::cout.write(csv.data(), static_cast<std::streamsize>(csv.size()));
        std::cout.flush();
        if (!std::cout) {
            throw std::runtime_error("cannot write to standard output");
        }
    } else if (!o.csv.empty()) {
        writeCsvFile(o.csv, rows);
    } else {
        writeXlsxFile(o.xlsx, rows, archiveSheetValues(tests));
    }
    return 0;
}

int runArchive(const std::vector<std::string>& args) {
    if (args.empty()) {
        throw UsageError("import, list or export?");
    }
    // args[0] chooses the subcommand, and parseOptions skips it.
    const std::string& what = args[0];
    Sub sub;
    if (what == "import") {
        sub = Sub::Import;
    } else if (what == "list") {
        sub = Sub::List;
    } else if (what == "export") {
        sub = Sub::Export;
    } else {
        throw UsageError("unknown archive command '" + what + "'");
    }
    const Options options = parseOptions(sub, args);
    switch (sub) {
    case Sub::Import:
        return runImport(options);
    case Sub::List:
        return runList(options);
    case Sub::Export:
        break;
    }
    return runExport(options);
}

// Initialising this namespace-scope value at startup is what calls registerCommand.
const bool registered = registerCommand({"archive", kUsage, runArchive});

} // namespace

} // namespace vorpanel::cli
