#pragma once

// The progress of the local data's long work, an import of the register's bulk files and a run
// against the index: the record of where an import stands, and the throttle that picks, of the many
// reports such work gives, the few worth showing. A face only words what comes through.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quorrel {

// Where an import stands; reported at every piece of a file read and at each new step.
struct ImportProgress {
    enum class Step { Reading, Indexing, Saving };
    Step step = Step::Reading;
    std::size_t file = 0; // from 1
    std::size_t files = 0;
    std::string fileName;
    std::uint64_t done = 0; // bytes of the file read
    std::uint64_t total = 0;
    std::uint64_t rows = 0; // lines read by the import so far
};

using ImportProgressHandler = std::function<void(const ImportProgress&)>;

// The part of the current file read, in percent (0 while its size is unknown).
int FilePercent(const ImportProgress& progress);

// Where the whole import stands in thousandths: the files before this one and the part of this one
// read. -1 while the step has no measure of its own (the name index, the saving).
int ImportPermille(const ImportProgress& progress);

// Lets through at most one report an interval; a milestone always goes through, and so does the
// first report.
class ProgressThrottle {
public:
    using Clock = std::chrono::steady_clock;

    explicit ProgressThrottle(Clock::duration interval) : interval_(interval) {}

    // Whether a report is to be shown now; a true answer counts as shown.
    bool Due(bool milestone, Clock::time_point now = Clock::now());

private:
    Clock::duration interval_;
    std::optional<Clock::time_point> shownAt_;
};

// Which reports of an import are shown: the first of every file and step and the end of a file
// always; in between, as paced. A display that redraws in place is paced by time; a log by the tenths
// of a file, so that it keeps few lines and the same ones from one import to the next.
class ImportProgressThrottle {
public:
    static ImportProgressThrottle Every(std::chrono::milliseconds interval);
    static ImportProgressThrottle ByTenths();

    bool Due(const ImportProgress& progress,
             ProgressThrottle::Clock::time_point now = ProgressThrottle::Clock::now());

private:
    explicit ImportProgressThrottle(std::optional<std::chrono::milliseconds> interval);

    bool byTenths_;
    ProgressThrottle timer_;
    std::optional<ImportProgress> shown_;
};

// A handler for ImportBulkFiles that hands show only the reports throttle lets through.
ImportProgressHandler Throttled(ImportProgressThrottle throttle, ImportProgressHandler show);

} // namespace quorrel
