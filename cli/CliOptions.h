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
    // --import FILE [FILE...]: bulk files for the local index (then there is no list and no output)
    bool import = false;
    std::vector<std::string> bulkFiles;
    bool replace = false; // --replace: full files may cover fewer prefectures than the index

    bool indexInfo = false; // --index-info
    bool offline = false;   // --offline: look rows up in the local index instead of the site
    std::string reportFile; // --report FILE; empty when not given
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws UsageError for anything it does not understand.
CliOptions ParseCliOptions(const std::vector<std::string>& arguments);

} // namespace quorrel::cli
