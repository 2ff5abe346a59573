// quorrel-cli as a user runs it: the built binary, a list file, the stand-in of the site.

#include "base/Cp932Text.h"
#include "tests/support/CliProcess.h"
#include "tests/support/StandInSite.h"
#include "tests/support/SuiteSetUp.h"
#include "tests/support/TemporaryFolder.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// RunProgram passes this environment unchanged to the programs it starts, not the env_ that the
// batch tool gets.
extern char** environ;

namespace quorrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ClosedPort;
using test::ReadBytes;

class CliRun : public testing::Test {
protected:
    // The shared site is started once for the suite; each SetUp calls Check under
    // ASSERT_NO_FATAL_FAILURE, so a fatal failure it reports stops the test before it runs.
    static void SetUpTestSuite() {
        setUp_.Run([] { test::StandInSite::Shared(); });
    }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(setUp_.Check());
        fs::create_directories(folder_ / "db");
        // Tests that remove or change the database work on this copy, so the reference file stays
        // the same for the tests after them.
        fs::copy_file(QUORREL_TEST_REFDB, folder_ / "db" / "qrl_data.db");
        env_ = {
            {"QUORREL_DB_DIR", (folder_ / "db").string()}, // the data folder and its lock of this test only
            {"QUORREL_SITE_URL", Site().BaseUrl()},
            {"QUORREL_CA_BUNDLE", Site().CaBundle().string()}};
        // The site is shared by the whole suite, so it is reset before each test, and the test's
        // checks of Requests and Violations then cover its own runs.
        Site().Reset();
    }

    static test::StandInSite& Site() { return test::StandInSite::Shared(); }

    // The list file, written in cp932.
    fs::path List(const std::string& utf8) {
        // The name is always list.csv, so a second call replaces the first list.
        const auto file = folder_ / "list.csv";
        // The unnamed stream is flushed and closed at the end of this statement, before the path
        // is returned to the test.
        std::ofstream(file, std::ios::binary) << cp932::FromUtf8(utf8);
        return file;
    }

    // Starts the batch tool with arguments, behind launcher (a program and its arguments) when given.
    pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& launcher = {}) {
        // env_ is read here and not in SetUp, so a test that changes QUORREL_SITE_URL or
        // QUORREL_CA_BUNDLE affects only the launches that follow.
        test::CliLaunch launch = test::LaunchIn(folder_.Path(), QUORREL_CLI, arguments, env_);
        launch.launcher = launcher;
        const pid_t pid = test::StartProcess(launch);
        // EXPECT and not ASSERT, since an ASSERT macro cannot be used in a function that returns a
        // value.
        EXPECT_GT(pid, 0) << "cannot start " << QUORREL_CLI;
        return pid;
    }

    static int Wait(pid_t pid) { return test::WaitForProcess(pid); }

    int Run(const std::vector<std::string>& arguments) { return Wait(Spawn(arguments)); }

    // Runs another program for the setup of a test; its output goes to setup.txt.
    int RunProgram(const std::vector<std::string>& args) const {
        // argv points into the strings of args, which outlive posix_spawnp; the cast is needed
        // because posix_spawnp takes non-const pointers, and the trailing nullptr ends the array
        // as exec requires.
        std::vector<char*> argv;
        for (const auto& text : args)
            argv.push_back(const_cast<char*>(text.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // stdout and stderr both go to the same setup.txt in append mode, so the output of every
        // setup program in a test collects there.
        for (const int fd : {STDOUT_FILENO, STDERR_FILENO})
            posix_spawn_file_actions_addopen(
                &actions, fd, (folder_ / "setup.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        pid_t pid = -1;
        // posix_spawnp searches PATH for argv[0] and returns an error number instead of setting
        // errno; -1 tells a program that could not start apart from the exit status that Wait
        // returns.
        const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return error == 0 ? Wait(pid) : -1;
    }

    // Stderr returns raw bytes, while Output converts the cp932 file to UTF-8, so expected texts
    // of both can be written as UTF-8 literals.
    std::string Stderr() const { return ReadBytes(folder_ / "stderr.txt"); }
    std::string Output(const std::string& name = "out.csv") const {
        return cp932::ToUtf8(ReadBytes(folder_ / name));
    }
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    std::string Url(const std::string& number) const {
        return Site().BaseUrl() + "henkorireki-johoto.html?selHouzinNo=" + number;
    }

    static test::SuiteSetUp setUp_;
    const test::TemporaryFolder folder_;
    std::map<std::string, std::string> env_;
};
test::SuiteSetUp CliRun::setUp_;

// Every output starts with this header, whatever the list's columns: four quoted cells, ended by
// CR LF.
const std::string kHeader = "\"法人番号\",\"会社名\",\"住所\",\"取得元URL\"\r\n";

TEST_F(CliRun, SearchesDetailsAndWritesEveryRow) {
    const auto list = List("会社名,住所,法人番号\r\n"
                           "(株)さくら物産,大阪府大阪市北区梅田,\r\n" // searched: the 大阪府 one of two
                           "存在しない株式会社,東京都千代田区,1111111111111\r\n" // searched, not found
                           "\r\n"                                                // blank: no line
                           ",,８１０００００００１３４４\r\n"                    // detail, full-width digits
                           "名前だけ,,9999999999999\r\n"); // detail of an unknown number
    // A file already at out.csv must be replaced. The tool is given "out", yet Output reads
    // out.csv, so the tool adds the .csv ending.
    std::ofstream(folder_ / "out.csv") << "an earlier output that is replaced";
    EXPECT_EQ(Run({"--name-col",
                   "0",
                   "--address-col=1",
                   "--number-col",
                   "2",
                   "--report",
                   Path("report.csv"),
                   list.string(),
                   Path("out")}),
              0)
        << Stderr();
    // The list's (株) comes back as （株）, the full-width number as half-width digits, a row that was
    // not found keeps its list number with no URL, and an unknown number keeps the list's name yet
    // still gets its detail URL.
    EXPECT_EQ(Output(),
              kHeader + "\"5100000003046\",\"（株）さくら物産\",\"大阪府大阪市北区梅田\",\"" +
                  Url("5100000003046") +
                  "\"\r\n"
                  "\"1111111111111\",\"存在しない株式会社\",\"東京都千代田区\",\"\"\r\n"
                  "\"8100000001344\",\"合資会社かえで屋\",\"大阪府大阪市北区 梅田１丁目５番１０号\",\"" +
                  Url("8100000001344") +
                  "\"\r\n"
                  "\"9999999999999\",\"名前だけ\",\"\",\"" +
                  Url("9999999999999") + "\"\r\n");
    // Online, how many results had the name is not known.
    EXPECT_EQ(Output("report.csv"),
              "\"行\",\"状態\",\"法人番号\",\"候補数\",\"備考\"\r\n"
              "\"2\",\"一致\",\"5100000003046\",\"\",\"\"\r\n"
              "\"3\",\"該当なし\",\"1111111111111\",\"\",\"\"\r\n"
              "\"5\",\"番号一致\",\"8100000001344\",\"\",\"\"\r\n"
              "\"6\",\"番号なし\",\"9999999999999\",\"\",\"\"\r\n");
    EXPECT_NE(Stderr().find("データ取得の準備中です。しばらくお待ちください。\n"), std::string::npos);
    // Five counts every data line, the blank one included, while the summary on the next line sums
    // to four because the blank line gets no status.
    EXPECT_NE(Stderr().find("電話番号リストより 5件/5件 処理中...\n"), std::string::npos);
    EXPECT_NE(Stderr().find("一致 1件 / 該当なし 1件 / 番号一致 1件 / 番号なし 1件\n"), std::string::npos);
    EXPECT_EQ(Stderr().find("出典："), std::string::npos) << "online, the data comes from the site itself";
    EXPECT_EQ(Site().Violations(), std::vector<std::string>{});
}

TEST_F(CliRun, ARegisteredNameWithASpaceIsFound) {
    // The register and the site's result list write the name with an ideographic space; the list
    // writes it as registered, with a half-width space, or without one.
    const auto list = List("会社名,住所\n"
                           "株式会社Ｎｅｘｔ　Ｉｎｎｏｖａｔｉｏｎ,東京都千代田区大手町３丁目２番１号\n"
                           "株式会社Ｎｅｘｔ Ｉｎｎｏｖａｔｉｏｎ,東京都千代田区\n"
                           "株式会社ＮｅｘｔＩｎｎｏｖａｔｉｏｎ,東京都千代田区大手町\n");
    // The list has LF line ends; the output below has CR LF all the same.
    EXPECT_EQ(Run({"--name-col", "0", "--address-col", "1", list.string(), Path("out.csv")}), 0) << Stderr();
    // All three spellings, with an ideographic space, a half-width space or none, find number
    // 1100000003231, and each output row keeps the name and address as the list wrote them.
    const std::string found = "\"1100000003231\",\"";
    const std::string url = "\",\"" + Url("1100000003231") + "\"\r\n";
    EXPECT_EQ(Output(),
              kHeader + found +
                  "株式会社Ｎｅｘｔ　Ｉｎｎｏｖａｔｉｏｎ\",\"東京都千代田区大手町３丁目２番１号" + url +
                  found + "株式会社Ｎｅｘｔ Ｉｎｎｏｖａｔｉｏｎ\",\"東京都千代田区" + url + found +
                  "株式会社ＮｅｘｔＩｎｎｏｖａｔｉｏｎ\",\"東京都千代田区大手町" + url);
    EXPECT_EQ(Site().Violations(), std::vector<std::string>{});
}

TEST_F(CliRun, ReportSaysWhenTheSiteGaveNoAnswer) {
    // Nothing listens on this port, so every request fails to connect.
    env_["QUORREL_SITE_URL"] = "https://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
    const auto list = List("n,a,c\n名前だけ,,\nあ,東京都港区,\n,,2100000001011\n");
    // Exit code 5 marks a run in which the site gave no answer.
    EXPECT_EQ(Run({"--name-col",
                   "0",
                   "--address-col",
                   "1",
                   "--number-col",
                   "2",
                   "--report",
                   Path("report.csv"),
                   list.string(),
                   Path("out.csv")}),
              5);
    // Row 2 has a name but neither an address nor a number, so it asks nothing and is 対象外; rows 3
    // and 4 asked and are noted 応答なし.
    EXPECT_EQ(Output("report.csv"),
              "\"行\",\"状態\",\"法人番号\",\"候補数\",\"備考\"\r\n"
              "\"2\",\"対象外\",\"\",\"\",\"会社名と住所、または法人番号がない\"\r\n"
              "\"3\",\"該当なし\",\"\",\"\",\"応答なし\"\r\n"
              "\"4\",\"番号なし\",\"2100000001011\",\"\",\"応答なし\"\r\n");
}

TEST_F(CliRun, UnreachableSiteEndsTheRun) {
    // Three rows in a row without an answer end the run (rows that ask nothing do not count), and so
    // does a run whose requests all went unanswered, however short.
    env_["QUORREL_SITE_URL"] = "https://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
    // searched is a name and address row that went unanswered, unsearched a name-only row that
    // asks nothing; both keep the list's text with an empty number and URL.
    const std::string searched = "\"\",\"あ\",\"東京都港区\",\"\"\r\n";
    const std::string unsearched = "\"\",\"名前だけ\",\"\",\"\"\r\n";
    const struct {
        const char* name;
        const char* columns; // --number-col, or none
        std::string list;
        std::string output;
    } cases[] = {
        {"NumberRows",
         "2",
         "n,a,c\n名前だけ,,\n,,2100000001011\n,,7100000001048\n名前だけ,,\n,,2100000001085\n,,"
         "7100000001122\n",
         unsearched + "\"2100000001011\",\"\",\"\",\"\"\r\n\"7100000001048\",\"\",\"\",\"\"\r\n" +
             unsearched + "\"2100000001085\",\"\",\"\",\"\"\r\n"},
        {"SearchedRows",
         nullptr,
         "n,a\nあ,東京都港区\nあ,東京都港区\nあ,東京都港区\nあ,東京都港区\n",
         searched + searched + searched},
        {"OneSearchedRow", nullptr, "n,a\nあ,東京都港区\n名前だけ,\n", searched + unsearched},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments{"--name-col", "0", "--address-col", "1"};
        // A null columns means the run has no number column.
        if (c.columns != nullptr)
            arguments.insert(arguments.end(), {"--number-col", c.columns});
        arguments.insert(arguments.end(), {List(c.list).string(), Path("out.csv")});
        EXPECT_EQ(Run(arguments), 5);
        EXPECT_EQ(Output(), kHeader + c.output);
        EXPECT_NE(Stderr().find("サイトへのアクセスができませんでした。"), std::string::npos) << Stderr();
    }
}

TEST_F(CliRun, OddNumberCellsGoToTheSiteAsTheyAre) {
    // Each cell reaches the site as one value, whatever it holds, and is answered as an unknown
    // number: no row takes another corporation's data, and the run goes on to the real number at the
    // end.
    const struct {
        const char* name;
        const char* cell;   // UTF-8
        const char* number; // as the row is written
        const char* query;  // what the site receives
    } cells[] = {
        {"SpacedDigits", "1234 5678 90123", "1234 5678 90123", "1234%205678%2090123"},
        {"FullWidthDigitsAndSpace", "１２３４　５６７８", "1234 5678", "1234%205678"},
        {"Words",
         "未登録 確認中",
         "未登録 確認中",
         "%E6%9C%AA%E7%99%BB%E9%8C%B2%20%E7%A2%BA%E8%AA%8D%E4%B8%AD"},
        {"HashSign", "#", "#", "%23"},
        {"QueryParameter",
         "&selHouzinNo=2100000001011",
         "&selHouzinNo=2100000001011",
         "%26selHouzinNo%3D2100000001011"},
        {"NumberWithFragment", "2100000001011#1", "2100000001011#1", "2100000001011%231"},
        {"PercentEscape", "%32", "%32", "%2532"},
    };
    std::string list;
    std::string expected = kHeader;
    for (const auto& c : cells) {
        // The cell sits in the third column; with --no-header the first line is data too.
        list += std::string(",,") + c.cell + "\n";
        expected += std::string("\"") + c.number + "\",\"\",\"\",\"\"\r\n";
    }
    // The real number after all the odd cells must still be looked up, so the odd cells neither
    // end the run nor shift its answers.
    list += ",,7100000001048\n";
    expected += "\"7100000001048\",\"株式会社さくら物産\",\"京都府京都市中京区 烏丸通２丁目２番２号\",\"" +
                Url("7100000001048") + "\"\r\n";
    EXPECT_EQ(Run({"--no-header", "--number-col", "2", List(list).string(), Path("out.csv")}), 0) << Stderr();
    EXPECT_EQ(Output(), expected);
    const std::string requests = Site().Requests();
    for (const auto& c : cells) {
        SCOPED_TRACE(c.name);
        // The quotes on both sides make the match cover the whole path, so an escaped query with
        // anything more before or after it does not match; space becomes %20, # %23, & %26, = %3D
        // and % %25.
        EXPECT_NE(requests.find(std::string("\"/henkorireki-johoto.html?selHouzinNo=") + c.query + "\""),
                  std::string::npos)
            << c.cell;
    }
    EXPECT_EQ(Site().Violations(), std::vector<std::string>{});
}

TEST_F(CliRun, AnAnsweredRowStartsTheCountOfUnansweredRowsAgain) {
    // Two rows without an answer, one answered, two more without: never three in a row.
    Site().Plan("/henkorireki-johoto.html", {"drop", "cut", "ok", "drop", "drop", "ok"});
    const auto list = List(",,2100000001011\n,,7100000001048\n,,2100000001085\n"
                           ",,7100000001122\n,,3100000001159\n,,7100000001196\n");
    EXPECT_EQ(Run({"--no-header", "--number-col", "2", list.string(), Path("out.csv")}), 0) << Stderr();
    EXPECT_EQ(Output(),
              kHeader +
                  "\"2100000001011\",\"\",\"\",\"\"\r\n\"7100000001048\",\"\",\"\",\"\"\r\n"
                  "\"2100000001085\",\"合同会社ミナト製作所\",\"神奈川県横浜市西区 "
                  "みなとみらい３丁目３番３号\",\"" +
                  Url("2100000001085") +
                  "\"\r\n"
                  "\"7100000001122\",\"\",\"\",\"\"\r\n\"3100000001159\",\"\",\"\",\"\"\r\n"
                  "\"7100000001196\",\"株式会社北斗運輸\",\"宮城県仙台市青葉区 一番町６丁目１番６号\",\"" +
                  Url("7100000001196") + "\"\r\n");
}

TEST_F(CliRun, InterruptStopsAfterTheRowInProgress) {
    std::string rows;
    // Eight identical number rows keep the run going long enough to interrupt it part way.
    for (int i = 0; i < 8; ++i)
        rows += ",,2100000001011\n";
    const auto list = List(rows);
    const pid_t cli = Spawn({"--no-header", "--number-col", "2", list.string(), Path("out.csv")});
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    const auto linesWritten = [this] {
        const std::string output = Output();
        return std::count(output.begin(), output.end(), '\n');
    };
    // Waits until the header and one row are written, checking every 20 ms; the 30 second deadline
    // keeps the test from hanging when the tool writes nothing.
    while (linesWritten() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    ::kill(cli, SIGINT);
    // 130 is the exit code for a stop by SIGINT, as the help text in HelpExplainsTheExitCodes
    // states.
    EXPECT_EQ(Wait(cli), 130) << Stderr();
    const std::string output = Output();
    const auto lines = std::count(output.begin(), output.end(), '\n');
    EXPECT_GE(lines, 2);
    // Two lines are the header and the row seen before the signal; a third can only be the row in
    // progress.
    EXPECT_LE(lines, 3) << "at most the row in progress is finished";
    // The output ends on a full line, never on part of a row, and the scratch file in the data
    // folder is gone.
    EXPECT_TRUE(output.ends_with("\r\n"));
    EXPECT_FALSE(fs::exists(folder_ / "db" / "tmp.dat"));
}

TEST_F(CliRun, ChecksBeforeARunAsTheWindowDoes) {
    // Both the list and the output names below refer to this file, so the OutputIsTheList case can
    // use it.
    List("会社名,住所,法人番号\nあおば,東京都,\nさくら,大阪府,0\n");
    const std::string list = Path("list.csv");
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    } cases[] = {
        {"NoArguments", {}, 2, "LIST_FILE"},
        {"UnknownOption", {"--bogus", list, Path("o")}, 2, "--bogus"},
        {"ColumnNotANumber", {"--name-col", "x", list, Path("o")}, 2, "column number"},
        {"NumberColumnEmpty",
         {"--number-col", "2", list, Path("o")},
         2,
         "法人番号項目の関連付け設定が正しくありません。"},
        {"AddressRoleMissing",
         {"--name-col", "0", list, Path("o")},
         2,
         "企業名または住所項目の関連付けが未設定です。\n各列の関連付け設定を行ってください。"},
        {"ColumnOutsideTheList",
         {"--name-col", "0", "--address-col", "3", list, Path("o")},
         2,
         "no column 3"},
        {"OutputIsTheList",
         {"--name-col", "0", "--address-col", "1", list, Path("LIST")},
         2,
         "リストファイルと同じファイル名は指定できません。"},
        {"ListMissing",
         {"--name-col", "0", "--address-col", "1", Path("none.csv"), Path("o")},
         3,
         "none.csv"},
    };
    // Exit code 2 marks wrong arguments and 3 a list or data file that cannot be used; each case
    // checks its code and a text of its message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(c.arguments), c.exitCode) << testing::PrintToString(c.arguments);
        EXPECT_NE(Stderr().find(c.message), std::string::npos) << Stderr();
    }
    // The tool adds .csv to "o", so no failed check may have left o.csv behind.
    EXPECT_FALSE(fs::exists(folder_ / "o.csv"));

    std::ofstream(folder_ / "out.csv") << "open elsewhere";
    // A .~lock file beside out.csv marks it as open in an office program, so the run must end with
    // 4 and leave out.csv as it was.
    std::ofstream(folder_ / ".~lock.out.csv#") << "lock";
    EXPECT_EQ(Run({"--name-col", "0", "--address-col", "1", list, Path("out.csv")}), 4);
    EXPECT_NE(
        Stderr().find("選択されたファイルが他のアプリケーションで使用中の為\n開くことができませんでした。"),
        std::string::npos);
    EXPECT_EQ(ReadBytes(folder_ / "out.csv"), "open elsewhere");

    // Without its reference database the tool refuses to run, with exit code 3.
    fs::remove(folder_ / "db" / "qrl_data.db");
    EXPECT_EQ(Run({"--name-col", "0", "--address-col", "1", list, Path("o")}), 3);
    EXPECT_NE(Stderr().find("DBファイルの設定が正しくありません。\n管理者に確認してください。"),
              std::string::npos);
}

TEST_F(CliRun, ANameThatLosesACharacterIsNotSearched) {
    // A UTF-8 list: 𠮷 has no cp932 form. Without it the first name would be another company's;
    // the address of the second loses it too, and is searched all the same. Both are written with a
    // "?" where it stood, and the report says so, as for the registered name of the third.
    const auto list = folder_ / "list.csv";
    // The list is written as raw UTF-8 bytes, not through List, so 𠮷 reaches the tool as it is.
    std::ofstream(list, std::ios::binary) << "会社名,住所,番号\n,,6100000003268\n"
                                             "株式会社あお𠮷ば商事,東京都千代田区丸の内,\n"
                                             "株式会社あおば商事,東京都𠮷田町,\n";
    EXPECT_EQ(Run({"--name-col",
                   "0",
                   "--address-col",
                   "1",
                   "--number-col",
                   "2",
                   "--report",
                   Path("report.csv"),
                   list.string(),
                   Path("out.csv")}),
              0)
        << Stderr();
    EXPECT_EQ(Output(),
              kHeader + "\"6100000003268\",\"株式会社?川製作所\",\"大阪府大阪市北区 天満２丁目１番１号\",\"" +
                  Url("6100000003268") +
                  "\"\r\n"
                  "\"\",\"株式会社あお?ば商事\",\"東京都千代田区丸の内\",\"\"\r\n"
                  "\"2100000001011\",\"株式会社あおば商事\",\"東京都?田町\",\"" +
                  Url("2100000001011") + "\"\r\n");
    EXPECT_EQ(Output("report.csv"),
              "\"行\",\"状態\",\"法人番号\",\"候補数\",\"備考\"\r\n"
              "\"2\",\"番号一致\",\"6100000003268\",\"\",\"cp932にない文字は?で出力\"\r\n"
              "\"3\",\"対象外\",\"\",\"\",\"会社名にcp932で表せない文字があるため検索せず; "
              "cp932にない文字は?で出力\"\r\n"
              "\"4\",\"一致\",\"2100000001011\",\"\",\"cp932にない文字は?で出力\"\r\n");
    EXPECT_NE(Stderr().find("1 row was not searched"), std::string::npos) << Stderr();
    const std::string requests = Site().Requests();
    // find and rfind agree only when the text appears at most once, so the name that lost a
    // character caused no second search.
    EXPECT_EQ(requests.find("kensaku-kekka"), requests.rfind("kensaku-kekka")) << "one search only";
}

TEST_F(CliRun, ANulByteThatEndsTheListIsReported) {
    const auto list = folder_ / "list.csv";
    // The length 15 is given because the literal holds a NUL, which would end the string there:
    // "n,a\n" 4, "b,\n" 3, "c," 2, the NUL 1, "d\n" 2 and "e,\n" 3 bytes.
    std::ofstream(list, std::ios::binary) << std::string("n,a\nb,\nc,\0d\ne,\n", 15);
    EXPECT_EQ(Run({"--name-col", "0", "--address-col", "1", list.string(), Path("out.csv")}), 0) << Stderr();
    EXPECT_EQ(Output(), kHeader + "\"\",\"b\",\"\",\"\"\r\n\"\",\"c\",\"\",\"\"\r\n");
    EXPECT_NE(Stderr().find("Warning: line 3 of the list holds a NUL byte"), std::string::npos) << Stderr();
}

TEST_F(CliRun, AListThatIsAPipeIsRefused) {
    const auto fifo = folder_ / "list.csv";
    // Opening a FIFO for reading blocks until a writer opens it, so the tool must refuse it with 3
    // before it reads and before any output is made.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(Run({"--name-col", "0", "--address-col", "1", fifo.string(), Path("out.csv")}), 3);
    EXPECT_NE(Stderr().find("not a regular file"), std::string::npos) << Stderr();
    EXPECT_FALSE(fs::exists(folder_ / "out.csv"));
}

TEST_F(CliRun, AScratchFileThatCannotBeWrittenEndsTheRun) {
    // A folder in the scratch file's place keeps the file from being created; the run must end
    // with 4, name the path, make no output and send no request.
    fs::create_directories(folder_ / "db" / "tmp.dat" / "in-the-way");
    const auto list = List("a,b\n株式会社あおば商事,東京都千代田区\n");
    EXPECT_EQ(Run({"--name-col", "0", "--address-col", "1", list.string(), Path("out.csv")}), 4);
    EXPECT_NE(Stderr().find((folder_ / "db" / "tmp.dat").string()), std::string::npos) << Stderr();
    EXPECT_FALSE(fs::exists(folder_ / "out.csv"));
    EXPECT_EQ(Site().Requests(), "[]");
}

TEST_F(CliRun, AGivenCaBundleIsTheOnlyTrustAnchor) {
    // The system's CA folder holds the stand-in's CA: the folder is replaced by a hashed folder of
    // the test's, for the batch tool only, in a mount namespace of its own. The bundle given names
    // another CA, and then only the bundle counts.
    const std::vector<std::string> isolated{"unshare", "--mount", "--map-root-user"};
    std::vector<std::string> probe = isolated;
    // With sh -c, $0 is the first word after the script, here the test's folder, which is
    // bind-mounted onto itself to see whether mounting works here.
    probe.insert(probe.end(), {"sh", "-c", "mount --bind \"$0\" \"$0\"", folder_.Path().string()});
    if (RunProgram(probe) != 0)
        GTEST_SKIP() << "no mount namespace can be made here (unshare --mount --map-root-user)";

    // Another CA, under a name of its own (a CA of the stand-in's name would hide the stand-in's).
    const fs::path other = folder_ / "other-ca.pem";
    // A self-signed CA, with an unencrypted key, made only for this test.
    ASSERT_EQ(RunProgram({"openssl",
                          "req",
                          "-x509",
                          "-newkey",
                          "rsa:2048",
                          "-nodes",
                          "-days",
                          "2",
                          "-subj",
                          "/CN=Quorrel other test CA",
                          "-keyout",
                          (folder_ / "other-ca.key").string(),
                          "-out",
                          other.string()}),
              0);
    // Debian's libcurl reads its CA folder and, from the same folder, its default bundle file; the
    // bundle file there names the other CA, so only the folder vouches for the stand-in.
    const fs::path certs = folder_ / "certs";
    fs::create_directories(certs);
    fs::copy_file(Site().CaBundle(), certs / "standin-ca.pem");
    fs::copy_file(other, certs / "ca-certificates.crt");
    // openssl rehash adds the hash-named links by which OpenSSL finds certificates in a folder.
    ASSERT_EQ(RunProgram({"openssl", "rehash", certs.string()}), 0);

    std::vector<std::string> launcher = isolated;
    launcher.insert(launcher.end(),
                    {"sh", "-c", "mount --bind \"$0\" /etc/ssl/certs && exec \"$@\"", certs.string()});
    const auto list = List(",,2100000001011\n");
    const std::vector<std::string> arguments{
        "--no-header", "--number-col", "2", list.string(), Path("out.csv")};

    env_.erase("QUORREL_CA_BUNDLE"); // the system's store: its folder vouches for the stand-in
    EXPECT_EQ(Wait(Spawn(arguments, launcher)), 0) << Stderr();
    EXPECT_NE(Output().find("株式会社あおば商事"), std::string::npos);

    env_["QUORREL_CA_BUNDLE"] = other.string();
    EXPECT_EQ(Wait(Spawn(arguments, launcher)), 5) << Stderr();
    EXPECT_EQ(Output(), kHeader + "\"2100000001011\",\"\",\"\",\"\"\r\n");
}

TEST_F(CliRun, NeverWritesOverQuorrelsOwnFilesTheListOrOneOverTheOther) {
    const auto list = List("a,b\nx,y\n");
    const fs::path db = folder_ / "db";
    test::WriteBytes(db / "qrl_corp.db", "an index");
    test::WriteBytes(db / "qrl.ini", "[Config]\r\nSetHeader=1\r\n");
    const std::map<std::string, std::string> before{{"qrl_data.db", ReadBytes(db / "qrl_data.db")},
                                                    {"qrl_corp.db", "an index"},
                                                    {"qrl.ini", "[Config]\r\nSetHeader=1\r\n"}};
    fs::create_symlink(db / "qrl_data.db", folder_ / "data-link.csv");
    // No run here may create the scratch file or out.csv through these links: each is checked
    // after every case.
    fs::create_symlink(db / "tmp.dat", folder_ / "scratch-link.csv");     // the run would make it
    fs::create_symlink(folder_ / "out.csv", folder_ / "report-link.csv"); // the run would make it

    // Every case must end with 2 before anything is written: the data files keep their bytes, no
    // journal, output or scratch file appears, the report link stays a link, and no request
    // reaches the site.
    const std::string sameAsData = "Quorrelのデータファイルと同じファイル名は指定できません。";
    const struct {
        const char* name;
        std::string output;
        std::string report;
        std::string message;
    } cases[] = {
        {"ReportIsTheIndex", "out.csv", (db / "qrl_corp.db").string(), sameAsData},
        {"ReportIsTheReferenceData", "out.csv", (db / "qrl_data.db").string(), sameAsData},
        {"ReportIsTheIndexJournal", "out.csv", (db / "qrl_corp.db-journal").string(), sameAsData},
        {"ReportIsTheSettings", "out.csv", (db / "qrl.ini").string(), sameAsData},
        {"OutputLinksToTheReferenceData", "data-link.csv", "", sameAsData},
        {"OutputLinksToTheScratchFile", "scratch-link.csv", "", sameAsData},
        {"ReportLinksToTheOutput",
         "out.csv",
         Path("report-link.csv"),
         "保存先と照会状況のファイルに同じファイルは指定できません。"},
        {"ReportIsTheList", "out.csv", list.string(), "リストファイルと同じファイル名は指定できません。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments{"--name-col", "0", "--address-col", "1"};
        if (!c.report.empty())
            arguments.insert(arguments.end(), {"--report", c.report});
        arguments.insert(arguments.end(), {list.string(), Path(c.output)});
        EXPECT_EQ(Run(arguments), 2) << Stderr();
        EXPECT_NE(Stderr().find(c.message), std::string::npos) << Stderr();
        for (const auto& [name, bytes] : before)
            EXPECT_TRUE(ReadBytes(db / name) == bytes) << name;
        EXPECT_FALSE(fs::exists(db / "qrl_corp.db-journal"));
        EXPECT_FALSE(fs::exists(folder_ / "out.csv"));
        EXPECT_FALSE(fs::exists(db / "tmp.dat"));
        EXPECT_TRUE(fs::is_symlink(folder_ / "report-link.csv"));
    }
    EXPECT_EQ(Site().Requests(), "[]");
}

TEST_F(CliRun, AReportThatCannotBeMadeLeavesTheEarlierOutputAsItWas) {
    const auto list = List("会社名,住所\n株式会社あおば商事,東京都千代田区丸の内\n");
    const std::vector<std::string> columns{"--name-col", "0", "--address-col", "1"};
    auto arguments = columns;
    arguments.insert(arguments.end(), {list.string(), Path("out.csv")});
    ASSERT_EQ(Run(arguments), 0) << Stderr();
    const std::string earlier = ReadBytes(folder_ / "out.csv");
    ASSERT_NE(earlier.find("2100000001011"), std::string::npos);

    // A second run with a report that cannot be made must end with 4 and leave the out.csv of the
    // first run unchanged, with no message about the output file.
    arguments = columns;
    arguments.insert(arguments.end(), {"--report", Path("nosuch/rep.csv"), list.string(), Path("out.csv")});
    EXPECT_EQ(Run(arguments), 4);
    EXPECT_NE(Stderr().find("The report file " + Path("nosuch/rep.csv") + " cannot be created: No such file"),
              std::string::npos)
        << Stderr();
    EXPECT_EQ(Stderr().find("The output file"), std::string::npos) << Stderr();
    EXPECT_TRUE(ReadBytes(folder_ / "out.csv") == earlier);

    // A report that an office program has open keeps the output too.
    test::WriteBytes(folder_ / "rep.csv", "open elsewhere");
    // A .~lock file beside rep.csv marks it as open in an office program, so neither the report
    // nor the output may be replaced.
    test::WriteBytes(folder_ / ".~lock.rep.csv#", "lock");
    arguments = columns;
    arguments.insert(arguments.end(), {"--report", Path("rep.csv"), list.string(), Path("out.csv")});
    EXPECT_EQ(Run(arguments), 4);
    EXPECT_NE(Stderr().find("The report file " + Path("rep.csv") + " cannot be replaced"), std::string::npos)
        << Stderr();
    EXPECT_TRUE(ReadBytes(folder_ / "out.csv") == earlier);
    EXPECT_EQ(ReadBytes(folder_ / "rep.csv"), "open elsewhere");
}

TEST_F(CliRun, HelpExplainsTheExitCodes) {
    EXPECT_EQ(Run({"--help"}), 0);
    // Help goes to standard output, which the launch writes to stdout.txt, and the run ends with
    // 0.
    EXPECT_NE(ReadBytes(folder_ / "stdout.txt").find("130  stopped by SIGINT or SIGTERM"), std::string::npos);
}

} // namespace
} // namespace quorrel
