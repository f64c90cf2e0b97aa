#pragma once
// A vorpanel-cli subcommand registers itself from its own file:
//
//   static const bool registered = vorpanel::cli::registerCommand(
//       {"records", "records --grammar fst|iv [--chunk N] [FILE|-]", runRecords});

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vorpanel::cli {

// Exit statuses: 0 done, 1 the input was refused or could not be read or written, 2 the
// command line was wrong.
inline constexpr int kExitRefused = 1;
inline constexpr int kExitUsage = 2;

// A wrong command line. Thrown by a subcommand, it is reported with the subcommand's usage
// and exit status kExitUsage.
struct UsageError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

struct Command {
    std::string_view name;
    std::string_view usage;
    // Arguments after the subcommand's name; returns the process exit status.
    int (*run)(const std::vector<std::string>& args);
};

bool registerCommand(const Command& command);
const std::vector<Command>& commands();

} // namespace vorpanel::cli
