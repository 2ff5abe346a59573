// quorrel-cli --import and --index-info as a user runs them, on small fictional bulk files.

#include "base/Cp932Text.h"
#include "engine/DataFolderLock.h"
#include "engine/InstanceLock.h"
#include "tests/support/BulkFixture.h"
#include "tests/support/CliProcess.h"
#include "tests/support/DataFolderLayout.h"
#include "tests/support/TemporaryFolder.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace quorrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::BulkLine;
using test::CorporateNumber;
using test::Corporations;

// Each test gets a fresh temporary folder with a db subfolder, and env_ points the real CLI binary
// at that folder. Tests start the binary as a child process and judge it only by what a user sees:
// the exit code, the stdout and stderr files, and the bytes of the index file.
class CliIndex : public testing::Test {
protected:
    // The db folder must exist before any run, because QUORREL_DB_DIR names it as the data folder.
    void SetUp() override {
        fs::create_directories(folder_ / "db");
        // The site's own address, whatever other tests of this program have set.
        env_ = {{"QUORREL_DB_DIR", (folder_ / "db").string()},
                {"QUORREL_SITE_URL", "https://www.houjin-bangou.nta.go.jp/"}};
    }

    // Tests copy this file's raw bytes before a failing command and compare them after it, to
    // prove the index is untouched. The .new and -journal files sit beside it and are named by
    // appending to this path.
    fs::path Index() const { return folder_ / "db" / "qrl_corp.db"; }

    // The file name carries what the CLI reads from it, as the tests expect:
    // 00_zenkoku_all_YYYYMMDD is a nationwide full file, 13_tokyo_all_YYYYMMDD covers one
    // prefecture, and diff_YYYYMMDD is a diff of that date.
    fs::path Zip(const std::string& name, const std::vector<BulkLine>& lines) {
        const auto file = folder_ / name;
        test::WriteBulkZip(file, test::BulkText(lines));
        return file;
    }

    // Starts the tool; a file size limit (bytes) stands in for a disk that fills.
    pid_t Start(const std::vector<std::string>& arguments, std::optional<rlim_t> fileSizeLimit = std::nullopt,
                const std::vector<std::string>& launcher = {}) {
        // The child runs in the temporary folder with env_ as its environment, so a later change
        // to env_ affects only commands started after it.
        test::CliLaunch launch = test::LaunchIn(folder_.Path(), QUORREL_CLI, arguments, env_);
        // A non-empty launcher, such as unshare -n or prlimit, wraps the command.
        launch.launcher = launcher;
        launch.fileSizeLimit = fileSizeLimit;
        fs::remove(launch.stdoutFile); // never read the run before's
        fs::remove(launch.stderrFile);
        // EXPECT_GT does not end the test: a failed start still returns its pid to the caller, and
        // the following Wait sees it.
        const pid_t pid = test::StartProcess(launch);
        EXPECT_GT(pid, 0);
        return pid;
    }

    // Blocks until the child ends and returns its exit code. The two-argument overload used in the
    // pipe test returns an optional, which is empty on timeout.
    static int Wait(pid_t pid) { return test::WaitForProcess(pid); }

    int Run(const std::vector<std::string>& arguments, std::optional<rlim_t> fileSizeLimit = std::nullopt) {
        return Wait(Start(arguments, fileSizeLimit));
    }

    // Both read the output files of the latest run, because Start removes them before each launch.
    std::string Stdout() const { return test::ReadBytes(folder_ / "stdout.txt"); }
    std::string Stderr() const { return test::ReadBytes(folder_ / "stderr.txt"); }

    const test::TemporaryFolder folder_;
    // OneQuorrelAtATimeUsesADataFolder points QUORREL_DB_DIR at another folder for a few runs and
    // then sets it back.
    std::map<std::string, std::string> env_;
};

