/*
 * Dispatches vorpanel-cli to subcommands that register themselves from their own files. The
 * registry is a function-local static, so registrations from other files' static initializers work
 * in any initialization order. main picks a command by argv[1] and passes it the rest of the
 * arguments. A UsageError is reported with that command's usage and status 2; any other exception
 * is reported with status 1.
 */
#include "cli/command.h"

#include <algorithm>
#include <exception>
#include <iostream>

namespace vorpanel::cli {

namespace {
// Built on its first call, so a registerCommand run during another file's static initialization
// never sees an unconstructed vector.
std::vector<Command>& registry() {
    static std::vector<Command> all;
    return all;
}
} // namespace

bool registerCommand(const Command& command) {
    registry().push_back(command);
    return true;
}

const std::vector<Command>& commands() {
    auto& all = registry();
    // The registry is sorted in place on every call, so the usage list is alphabetical. With
    // duplicate names, whichever sorts first is the one main runs.
    std::sort(all.begin(), all.end(),
              [](const Command& a, const Command& b) { return a.name < b.name; });
    return all;
}

} // namespace vorpanel::cli

namespace {
int usage(std::ostream& out) {
    out << "usage: vorpanel-cli COMMAND [ARGS]\n\ncommands:\n";
    for (const auto& command : vorpanel::cli::commands()) {
        out << "  " << command.usage << '\n';
    }
    return vorpanel::cli::kExitUsage;
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return usage(std::cerr);
    }
    const std::string name = argv[1];
    // Asking for help prints the list to standard output with status 0. A missing or unknown
    // command prints it to standard error with status 2.
    if (name == "--help" || name == "-h" || name == "help") {
        usage(std::cout);
        return 0;
    }
    for (const auto& command : vorpanel::cli::commands()) {
        if (command.name == name) {
            try {
                return command.run(std::vector<std::string>(argv + 2, argv + argc));
            } catch (const vorpanel::cli::UsageError& e) {
                std::cerr << "vorpanel-cli " << name << ": " << e.what() << "\nusage: vorpanel-cli "
                          << command.usage << '\n';
                return vorpanel::cli::kExitUsage;
            } catch (const std::exception& e) {
                std::cerr << "vorpanel-cli " << name << ": " << e.what() << '\n';
                return vorpanel::cli::kExitRefused;
            }
        }
    }
    std::cerr << "vorpanel-cli: unknown command '" << name << "'\n";
    return usage(std::cerr);
}
