#pragma once

// The command line of quorrel-cli.

#include <stdexcept>
#include <string>
#include <vector>

namespace quorrel::cli {

struct CliOptions {
    int nameCol = -1; // 0-based list columns, -1 when not given
    int addressCol = -1;
    int numberCol = -1;
    bool header = true;
    std::string cookie; // UTF-8 as given
    std::string listFile;
    std::string outputFile;
    bool help = false;
    bool version = false;
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws UsageError for anything it does not understand.
CliOptions ParseCliOptions(const std::vector<std::string>& arguments);

std::string HelpText();
std::string VersionText();

} // namespace quorrel::cli