// Tests look for a part of the text rather than the whole, so a message may carry more text around
// the expected part.
bool Holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Before any import there is no index, so --index-info fails and tells how to make one. A full
// file of 5 lines and a diff of 2 lines then give 7 corporations, which shows that the diff's rows
// are added and do not replace the full file's.
TEST_F(CliIndex, ImportThenIndexInfo) {
    EXPECT_EQ(Run({"--index-info"}), 3);
    EXPECT_TRUE(Holds(Stderr(), "quorrel-cli --import 00_zenkoku_all_YYYYMMDD.zip")) << Stderr();

    const auto full = Zip("00_zenkoku_all_20261130.zip", Corporations(5));
    const auto diff = Zip("diff_20261201.zip", Corporations(2, 100));
    // Both files go in one call, full first, and the progress lines number them (1/2) and (2/2).
    EXPECT_EQ(Run({"--import", full.string(), diff.string()}), 0) << Stderr();
    EXPECT_TRUE(Holds(Stderr(), "Reading (1/2) 00_zenkoku_all_20261130.zip")) << Stderr();
    EXPECT_TRUE(Holds(Stderr(), "(2/2) diff_20261201.zip 100% 7 lines")) << Stderr();

    // 2026-12-01 falls on a Tuesday. The weekday and the newline both belong to the expected line,
    // so no trailing text may follow it.
    EXPECT_EQ(Run({"--index-info"}), 0) << Stderr();
    const std::string info = Stdout();
    for (const char* part :
         {"full file of     2026-11-30",
          "last diff of     2026-12-01",
          "diffs applied    2026-12-01 Tue\n",
          "covers           nationwide",
          "corporations     7",
          "00_zenkoku_all_20261130.zip  full  2026-11-30  5 lines",
          "diff_20261201.zip  diff  2026-12-01  2 lines",
          "出典：国税庁法人番号公表サイト（国税庁）（https://www.houjin-bangou.nta.go.jp/）",
          "国税庁の法人番号公表サイトのデータを加工して作成"})
        EXPECT_TRUE(Holds(info, part)) << part << "\n" << info;
}

// A 3-line full import sets up the index, and every case after it must fail without changing that
// index. Exit 2 goes with refusals by date, coverage or arguments. Exit 3 goes with unreadable
// input, which must also report that the index is unchanged.
TEST_F(CliIndex, RefusedAndInvalidImportsLeaveTheIndexAsItWas) {
    ASSERT_EQ(Run({"--import", Zip("00_zenkoku_all_20261130.zip", Corporations(3)).string()}), 0) << Stderr();
    const std::string before = test::ReadBytes(Index());

    const auto truncated = Zip("00_zenkoku_all_20261201.zip", Corporations(3));
    // Dropping the last 10 bytes cuts off the end of the archive, which gives the not-complete
    // message rather than the not-a-zip one.
    fs::resize_file(truncated, fs::file_size(truncated) - 10);
    const auto shortLine = folder_ / "diff_20261202.csv";
    test::WriteBytes(shortLine, test::BulkText(Corporations(2)) + "3,4\r\n");
    const auto notZip = folder_ / "diff_20261203.zip";
    test::WriteBytes(notZip, "just text\r\n");
    const auto emptyZip = folder_ / "diff_20261204.zip";
    test::WriteBytes(emptyZip, test::EmptyZip());
    const auto encrypted = folder_ / "diff_20261205.zip";
    test::WriteZip(encrypted, {{"diff_20261205.csv", test::BulkText(Corporations(2))}}, "secret");
    const auto mixed = folder_ / "diff_20261207.csv";
    test::WriteBytes(mixed,
                     cp932::FromUtf8(test::BulkText(Corporations(2))) + test::BulkText(Corporations(1, 50)));

    // Index is dated 2026-11-30. OlderDiff is also dated 11-30, so it is not newer. OlderFull,
    // dated 10-31, is older. DiffAfterToday is dated in 2999, after today. FewerPrefectures puts a
    // Tokyo-only file after a nationwide one and is refused without --replace. NoFile gives
    // --import with no file.
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    } cases[] = {
        {"OlderDiff",
         {"--import", Zip("diff_20261130.zip", Corporations(1)).string()},
         2,
         "is not newer than the index"},
        {"TruncatedZip", {"--import", truncated.string()}, 3, "is not a complete zip file"},
        {"ShortLine", {"--import", shortLine.string()}, 3, "diff_20261202.csv line 3: it has 2 fields"},
        {"TextNamedZip", {"--import", notZip.string()}, 3, "is not a zip file"},
        {"EmptyZip", {"--import", emptyZip.string()}, 3, "is an empty zip file: it holds no file at all"},
        {"EncryptedEntry", {"--import", encrypted.string()}, 3, "diff_20261205.csv is encrypted"},
        {"Utf8LineInShiftJis", {"--import", mixed.string()}, 3, "diff_20261207.csv line 3: field 7 holds"},
        {"DiffAfterToday",
         {"--import", Zip("diff_29991231.zip", Corporations(1)).string()},
         2,
         "2999-12-31 is after today"},
        {"OlderFull",
         {"--import", Zip("00_zenkoku_all_20261031.zip", Corporations(3)).string()},
         2,
         "is older than the index"},
        {"FewerPrefectures",
         {"--import", Zip("13_tokyo_all_20261130.zip", Corporations(3)).string()},
         2,
         "Give --replace to replace the index with them all the same."},
        {"NoFile", {"--import"}, 2, "--import needs at least one bulk file"},
    };
    // Each case compares the index against the snapshot taken after the first import, so a case
    // that wrote to the index fails at that case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(c.arguments), c.exitCode) << Stderr();
        EXPECT_TRUE(Holds(Stderr(), c.message)) << c.message << "\n" << Stderr();
        // Only the exit 3 cases must say the index is unchanged. The exit 2 refusals are checked
        // by the byte comparison alone.
        if (c.exitCode == 3) {
            EXPECT_TRUE(Holds(Stderr(), "the index is as it was")) << Stderr();
        }
        // The bytes are compared with EXPECT_TRUE, so a failure prints the message and not the
        // whole binary index.
        EXPECT_TRUE(test::ReadBytes(Index()) == before) << c.message;
    }
}

