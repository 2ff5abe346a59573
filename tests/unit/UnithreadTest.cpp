/*
 * Runs TMyThread end to end on small list files whose rows send nothing to the site.
 * RecordingFrontEnd captures progress and the outcome. Run starts the worker and pumps a
 * QueueDispatcher on the test thread until FinishRun arrives or 30 seconds pass, then checks that
 * the scratch file is gone. Output reads the saved CSV back from cp932 into UTF-8. The last test
 * hands the worker a dispatcher that drops every step, to show the run stops rather than waits.
 */
#include "engine/Unithread.h"

#include "base/Cp932Text.h"
#include "engine/OutputFile.h"
#include "engine/QueueDispatcher.h"
#include "refdb/AreaCityStore.h"
#include "tests/support/TemporaryFolder.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>

namespace quorrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Records what the worker reports; its store names a database file that does not exist.
class RecordingFrontEnd : public RunFrontEnd {
public:
    // Any lookup that needs the store fails, because its database file is never created; the
    // database-error test relies on this.
    explicit RecordingFrontEnd(const fs::path& database) : store_(database) {}
    void BeginProgress(int rowTotal) override { begunWith = rowTotal; }
    void StepProgress(int rowsDone, int rowTotal) override {
        // Each step is kept as its status text, so the tests compare the exact progress lines.
        steps.push_back(ProgressStatusText(rowsDone, rowTotal));
    }
    void FinishRun(const RunOutcome& result) override { outcome = result; }
    AreaCityStore& Store() override { return store_; }

    std::optional<int> begunWith;
    std::vector<std::string> steps;
    std::optional<RunOutcome> outcome;

private:
    AreaCityStore store_;
};

// Runs of the worker on rows that send nothing to the site: such a row lacks its name or address
// and has no corporate number.
class WorkerRun : public testing::Test {
protected:
    void SetUp() override {
        settings_.scratchFile = folder_ / "tmp.dat";
        settings_.listFileName = folder_ / "list.csv";
        settings_.saveFileName = folder_ / "out.csv";
        settings_.rowHeader = true;
        // The roles take list columns 0, 1 and 2. The lists below put the name first and the
        // address second.
        settings_.cellCol = {0, 1, 2};
    }

    void WriteList(const std::string& utf8) {
        // The list is stored in cp932, as the worker reads it.
        std::ofstream(settings_.listFileName, std::ios::binary) << cp932::FromUtf8(utf8);
    }

    RecordingFrontEnd& Run() {
        frontEnd_ = std::make_unique<RecordingFrontEnd>(folder_ / "missing.db");
        // A stale scratch file is written before each run. The later check that it is gone then
        // shows the worker removes it, not merely that it was never made.
        std::ofstream(folder_ / "tmp.dat") << "page of an earlier run";
        QueueDispatcher dispatcher;
        TMyThread worker(dispatcher, *frontEnd_, settings_);
        worker.Start();
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        // Steps the worker hands over run only here, on the test thread. Without this pumping, a
        // synchronized step would never run.
        while (!frontEnd_->outcome && std::chrono::steady_clock::now() < deadline)
            dispatcher.RunPending(10ms);
        EXPECT_TRUE(frontEnd_->outcome.has_value()) << "FinishRun never came";
        EXPECT_FALSE(fs::exists(folder_ / "tmp.dat")) << "the scratch file outlived the run";
        return *frontEnd_;
    }

