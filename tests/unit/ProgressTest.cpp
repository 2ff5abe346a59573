/*
 * Tests the pacing of progress reports and the arithmetic of import progress. Reading builds a
 * report for file `file` of two, and AtStep builds a finished read at a later step.
 * ProgressThrottle::Due lets the first report through, then one per interval, and every milestone
 * at any time. ImportProgressThrottle decides milestones from the reports themselves: a file's
 * end, a new file, or a new step. Throttled wraps a handler so that only due reports reach it.
 */
#include "offline/Progress.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quorrel {
namespace {

using namespace std::chrono_literals;
using Clock = ProgressThrottle::Clock;
using Step = ImportProgress::Step;

ImportProgress Reading(std::size_t file, std::uint64_t done, std::uint64_t total = 1000) {
    ImportProgress progress;
    progress.file = file;
    progress.files = 2;
    progress.done = done;
    progress.total = total;
    return progress;
}

ImportProgress AtStep(Step step) {
    ImportProgress progress = Reading(2, 1000);
    progress.step = step;
    return progress;
}

TEST(ProgressThrottle, LetsOneReportAnIntervalAndEveryMilestoneThrough) {
    ProgressThrottle throttle(50ms);
    const Clock::time_point start{};
    // The interval is measured from the last report shown, milestones included. After the
    // milestone at 49 ms, 98 ms is refused (49 ms later) and 99 ms passes (exactly 50 ms later).
    EXPECT_TRUE(throttle.Due(false, start)); // the first report
    EXPECT_FALSE(throttle.Due(false, start + 49ms));
    EXPECT_TRUE(throttle.Due(true, start + 49ms));
    EXPECT_FALSE(throttle.Due(false, start + 98ms)); // the milestone counted as shown
    EXPECT_TRUE(throttle.Due(false, start + 99ms));
}

// A run of reports of an import, 10 ms apart, and which of them each pace shows.
TEST(ImportProgressThrottle, ShowsEveryStageAndFileEndAndPacesTheRest) {
    const std::vector<ImportProgress> reports{Reading(1, 0),
                                              Reading(1, 50),
                                              Reading(1, 90),
                                              Reading(1, 120),
                                              Reading(1, 1000),
                                              Reading(2, 0),
                                              Reading(2, 100),
                                              Reading(2, 100),
                                              Reading(2, 999),
                                              Reading(2, 1000),
                                              AtStep(Step::Indexing),
                                              AtStep(Step::Indexing),
                                              AtStep(Step::Saving)};
    // Each report is stamped 10 ms after the one before, and the string marks each shown report
    // with x.
    const auto shown = [&reports](ImportProgressThrottle throttle) {
        std::string marks;
        Clock::time_point now{};
        for (const auto& report : reports) {
            marks += throttle.Due(report, now) ? 'x' : '.';
            now += 10ms;
        }
        return marks;
    };
    // With Every(25ms), done 120 at 30 ms and done 999 at 80 ms pass because 30 ms have gone by.
    // File ends, the new file and each new step pass as milestones. A repeat such as the second
    // 100 at 70 ms is held back.
    EXPECT_EQ(shown(ImportProgressThrottle::Every(25ms)), "x..xxx..xxx.x");
    // ByTenths instead shows the second file's 100 at 60 ms, because it reaches a new tenth. The
    // repeated 100 and the repeated Indexing step are still held back.
    EXPECT_EQ(shown(ImportProgressThrottle::ByTenths()), "x..xxxx.xxx.x");
}

TEST(ImportProgress, PermilleCoversAllFilesAndOnlyTheReading) {
    struct Case {
        const char* name;
        ImportProgress progress;
        int permille;
        int percent;
    };
    // Permille spreads the files evenly: half of file 2 of 2 gives (1000 + 500) / 2 = 750. A total
    // of 0 counts the current file as not yet begun, so no division by zero happens. Steps after
    // reading, and the default report with no file, give -1.
    const Case cases[] = {
        {"first file begun", Reading(1, 0), 0, 0},
        {"second file half read", Reading(2, 500), 750, 50},
        {"last file read", Reading(2, 1000), 1000, 100},
        {"size not yet known", Reading(2, 0, 0), 500, 0},
        {"the name index", AtStep(Step::Indexing), -1, 100},
        {"no file yet", ImportProgress{}, -1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ImportPermille(c.progress), c.permille) << c.name;
        EXPECT_EQ(FilePercent(c.progress), c.percent) << c.name;
    }
}

TEST(ImportProgress, ThrottledHandsOnOnlyTheReportsDue) {
    std::vector<std::uint64_t> shown;
    const ImportProgressHandler handler =
        Throttled(ImportProgressThrottle::ByTenths(),
                  [&shown](const ImportProgress& progress) { shown.push_back(progress.done); });
    for (std::uint64_t done = 0; done <= 1000; done += 50)
        handler(Reading(1, done));
    // Of the 21 reports in steps of 50, only those that reach a new tenth are shown: eleven, from
    // 0 to 1000.
    EXPECT_EQ(shown, (std::vector<std::uint64_t>{0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}));
}

} // namespace
} // namespace quorrel