// A 3000-line full file cannot be written under a 64 KiB (65536-byte) file size limit. The import
// must then act as on a full disk: exit 3, the message, the old bytes kept, and no .new file left
// behind.
TEST_F(CliIndex, FullDiskLeavesTheIndexAsItWas) {
    ASSERT_EQ(Run({"--import", Zip("00_zenkoku_all_20261130.zip", Corporations(3)).string()}), 0) << Stderr();
    const std::string before = test::ReadBytes(Index());

    const auto bigFull = Zip("00_zenkoku_all_20261201.zip", Corporations(3000));
    EXPECT_EQ(Run({"--import", bigFull.string()}, 64 * 1024), 3);
    EXPECT_TRUE(Holds(Stderr(), "The disk is full")) << Stderr();
    EXPECT_TRUE(test::ReadBytes(Index()) == before);
    EXPECT_FALSE(fs::exists(Index().string() + ".new"));

    // A diff cannot even write its journal.
    EXPECT_EQ(Run({"--import", Zip("diff_20261201.zip", Corporations(50, 500)).string()}, 4096), 3);
    // Under a 4096-byte limit even the diff's journal cannot be written. The index must keep its
    // bytes, and no -journal file may remain.
    EXPECT_TRUE(Holds(Stderr(), "The disk is full")) << Stderr();
    EXPECT_TRUE(test::ReadBytes(Index()) == before);
    EXPECT_FALSE(fs::exists(Index().string() + "-journal"));
}

// A plain 300000-line CSV keeps the import running long enough. The test waits until progress
// shows that reading has begun, then sends SIGINT as Ctrl+C would.
TEST_F(CliIndex, InterruptCancelsTheImport) {
    ASSERT_EQ(Run({"--import", Zip("00_zenkoku_all_20261130.zip", Corporations(3)).string()}), 0) << Stderr();
    const std::string before = test::ReadBytes(Index());

    const auto big = folder_ / "00_zenkoku_all_20261201.csv";
    test::WriteBytes(big, test::BulkText(Corporations(300000)));
    const pid_t cli = Start({"--import", big.string()});
    // The loop polls every 10 ms for at most 30 s. If progress never shows by then, the interrupt
    // is sent anyway.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!Holds(Stderr(), "Reading (") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ::kill(cli, SIGINT);
    const int exitCode = Wait(cli);
    // A fast machine may finish the import before the signal arrives. Exit 0 then means
    // cancellation could not be seen, so the test is skipped and does not fail.
    if (exitCode == 0)
        GTEST_SKIP() << "the import ended before the interrupt arrived";
    // A cancelled import counts as a failed import: exit 3, the index bytes unchanged, and no .new
    // file left.
    EXPECT_EQ(exitCode, 3) << Stderr();
    EXPECT_TRUE(Holds(Stderr(), "The import was cancelled.")) << Stderr();
    EXPECT_TRUE(test::ReadBytes(Index()) == before);
    EXPECT_FALSE(fs::exists(Index().string() + ".new"));
}

// A small register and a list with a row for every state of the report.
class CliOffline : public CliIndex {
protected:
    // Offline runs also read the reference database, so it is copied into the data folder as
    // qrl_data.db next to the index.
    void SetUp() override {
        CliIndex::SetUp();
        fs::copy_file(QUORREL_TEST_REFDB, folder_ / "db" / "qrl_data.db");
    }