    std::string Output() const {
        std::ifstream in(settings_.saveFileName, std::ios::binary);
        return cp932::ToUtf8(
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }

    const test::TemporaryFolder folder_;
    RunSettings settings_;
    std::unique_ptr<RecordingFrontEnd> frontEnd_;
};

// Every output starts with this CRLF-ended header, even when no row is written.
const std::string kHeader = "\"法人番号\",\"会社名\",\"住所\",\"取得元URL\"\r\n";

// The list mixes LF and CRLF endings, has a line of blanks, a quoted cell holding a comma, and a
// last line with no line end. The blank line counts as a row and gets a step, so begunWith is 4,
// but only three lines are written. "(株)" comes out as "（株）".
TEST_F(WorkerRun, WritesOneLinePerNonEmptyRowAndStepsForEveryLine) {
    WriteList("名前,住所,番号\r\n"
              "(株)あおば,,\n"
              "   \n"
              ",\"東京都,千代田区\"\r\n"
              "\"名前だけ\"\"\"");
    const auto& frontEnd = Run();
    EXPECT_EQ(frontEnd.outcome->end, RunEnd::Normal);
    EXPECT_EQ(frontEnd.begunWith, 4);
    EXPECT_EQ(frontEnd.steps,
              (std::vector<std::string>{"電話番号リストより 1件/4件 処理中...",
                                        "電話番号リストより 2件/4件 処理中...",
                                        "電話番号リストより 3件/4件 処理中...",
                                        "電話番号リストより 4件/4件 処理中..."}));
    EXPECT_EQ(Output(),
              kHeader + "\"\",\"（株）あおば\",\"\",\"\"\r\n"
                        "\"\",\"\",\"東京都,千代田区\",\"\"\r\n"
                        "\"\",\"名前だけ\",\"\",\"\"\r\n");
}

// With rowHeader off both lines are rows: begunWith is 2 and both are written.
TEST_F(WorkerRun, WithoutHeaderTheFirstLineIsARow) {
    settings_.rowHeader = false;
    WriteList("a\nb\n");
    const auto& frontEnd = Run();
    EXPECT_EQ(frontEnd.begunWith, 2);
    EXPECT_EQ(Output(), kHeader + "\"\",\"a\",\"\",\"\"\r\n\"\",\"b\",\"\",\"\"\r\n");
}

// A header alone begins progress at 0 and takes no steps.
TEST_F(WorkerRun, ListOfOnlyAHeaderGivesOnlyTheHeader) {
    WriteList("名前,住所\n");
    const auto& frontEnd = Run();
    EXPECT_EQ(frontEnd.begunWith, 0);
    EXPECT_TRUE(frontEnd.steps.empty());
    EXPECT_EQ(Output(), kHeader);
}

// The header is still written, but progress never begins.
TEST_F(WorkerRun, UnreadableListEndsTheRunWithAMessage) {
    const auto& frontEnd = Run(); // no list file written
    EXPECT_EQ(frontEnd.outcome->end, RunEnd::ListFileUnreadable);
    EXPECT_FALSE(frontEnd.outcome->message.empty());
    EXPECT_FALSE(frontEnd.begunWith.has_value());
    EXPECT_EQ(Output(), kHeader);
}

// The message must name the output file that could not be made.
TEST_F(WorkerRun, OutputThatCannotBeCreatedEndsTheRunWithAMessage) {
    WriteList("a\n");
    settings_.saveFileName = folder_ / "no-such-folder" / "out.csv";
    const auto& frontEnd = Run();
    EXPECT_EQ(frontEnd.outcome->end, RunEnd::OutputFileFailed);
    EXPECT_NE(frontEnd.outcome->message.find("out.csv"), std::string::npos);
}

TEST_F(WorkerRun, DatabaseErrorOfALookupEndsTheRunAfterWritingTheRow) {
    // The address has no prefecture, so its city's prefecture is asked of the (missing) database
    // before any request goes out.
    WriteList("名前,住所\nあおば,大阪市北区梅田１丁目\nさくら,\n");
    const auto& frontEnd = Run();
    EXPECT_EQ(frontEnd.outcome->end, RunEnd::ReferenceDatabaseFailed);
    EXPECT_FALSE(frontEnd.outcome->message.empty());
    // Only the first row's step arrives. Its line is written before the run ends, and the second
    // row is never reached.
    EXPECT_EQ(frontEnd.steps.size(), 1u);
    EXPECT_EQ(Output(), kHeader + "\"\",\"あおば\",\"大阪市北区梅田１丁目\",\"\"\r\n");
}

// The front end is gone before the run ends (its steps are dropped unrun): the worker stops after the
// row in progress instead of waiting for ever, and leaves no scratch file behind.
TEST_F(WorkerRun, AFrontEndThatDropsItsStepsStopsTheRun) {
    WriteList("名前,住所\na\nb\nc\n");
    frontEnd_ = std::make_unique<RecordingFrontEnd>(folder_ / "missing.db");
    struct : Dispatcher {
        // Setting the parameter to nullptr destroys the only copy of the step, so it never runs.
        void Dispatch(std::function<void()> step) override { step = nullptr; }
    } gone;
    TMyThread worker(gone, *frontEnd_, settings_);
    worker.Start();
    // No pumping is needed here: with no step ever run, the worker has to end on its own.
    worker.WaitFor();
    EXPECT_TRUE(worker.Terminated());
    EXPECT_FALSE(frontEnd_->outcome.has_value());
    EXPECT_EQ(Output(), kHeader); // BeginProgress was dropped: no row was looked up
    EXPECT_FALSE(fs::exists(folder_ / "tmp.dat"));
}

} // namespace
} // namespace quorrel
