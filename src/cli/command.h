#pragma once
// A vorpanel-cli subcommand registers itself from its own file:
//
//   static const bool registered = vorpanel::cli::registerCommand(
//       {"records", "records --grammar fst|iv [--chunk N] [FILE|-]", runRecords});

#include <string>
#include <string_view>
#include <vector>

namespace vorpanel::cli {

struct Command {
    std::string_view name;
    std::string_view usage;
    // Arguments after the subcommand's name; returns the process exit status.
    int (*run)(const std::vector<std::string>& args);
};

bool registerCommand(const Command& command);
const std::vector<Command>& commands();

} // namespace vorpanel::cli