    // Five fictional corporations. The two さくら rows share a name and a city, so a search by name
    // finds 2 candidates. かえで carries a closing date of 2020-03-31. 桃平's address holds a character
    // cp932 lacks. The diff repeats the first line, so the index has both a full date and a diff
    // date.
    void ImportRegister() {
        const std::vector<BulkLine> lines = {
            {1, kAoba, "01", "株式会社あおば商事", "東京都", "千代田区", "丸の内１丁目１番１号", "13", "101"},
            {2, kSakura1, "01", "さくら物産株式会社", "大阪府", "大阪市北区", "梅田１丁目", "27", "127"},
            {3, kSakura2, "01", "さくら物産株式会社", "大阪府", "大阪市北区", "中之島２丁目", "27", "127"},
            {4,
             kKaede,
             "21",
             "かえで合資会社",
             "京都府",
             "京都市北区",
             "紫野",
             "26",
             "101",
             "",
             "2020-03-31"},
            {5, kMomo, "01", "株式会社桃平商店", "山形県", "鶴岡市", "𣗄代字桃平１２３番地", "06", "203"},
        };
        // An ASSERT inside this helper returns only from the helper. A failed import does not stop
        // the calling test, which then fails on its own checks.
        ASSERT_EQ(Run({"--import",
                       Zip("00_zenkoku_all_20261130.zip", lines).string(),
                       Zip("diff_20261201.zip", {lines[0]}).string()}),
                  0)
            << Stderr();
    }

    // A UTF-8 list: every state, a blank line, characters cp932 cannot hold in a name (not searched),
    // an address (searched) and a name the number's lookup replaces.
    fs::path List() const {
        const auto file = folder_ / "list.csv";
        test::WriteBytes(file,
                         "会社名,住所,法人番号\r\n"
                         "(株)あおば商事,東京都千代田区丸の内1-1,\r\n"
                         "さくら物産株式会社,大阪府大阪市北区梅田,1111111111111\r\n"
                         "\r\n"
                         "存在しない株式会社,東京都千代田区,\r\n"
                         "かえで合資会社,京都府京都市北区紫野,\r\n" +
                             (",," + kAoba + "\r\n") + (",,1" + kAoba.substr(1) + "\r\n") +
                             "名前だけ,,\r\n"
                             "株式会社𠮷野屋,東京都中央区,\r\n"
                             "株式会社桃平商店?,山形県鶴岡市𣗄代字桃平１２３番地,\r\n" +
                             ("益子醬油株式会社,," + kAoba + "\r\n"));
        return file;
    }

    // The output and the report are written in cp932. They are converted to UTF-8 so they can be
    // compared with the UTF-8 literals here.
    std::string Cp932File(const std::string& name) const {
        return cp932::ToUtf8(test::ReadBytes(folder_ / name));
    }

    // The source URL column is filled only for rows that got a single number. Rows with several
    // candidates or no match get an empty URL.
    static std::string Url(const std::string& number) {
        return "https://www.houjin-bangou.nta.go.jp/henkorireki-johoto.html?selHouzinNo=" + number;
    }

    // There is one row per non-blank list line. A name match keeps the list's name and address,
    // with (株) turned into full-width parentheses. A row matched by number alone takes the
    // register's name and address. Characters cp932 lacks come out as ?. A number whose check
    // digit fails is kept as given, with empty fields.
    std::string ExpectedOutput() const {
        return "\"法人番号\",\"会社名\",\"住所\",\"取得元URL\"\r\n"
               "\"" +
               kAoba + "\",\"（株）あおば商事\",\"東京都千代田区丸の内1-1\",\"" + Url(kAoba) +
               "\"\r\n"
               "\"1111111111111\",\"さくら物産株式会社\",\"大阪府大阪市北区梅田\",\"\"\r\n"
               "\"\",\"存在しない株式会社\",\"東京都千代田区\",\"\"\r\n"
               "\"" +
               kKaede + "\",\"かえで合資会社\",\"京都府京都市北区紫野\",\"" + Url(kKaede) +
               "\"\r\n"
               "\"" +
               kAoba + "\",\"株式会社あおば商事\",\"東京都千代田区丸の内１丁目１番１号\",\"" + Url(kAoba) +
               "\"\r\n"
               "\"1" +
               kAoba.substr(1) +
               "\",\"\",\"\",\"\"\r\n"
               "\"\",\"名前だけ\",\"\",\"\"\r\n"
               "\"\",\"株式会社?野屋\",\"東京都中央区\",\"\"\r\n"
               "\"" +
               kMomo + "\",\"株式会社桃平商店\",\"山形県鶴岡市?代字桃平１２３番地\",\"" + Url(kMomo) +
               "\"\r\n"
               "\"" +
               kAoba + "\",\"株式会社あおば商事\",\"東京都千代田区丸の内１丁目１番１号\",\"" + Url(kAoba) +
               "\"\r\n";
    }

