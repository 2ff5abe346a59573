/*
 * Turns command-line arguments into CliOptions, reading them left to right as flags, options with
 * a value, or file names. It then checks that the chosen mode fits: import, index information, or
 * a run with a list and an output file. Any wrong input throws UsageError carrying the text for
 * the user.
 */
#include "cli/CliOptions.h"

#include "cli/CliTexts.h"

#include <charconv>

namespace quorrel::cli {

namespace {

// Accepts only a non-negative decimal number that fills the whole text: "3" gives 3, while "",
// "+3", "-1", "3x" or a number beyond int's range throw UsageError naming the option.
int ColumnNumber(const std::string& option, const std::string& text) {
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0)
        throw UsageError(NeedsColumnNumberText(option, text));
    return value;
}

} // namespace

CliOptions ParseCliOptions(const std::vector<std::string>& arguments) {
    CliOptions options;
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string argument = arguments[i];
        // An empty argument or a lone "-" is shorter than two bytes, so it is taken as a file
        // name, as is anything not starting with '-'.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            files.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "-h" || argument == "--help") {
            options.help = true;
            continue;
        }
        if (argument == "--version") {
            options.version = true;
            continue;
        }
        if (argument == "--no-header") {
            options.header = false;
            continue;
        }
        if (argument == "--import") {
            options.import = true;
            continue;
        }
        if (argument == "--replace") {
            options.replace = true;
            continue;
        }
        if (argument == "--index-info") {
            options.indexInfo = true;
            continue;
        }
        if (argument == "--offline") {
            options.offline = true;
            continue;
        }
        // Options with a value: "--name-col 3" or "--name-col=3".
        std::string value;
        bool hasValue = false;
        // The value is what follows the first '=', so "--cookie=a=b" gives "a=b"; an unknown name
        // is still rejected below, with its '=' part cut off.
        if (const auto equals = argument.find('='); equals != std::string::npos) {
            value = argument.substr(equals + 1);
            argument.resize(equals);
            hasValue = true;
        }
        if (argument != "--name-col" && argument != "--address-col" && argument != "--number-col" &&
            argument != "--cookie" && argument != "--report")
            throw UsageError(UnknownOptionText(argument));
        if (!hasValue) {
            if (i + 1 >= arguments.size())
                throw UsageError(NeedsValueText(argument));
            // Without '=', the next argument is taken as the value whatever it looks like, even
            // one starting with '-'.
            value = arguments[++i];
        }
        // A repeated option keeps the last value given.
        if (argument == "--name-col")
            options.nameCol = ColumnNumber(argument, value);
        else if (argument == "--address-col")
            options.addressCol = ColumnNumber(argument, value);
        else if (argument == "--number-col")
            options.numberCol = ColumnNumber(argument, value);
        else if (argument == "--report")
            options.reportFile = value;
        else
            options.cookie = value;
    }
    // Help and version return here, so they win over the later checks of mode and file count; an
    // unknown option has already thrown in the loop.
    if (options.help || options.version)
        return options;
    if (options.import && options.indexInfo)
        throw UsageError(kImportOrInfoMessage);
    if (options.replace && !options.import)
        throw UsageError(kReplaceWithImportMessage);
    if (options.indexInfo) {
        if (!files.empty())
            throw UsageError(kInfoTakesNoFileMessage);
        return options;
    }
    if (options.import) {
        if (files.empty())
            throw UsageError(kImportNeedsFilesMessage);
        options.bulkFiles = files;
        return options;
    }
    // A run needs exactly two files, the list first and the output second.
    if (files.size() != 2)
        throw UsageError(kListAndOutputMessage);
    options.listFile = files[0];
    options.outputFile = files[1];
    return options;
}

} // namespace quorrel::cli
