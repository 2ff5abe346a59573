// quorrel-cli --import and --index-info as a user runs them, on small fictional bulk files.

#include "BulkFixture.h"
#include "InstanceLock.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace quorrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::BulkLine;
using test::CorporateNumber;

// n corporations with distinct numbers and names, spread over a few wards of Tokyo.
std::vector<BulkLine> Corporations(int count, int firstNumber = 1) {
    std::vector<BulkLine> lines;
    for (int i = 0; i < count; ++i) {
        char base[13];
        std::snprintf(base, sizeof base, "%012d", firstNumber + i);
        lines.emplace_back(i + 1, CorporateNumber(base), "01", "株式会社テスト商事" + std::to_string(i),
                           "東京都", "千代田区", "丸の内１丁目" + std::to_string(i) + "番", "13", "101");
    }
    return lines;
}

class CliIndex : public testing::Test {
protected:
    void SetUp() override {
        folder_ =
            fs::path(testing::TempDir()) / ("cli-index-" + std::to_string(::getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "db");
        env_ = {{"QUORREL_DB_DIR", (folder_ / "db").string()}, {"XDG_RUNTIME_DIR", folder_.string()}};
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path Index() const { return folder_ / "db" / "qrl_corp.db"; }

    fs::path Zip(const std::string& name, const std::vector<BulkLine>& lines) {
        const auto file = folder_ / name;
        test::WriteBulkZip(file, test::BulkText(lines));
        return file;
    }

    // Starts the tool; a file size limit (bytes) stands in for a disk that fills.
    pid_t Start(const std::vector<std::string>& arguments,
                std::optional<rlim_t> fileSizeLimit = std::nullopt) {
        std::vector<std::string> args{QUORREL_CLI};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::map<std::string, std::string> variables;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            const auto equals = text.find('=');
            variables[text.substr(0, equals)] = equals == std::string::npos ? "" : text.substr(equals + 1);
        }
        for (const auto& [name, value] : env_)
            variables[name] = value;
        std::vector<std::string> envTexts;
        for (const auto& [name, value] : variables)
            envTexts.push_back(name + "=" + value);
        std::vector<char*> argv, envp;
        for (auto& text : args)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        for (auto& text : envTexts)
            envp.push_back(text.data());
        envp.push_back(nullptr);
        const std::string out = (folder_ / "stdout.txt").string();
        const std::string err = (folder_ / "stderr.txt").string();
        fs::remove(out); // never read the run before's
        fs::remove(err);

        const pid_t pid = ::fork();
        if (pid == 0) {
            const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(outFd, STDOUT_FILENO);
            ::dup2(errFd, STDERR_FILENO);
            if (fileSizeLimit) {
                // Writes past the limit then fail with EFBIG instead of killing the process.
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{*fileSizeLimit, *fileSizeLimit};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        EXPECT_GT(pid, 0);
        return pid;
    }

    static int Wait(pid_t pid) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    int Run(const std::vector<std::string>& arguments, std::optional<rlim_t> fileSizeLimit = std::nullopt) {
        return Wait(Start(arguments, fileSizeLimit));
    }

    std::string Stdout() const { return test::ReadBytes(folder_ / "stdout.txt"); }
    std::string Stderr() const { return test::ReadBytes(folder_ / "stderr.txt"); }

    fs::path folder_;
    std::map<std::string, std::string> env_;
};

bool Holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(CliIndex, ImportThenIndexInfo) {
    EXPECT_EQ(Run({"--index-info"}), 3);
    EXPECT_TRUE(Holds(Stderr(), "quorrel-cli --import 00_zenkoku_all_YYYYMMDD.zip")) << Stderr();

    const auto full = Zip("00_zenkoku_all_20261130.zip", Corporations(5));
    const auto diff = Zip("diff_20261201.zip", Corporations(2, 100));
    EXPECT_EQ(Run({"--import", full.string(), diff.string()}), 0) << Stderr();
    EXPECT_TRUE(Holds(Stderr(), "法人番号データの取り込み中 (1/2) 00_zenkoku_all_20261130.zip")) << Stderr();
    EXPECT_TRUE(Holds(Stderr(), "(2/2) diff_20261201.zip 100% 7件")) << Stderr();

    EXPECT_EQ(Run({"--index-info"}), 0) << Stderr();
    const std::string info = Stdout();
    for (const char* part :
         {"full file of     2026-11-30", "last diff of     2026-12-01", "corporations     7",
          "00_zenkoku_all_20261130.zip  full  2026-11-30  5 lines",
          "diff_20261201.zip  diff  2026-12-01  2 lines",
          "出典：国税庁法人番号公表サイト（国税庁）（https://www.houjin-bangou.nta.go.jp/）",
          "国税庁の法人番号公表サイトのデータを加工して作成"})
        EXPECT_TRUE(Holds(info, part)) << part << "\n" << info;
}

TEST_F(CliIndex, RefusedAndInvalidImportsLeaveTheIndexAsItWas) {
    ASSERT_EQ(Run({"--import", Zip("00_zenkoku_all_20261130.zip", Corporations(3)).string()}), 0) << Stderr();
    const std::string before = test::ReadBytes(Index());

    const auto truncated = Zip("00_zenkoku_all_20261231.zip", Corporations(3));
    fs::resize_file(truncated, fs::file_size(truncated) - 10);
    const auto shortLine = folder_ / "diff_20261202.csv";
    test::WriteBytes(shortLine, test::BulkText(Corporations(2)) + "3,4\r\n");
    const auto notZip = folder_ / "diff_20261203.zip";
    test::WriteBytes(notZip, "just text\r\n");

    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    } cases[] = {
        {{"--import", Zip("diff_20261130.zip", Corporations(1)).string()}, 2, "is not newer than the index"},
        {{"--import", truncated.string()}, 3, "is not a complete zip file"},
        {{"--import", shortLine.string()}, 3, "diff_20261202.csv line 3: it has 2 fields"},
        {{"--import", notZip.string()}, 3, "is not a zip file"},
        {{"--import"}, 2, "--import needs at least one bulk file"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.arguments), c.exitCode) << Stderr();
        EXPECT_TRUE(Holds(Stderr(), c.message)) << c.message << "\n" << Stderr();
        if (c.exitCode == 3) {
            EXPECT_TRUE(Holds(Stderr(), "the index is as it was")) << Stderr();
        }
        EXPECT_TRUE(test::ReadBytes(Index()) == before) << c.message;
    }
}

TEST_F(CliIndex, FullDiskLeavesTheIndexAsItWas) {
    ASSERT_EQ(Run({"--import", Zip("00_zenkoku_all_20261130.zip", Corporations(3)).string()}), 0) << Stderr();
    const std::string before = test::ReadBytes(Index());

    const auto bigFull = Zip("00_zenkoku_all_20261231.zip", Corporations(3000));
    EXPECT_EQ(Run({"--import", bigFull.string()}, 64 * 1024), 3);
    EXPECT_TRUE(Holds(Stderr(), "The disk is full")) << Stderr();
    EXPECT_TRUE(test::ReadBytes(Index()) == before);
    EXPECT_FALSE(fs::exists(Index().string() + ".new"));

    // A diff cannot even write its journal.
    EXPECT_EQ(Run({"--import", Zip("diff_20261201.zip", Corporations(50, 500)).string()}, 4096), 3);
    EXPECT_TRUE(Holds(Stderr(), "The disk is full")) << Stderr();
    EXPECT_TRUE(test::ReadBytes(Index()) == before);
    EXPECT_FALSE(fs::exists(Index().string() + "-journal"));
}

TEST_F(CliIndex, InterruptCancelsTheImport) {
    ASSERT_EQ(Run({"--import", Zip("00_zenkoku_all_20261130.zip", Corporations(3)).string()}), 0) << Stderr();
    const std::string before = test::ReadBytes(Index());

    const auto big = folder_ / "00_zenkoku_all_20261231.csv";
    test::WriteBytes(big, test::BulkText(Corporations(300000)));
    const pid_t cli = Start({"--import", big.string()});
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!Holds(Stderr(), "取り込み中") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ::kill(cli, SIGINT);
    const int exitCode = Wait(cli);
    if (exitCode == 0)
        GTEST_SKIP() << "the import ended before the interrupt arrived";
    EXPECT_EQ(exitCode, 3) << Stderr();
    EXPECT_TRUE(Holds(Stderr(), "The import was cancelled.")) << Stderr();
    EXPECT_TRUE(test::ReadBytes(Index()) == before);
    EXPECT_FALSE(fs::exists(Index().string() + ".new"));
}

TEST_F(CliIndex, ImportTakesTheSingleInstanceLock) {
    ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    InstanceLock window;
    ASSERT_TRUE(window.Acquired());
    EXPECT_EQ(Run({"--import", Zip("00_zenkoku_all_20261130.zip", Corporations(3)).string()}), 1);
    EXPECT_FALSE(fs::exists(Index()));
}

} // namespace
} // namespace quorrel