    // The report's candidate list for row 3 puts kSakura2 before kSakura1.
    static inline const std::string kAoba = CorporateNumber("000012050002");
    static inline const std::string kSakura1 = CorporateNumber("000012050003");
    static inline const std::string kSakura2 = CorporateNumber("000012050004");
    static inline const std::string kKaede = CorporateNumber("000012050005");
    static inline const std::string kMomo = CorporateNumber("000012050006");
};

// Column options are zero-based, so 0, 1 and 2 are name, address and number. The summary counts
// must add up to the 10 report rows: 一致 2 (rows 2 and 11), 閉鎖 1 (row 6), 複数候補 1 (row 3), 該当なし 1
// (row 5), 番号一致 2 (rows 7 and 12), 番号なし 1 (row 8), and 対象外 2 (rows 9 and 10).
TEST_F(CliOffline, RunWritesTheOutputAndAReportOfEveryRow) {
    ImportRegister();
    EXPECT_EQ(Run({"--offline",
                   "--name-col",
                   "0",
                   "--address-col",
                   "1",
                   "--number-col",
                   "2",
                   "--report",
                   (folder_ / "report.csv").string(),
                   List().string(),
                   (folder_ / "out.csv").string()}),
              0)
        << Stderr();
    EXPECT_EQ(Cp932File("out.csv"), ExpectedOutput());
    EXPECT_EQ(Cp932File("report.csv"),
              "\"行\",\"状態\",\"法人番号\",\"候補数\",\"備考\"\r\n"
              "\"2\",\"一致\",\"" +
                  kAoba +
                  "\",\"1\",\"法人格の略記\"\r\n"
                  "\"3\",\"複数候補\",\"1111111111111\",\"2\",\"" +
                  kSakura2 + " " + kSakura1 +
                  "\"\r\n"
                  "\"5\",\"該当なし\",\"\",\"0\",\"\"\r\n"
                  "\"6\",\"一致（閉鎖）\",\"" +
                  kKaede +
                  "\",\"1\",\"閉鎖 2020-03-31\"\r\n"
                  "\"7\",\"番号一致\",\"" +
                  kAoba +
                  "\",\"1\",\"\"\r\n"
                  "\"8\",\"番号なし\",\"1" +
                  kAoba.substr(1) +
                  "\",\"0\",\"法人番号の検査用数字が合わない\"\r\n"
                  "\"9\",\"対象外\",\"\",\"\",\"会社名と住所、または法人番号がない\"\r\n"
                  "\"10\",\"対象外\",\"\",\"\",\"会社名にcp932で表せない文字があるため検索せず; "
                  "cp932にない文字は?で出力\"\r\n"
                  "\"11\",\"一致\",\"" +
                  kMomo +
                  "\",\"1\",\"cp932にない文字は?で出力\"\r\n"
                  "\"12\",\"番号一致\",\"" +
                  kAoba + "\",\"1\",\"\"\r\n");
    for (const char* part :
         {"一致 2件 / 一致（閉鎖） 1件 / 複数候補 1件 / 該当なし 1件 / 番号一致 2件 / 番号なし 1件 / 対象外 "
          "2件",
          "出典：国税庁法人番号公表サイト（国税庁）（https://www.houjin-bangou.nta.go.jp/）",
          "国税庁の法人番号公表サイトのデータを加工して作成",
          "（全件データ 2026-11-30、差分データ 2026-12-01 まで）"})
        EXPECT_TRUE(Holds(Stderr(), part)) << part << "\n" << Stderr();
}

// A probe through the launcher comes first. A non-zero exit means no network namespace can be made
// here, so the test is skipped rather than blaming the tool.
TEST_F(CliOffline, RunNeedsNoNetworkInterface) {
    // A network namespace of its own has no interface but a loopback that is down.
    if (Wait(Start({}, std::nullopt, {"unshare", "-n", "true"})) != 0)
        GTEST_SKIP() << "unshare -n is not permitted here (it needs root or user namespaces)";
    // The import runs outside the namespace and only the offline run runs inside it. Its output
    // must be the same bytes as a run with a network, with no report requested.
    ImportRegister();
    EXPECT_EQ(Wait(Start({"--offline",
                          "--name-col",
                          "0",
                          "--address-col",
                          "1",
                          "--number-col",
                          "2",
                          List().string(),
                          (folder_ / "out.csv").string()},
                         std::nullopt,
                         {"unshare", "-n"})),
              0)
        << Stderr();
    EXPECT_EQ(Cp932File("out.csv"), ExpectedOutput());
}

