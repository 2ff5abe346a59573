#include "CliOptions.h"

#include "QuorrelVersion.h"

#include <charconv>

namespace quorrel::cli {

namespace {

int ColumnNumber(const std::string& option, const std::string& text) {
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0)
        throw UsageError(option + " needs a column number (0, 1, 2, ...), not \"" + text + "\"");
    return value;
}

} // namespace

CliOptions ParseCliOptions(const std::vector<std::string>& arguments) {
    CliOptions options;
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string argument = arguments[i];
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
        // Options with a value: "--name-col 3" or "--name-col=3".
        std::string value;
        bool hasValue = false;
        if (const auto equals = argument.find('='); equals != std::string::npos) {
            value = argument.substr(equals + 1);
            argument.resize(equals);
            hasValue = true;
        }
        if (argument != "--name-col" && argument != "--address-col" && argument != "--number-col" &&
            argument != "--cookie")
            throw UsageError("unknown option " + argument);
        if (!hasValue) {
            if (i + 1 >= arguments.size())
                throw UsageError(argument + " needs a value");
            value = arguments[++i];
        }
        if (argument == "--name-col")
            options.nameCol = ColumnNumber(argument, value);
        else if (argument == "--address-col")
            options.addressCol = ColumnNumber(argument, value);
        else if (argument == "--number-col")
            options.numberCol = ColumnNumber(argument, value);
        else
            options.cookie = value;
    }
    if (options.help || options.version)
        return options;
    if (files.size() != 2)
        throw UsageError("give a LIST_FILE and an OUTPUT_FILE");
    options.listFile = files[0];
    options.outputFile = files[1];
    return options;
}

std::string HelpText() {
    return R"(Usage: quorrel-cli [OPTION]... LIST_FILE OUTPUT_FILE

Completes a list of companies with their corporate numbers from the Corporate Number Publication
Site, like a run started from the Quorrel window, and writes the same output file.

LIST_FILE is a CSV list (cp932, or UTF-8); every line of it is processed. Columns are counted from
0, as the window titles them (【000】 is column 0). It must be a regular file, not a pipe. It is read
as UTF-8 when its first 64 KiB are UTF-8; a later byte that is not becomes "?". A NUL byte ends the
list (a warning names its line). A row whose company name holds a character that cp932 cannot hold
is not searched, as it would be searched under another name; such rows are counted at the end.

  --name-col N      column of the company name
  --address-col N   column of the address
  --number-col N    column of the corporate number
  --no-header       the first line is a company too (by default it is a header and skipped)
  --cookie TEXT     the site's cookie text, as the window's browser would have obtained it
  -h, --help        this text
  --version         the program's version

A row with a company name and an address is searched by name within the address's prefecture and
city; a row with only a corporate number is completed from that number's change-history page.

Before the run the same checks as the window's start button are made:
  - with --number-col, one of the list's first lines (the eight the window previews) must hold a
    number greater than 0 in that column, else: 法人番号項目の関連付け設定が正しくありません。
  - without --number-col, --name-col and --address-col are both needed, else:
    企業名または住所項目の関連付けが未設定です。 各列の関連付け設定を行ってください。
  - ".csv" is appended to OUTPUT_FILE unless it ends in .csv (any letter case);
  - OUTPUT_FILE may not be LIST_FILE (letter case ignored):
    リストファイルと同じファイル名は指定できません。 別のファイル名を指定してください。
  - an existing OUTPUT_FILE is deleted first; when it cannot be (no permission, or an office program
    has it open): 選択されたファイルが他のアプリケーションで使用中の為 開くことができませんでした。
  - the reference database db/qrl_data.db must exist, else:
    DBファイルの設定が正しくありません。 管理者に確認してください。

Progress goes to stderr ("データ取得の準備中です。しばらくお待ちください。", then
"電話番号リストより 3件/10件 処理中..."), redrawn in place on a terminal, one line per row otherwise.
SIGINT (Ctrl-C) or SIGTERM stops the run after the row in progress; the rows written so far stay.
A second Ctrl-C ends the program at once.

Environment:
  QUORREL_DB_DIR     folder of qrl_data.db and the run's scratch file (default: db/ beside the
                     program when it exists, else share/quorrel/ of the installation for
                     qrl_data.db and $XDG_CACHE_HOME/quorrel/ for the scratch file)
  QUORREL_SITE_URL   the site's base URL, https://host[:port]/
  QUORREL_CA_BUNDLE  PEM file of CA certificates the site's certificate must chain to

Exit status:
  0    the run went to its end
  1    another Quorrel (window or batch tool) is running
  2    wrong arguments or a failed column check
  3    the list file cannot be read or used, or the reference database is missing or broken
  4    the output file cannot be replaced or written, or the scratch file db/tmp.dat cannot be
       written
  5    the site could not be reached (サイトへのアクセスができませんでした。)
  6    the run failed for another reason, or the single-instance lock file cannot be used (the
       message says why)
  130  stopped by SIGINT or SIGTERM
)";
}

std::string VersionText() {
    return "quorrel-cli (Quorrel) " QUORREL_VERSION "\n";
}

} // namespace quorrel::cli
