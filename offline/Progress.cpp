/*
 * Turns import reports into percentages and picks which of them reach the display.
 * ImportProgressThrottle remembers the last report it let through. It treats a new file or step,
 * or a file just finished, as a milestone, and paces the rest either by ProgressThrottle's clock
 * or by a change in the tenth of the file read. Throttled wraps a handler together with one
 * throttle whose state lives in the lambda.
 */
#include "offline/Progress.h"

#include <algorithm>
#include <utility>

namespace quorrel {

int FilePercent(const ImportProgress& progress) {
    if (progress.total == 0)
        return 0;
    // For example, 3 of 4 bytes gives 75; min caps the result at 100 should done pass total.
    return static_cast<int>(std::min<std::uint64_t>(progress.done * 100 / progress.total, 100));
}

int ImportPermille(const ImportProgress& progress) {
    if (progress.step != ImportProgress::Step::Reading || progress.files == 0 || progress.file == 0)
        return -1;
    const std::uint64_t ofFile =
        progress.total > 0 ? std::min<std::uint64_t>(progress.done * 1000 / progress.total, 1000) : 0;
    // For file 2 of 4, half read: ofFile is 500, and (1000 + 500) / 4 gives 375.
    return static_cast<int>(((progress.file - 1) * 1000 + ofFile) / progress.files);
}

bool ProgressThrottle::Due(bool milestone, Clock::time_point now) {
    // The first report always passes, because shownAt_ is still empty.
    if (!milestone && shownAt_ && now - *shownAt_ < interval_)
        return false;
    shownAt_ = now;
    return true;
}

ImportProgressThrottle::ImportProgressThrottle(std::optional<std::chrono::milliseconds> interval)
    : byTenths_(!interval), timer_(interval.value_or(std::chrono::milliseconds(0))) {}

ImportProgressThrottle ImportProgressThrottle::Every(std::chrono::milliseconds interval) {
    return ImportProgressThrottle(interval);
}

ImportProgressThrottle ImportProgressThrottle::ByTenths() {
    return ImportProgressThrottle(std::nullopt);
}

bool ImportProgressThrottle::Due(const ImportProgress& progress, ProgressThrottle::Clock::time_point now) {
    // newStage is true while nothing has been shown, which makes milestone true. The byTenths_
    // test below then stops short before it reads *shown_.
    const bool newStage = !shown_ || progress.step != shown_->step || progress.file != shown_->file;
    // The report that finishes a file is a milestone once; a repeat with the same done is not.
    const bool fileRead = !newStage && progress.step == ImportProgress::Step::Reading && progress.total > 0 &&
                          progress.done == progress.total && progress.done != shown_->done;
    const bool milestone = newStage || fileRead;
    bool due = false;
    if (byTenths_)
        due = milestone || FilePercent(progress) / 10 != FilePercent(*shown_) / 10;
    else
        due = timer_.Due(milestone, now);
    if (due)
        shown_ = progress;
    return due;
}

ImportProgressHandler Throttled(ImportProgressThrottle throttle, ImportProgressHandler show) {
    // The lambda is mutable because Due changes the throttle it holds, and each copy of the
    // handler carries its own throttle.
    return [throttle = std::move(throttle), show = std::move(show)](const ImportProgress& progress) mutable {
        if (throttle.Due(progress))
            show(progress);
    };
}

} // namespace quorrel