// No import happens, so there is no index. The run fails with exit 3, gives the same hint as
// --index-info, and does not create the output file.
TEST_F(CliOffline, RunWithoutAnIndexSaysHowToMakeOne) {
    EXPECT_EQ(Run({"--offline",
                   "--name-col",
                   "0",
                   "--address-col",
                   "1",
                   List().string(),
                   (folder_ / "out.csv").string()}),
              3);
    EXPECT_TRUE(Holds(Stderr(), "quorrel-cli --import 00_zenkoku_all_YYYYMMDD.zip")) << Stderr();
    EXPECT_FALSE(fs::exists(folder_ / "out.csv"));
}

// Holds the data folder lock inside the test process, so that each command sees another holder.
TEST_F(CliOffline, OneQuorrelAtATimeUsesADataFolder) {
    ImportRegister();
    const std::string index = test::ReadBytes(Index());
    // The diff dated 2026-12-02 is newer than the register's 12-01 diff. Its import would succeed,
    // so only the lock can make it fail.
    const struct {
        const char* name;
        std::vector<std::string> arguments;
    } commands[] = {
        {"Run",
         {"--offline",
          "--name-col",
          "0",
          "--address-col",
          "1",
          List().string(),
          (folder_ / "out.csv").string()}},
        {"Import", {"--import", Zip("diff_20261202.zip", Corporations(1, 900)).string()}},
        {"IndexInfo", {"--index-info"}},
    };
    const fs::path db = folder_ / "db";
    {
        // The lock lasts for the braced block. The --index-info after the block exits 0 only if
        // the lock has gone by then.
        const DataFolderLock other(test::FolderLayout(db)); // as another Quorrel holds it
        ASSERT_TRUE(other.Acquired()) << other.Problem();
        for (const auto& c : commands) {
            SCOPED_TRACE(c.name);
            // Exit 1 means the folder is busy, which is distinct from the exit 6 of a lock that
            // cannot be used at all.
            EXPECT_EQ(Run(c.arguments), 1) << Stderr();
            EXPECT_TRUE(Holds(Stderr(),
                              "Another Quorrel (the window, a run or an import) is using the data folder " +
                                  db.string()))
                << Stderr();
            EXPECT_TRUE(test::ReadBytes(Index()) == index);
            EXPECT_FALSE(fs::exists(folder_ / "out.csv"));
        }

        // Another data folder is another Quorrel's business.
        fs::create_directories(folder_ / "other");
        // The lock guards only the db folder. A command pointed at another folder imports and
        // reports its own 2 corporations, and env_ is then pointed back at db for the later
        // commands.
        env_["QUORREL_DB_DIR"] = (folder_ / "other").string();
        EXPECT_EQ(Run({"--import", Zip("00_zenkoku_all_20261130.zip", Corporations(2)).string()}), 0)
            << Stderr();
        EXPECT_EQ(Run({"--index-info"}), 0) << Stderr();
        EXPECT_TRUE(Holds(Stdout(), "corporations     2")) << Stdout();
        env_["QUORREL_DB_DIR"] = db.string();
    }

    // The window's single-instance lock is the window's own: the batch tool runs beside it.
    ::setenv("XDG_RUNTIME_DIR", folder_.Path().c_str(), 1);
    // setenv stays in effect in the test process from here on. The window's lock is held while the
    // CLI runs, and the CLI must still exit 0.
    const InstanceLock window;
    ASSERT_TRUE(window.Acquired());
    EXPECT_EQ(Run({"--index-info"}), 0) << Stderr();

    // A lock that cannot be used is said to be one, with exit 6, whatever the command.
    fs::remove(db / "qrl.lock");
    // A folder with the lock file's name cannot serve as a lock. Every command must name it, exit
    // 6, and not claim that another holder exists.
    fs::create_directory(db / "qrl.lock");
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(c.arguments), 6) << Stderr();
        EXPECT_TRUE(Holds(Stderr(),
                          "Quorrel cannot lock its data folder " + db.string() + ": the lock file " +
                              (db / "qrl.lock").string() + " cannot be used: it is a folder"))
            << Stderr();
        EXPECT_FALSE(Holds(Stderr(), "Another Quorrel")) << Stderr();
        EXPECT_TRUE(test::ReadBytes(Index()) == index);
        EXPECT_FALSE(fs::exists(folder_ / "out.csv"));
    }
}

// The 3-line nationwide index is replaced by a Tokyo-only file of 2 lines. Without --replace the
// import is refused and the message names the prefectures that would be lost. With --replace the
// import succeeds, and the index covers 1 of 48 with 2 corporations, not 3 + 2.
TEST_F(CliIndex, ReplaceLetsFewerPrefecturesReplaceTheIndex) {
    ASSERT_EQ(Run({"--import", Zip("00_zenkoku_all_20261130.zip", Corporations(3)).string()}), 0) << Stderr();
    const auto tokyo = Zip("13_tokyo_all_20261130.zip", Corporations(2));
    EXPECT_EQ(Run({"--import", tokyo.string()}), 2);
    EXPECT_TRUE(Holds(Stderr(), "would hold nothing of 01 北海道, 02 青森県")) << Stderr();
    EXPECT_EQ(Run({"--import", "--replace", tokyo.string()}), 0) << Stderr();
    EXPECT_EQ(Run({"--index-info"}), 0) << Stderr();
    EXPECT_TRUE(Holds(Stdout(), "covers           13 東京都 (1 of 48: the 47 prefectures and abroad)\n"))
        << Stdout();
    EXPECT_TRUE(Holds(Stdout(), "corporations     2\n")) << Stdout();
    // --replace goes only with an import, so giving it with --index-info is refused with exit 2.
    EXPECT_EQ(Run({"--replace", "--index-info"}), 2);
}

// A killed diff import leaves the index's journal, a killed full import its new index: neither makes
// the index look broken, --index-info tells of the new index, the next import removes it.
TEST_F(CliIndex, WhatAKilledImportLeftIsRolledBackOrNamed) {
    // The test leaves an interrupted import's journal beside the index, plus a stray .new of 3 *
    // 1024 * 1024 = 3145728 bytes, which is reported as 3 MiB.
    ASSERT_EQ(Run({"--import", Zip("00_zenkoku_all_20261130.zip", Corporations(3)).string()}), 0) << Stderr();
    test::LeaveAnInterruptedImport(Index());
    test::WriteBytes(Index().string() + ".new", std::string(3 * 1024 * 1024, 'x'));

    // --index-info still reads 3 corporations, names the stray file, and removes the journal
    // itself, as the check below it shows.
    EXPECT_EQ(Run({"--index-info"}), 0) << Stderr();
    EXPECT_TRUE(Holds(Stdout(), "corporations     3\n")) << Stdout();
    EXPECT_TRUE(Holds(Stdout(), "qrl_corp.db.new (3 MiB) was left by an import that did not finish"))
        << Stdout();
    EXPECT_FALSE(fs::exists(Index().string() + "-journal"));

    // The next import, a diff of 1 line, clears out the stray .new. 3 + 1 gives 4 corporations,
    // and the notice about the leftover is gone.
    EXPECT_EQ(Run({"--import", Zip("diff_20261201.zip", Corporations(1, 100)).string()}), 0) << Stderr();
    EXPECT_FALSE(fs::exists(Index().string() + ".new"));
    EXPECT_EQ(Run({"--index-info"}), 0) << Stderr();
    EXPECT_TRUE(Holds(Stdout(), "corporations     4\n")) << Stdout();
    EXPECT_FALSE(Holds(Stdout(), "did not finish")) << Stdout();
}

// A folder, with a child inside it, sits where the index should be. The import fails with exit 3,
// leaves the folder and its child as they were, and leaves no .new file.
TEST_F(CliIndex, IndexPathThatIsAFolderFailsTheImport) {
    fs::create_directories(Index() / "inside");
    EXPECT_EQ(Run({"--import", Zip("00_zenkoku_all_20261130.zip", Corporations(3)).string()}), 3);
    EXPECT_TRUE(Holds(Stderr(), "is a folder, so no index can be put there")) << Stderr();
    EXPECT_TRUE(Holds(Stderr(), "the index is as it was")) << Stderr();
    EXPECT_TRUE(fs::is_directory(Index() / "inside"));
    EXPECT_FALSE(fs::exists(Index().string() + ".new"));
}

// Under a file size limit (ulimit -f) writes fail with EFBIG instead of the signal ending the
// program: the import and the run fail as on a full disk.
TEST_F(CliOffline, FileSizeLimitFailsLikeAFullDisk) {
    ImportRegister();
    const std::string before = test::ReadBytes(Index());
    // Gives a prlimit prefix for the launcher, which sets the limit outside the tool, unlike the
    // fileSizeLimit argument of Start.
    const auto limited = [](rlim_t bytes) {
        return std::vector<std::string>{"prlimit", "--fsize=" + std::to_string(bytes)};
    };
    EXPECT_EQ(Wait(Start({"--import", Zip("00_zenkoku_all_20261201.zip", Corporations(3000)).string()},
                         std::nullopt,
                         limited(64 * 1024))),
              3)
        << Stderr();
    EXPECT_TRUE(Holds(Stderr(), "The disk is full")) << Stderr();
    EXPECT_TRUE(test::ReadBytes(Index()) == before);
    EXPECT_FALSE(fs::exists(Index().string() + ".new"));

    // Any expected output is longer than 100 bytes, so the run cannot write it. The run fails with
    // exit 4, a different code from the import's 3.
    EXPECT_EQ(Wait(Start({"--offline",
                          "--name-col",
                          "0",
                          "--address-col",
                          "1",
                          "--number-col",
                          "2",
                          List().string(),
                          (folder_ / "out.csv").string()},
                         std::nullopt,
                         limited(100))),
              4)
        << Stderr();
}

// A pipe or a device in the place of a file of the data folder would hold a plain open() for good:
// every command refuses it at once and names it.
TEST_F(CliOffline, APipeInTheDataFolderIsRefusedWithoutWaiting) {
    // Each case swaps one data-folder file for a FIFO, runs one command, and then puts the file
    // back. Index and reference-data cases expect exit 3, online scratch-file cases exit 4, and
    // the lock case exit 6.
    ImportRegister();
    const fs::path db = folder_ / "db";
    const std::vector<std::string> offlineRun{"--offline",
                                              "--name-col",
                                              "0",
                                              "--address-col",
                                              "1",
                                              List().string(),
                                              (folder_ / "out.csv").string()};
    // Without --offline the run uses tmp.dat and tmp.dat.part, so those two cases need this form
    // of the run.
    const std::vector<std::string> onlineRun{
        "--name-col", "0", "--address-col", "1", List().string(), (folder_ / "out.csv").string()};
    const struct {
        const char* name;
        const char* pipe; // in the data folder
        std::vector<std::string> arguments;
        int exitCode;
    } cases[] = {
        {"IndexInfoOfAPipedIndex", "qrl_corp.db", {"--index-info"}, 3},
        {"OfflineRunOnAPipedIndex", "qrl_corp.db", offlineRun, 3},
        {"DiffImportIntoAPipedIndex",
         "qrl_corp.db",
         {"--import", Zip("diff_20261202.zip", Corporations(1)).string()},
         3},
        {"IndexInfoWithAPipedJournal", "qrl_corp.db-journal", {"--index-info"}, 3},
        {"RunWithPipedReferenceData", "qrl_data.db", offlineRun, 3},
        {"OnlineRunWithAPipedScratchFile", "tmp.dat", onlineRun, 4},
        {"OnlineRunWithAPipedArrivingPage", "tmp.dat.part", onlineRun, 4},
        {"PipedLock", "qrl.lock", {"--index-info"}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path pipe = db / c.pipe;
        // The real file is set aside under .kept, so the next case finds the register intact once
        // this case has put it back.
        const fs::path kept = pipe.string() + ".kept";
        if (fs::exists(pipe))
            fs::rename(pipe, kept);
        // The FIFO gets permissions 0600. If it cannot be made, the test stops here, since the
        // later checks would then test nothing.
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        // With a timeout, WaitForProcess returns no value while the child is still running. A
        // command stuck on the FIFO then fails the test instead of hanging it.
        const auto exitCode = test::WaitForProcess(Start(c.arguments), 20s);
        ASSERT_TRUE(exitCode.has_value()) << "still waiting after 20 s";
        EXPECT_EQ(*exitCode, c.exitCode) << Stderr();
        EXPECT_TRUE(Holds(Stderr(), pipe.string())) << Stderr();
        EXPECT_TRUE(Holds(Stderr(), "not a regular file")) << Stderr();
        EXPECT_FALSE(fs::exists(folder_ / "out.csv"));
        // The FIFO is removed before the rename so the original file can take its place. Files
        // that did not exist before, such as tmp.dat, stay absent.
        fs::remove(pipe);
        if (fs::exists(kept))
            fs::rename(kept, pipe);
    }
}

} // namespace
} // namespace quorrel
