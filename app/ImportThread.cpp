/*
 * Runs one bulk import on the worker thread and reports back only through Post, so the window's
 * callbacks run on the dispatcher's thread. Progress is throttled to one report per interval
 * before it is posted, and the import polls Terminated() to stop early. Every way the import can
 * end, thrown or not, becomes one ImportOutcome posted as the last step.
 */
#include "app/ImportThread.h"

#include <chrono>
#include <exception>
#include <utility>

namespace quorrel {

namespace {

// The bar moves smoothly at ten reports a second; more would only fill the window's queue.
constexpr auto kReportInterval = std::chrono::milliseconds(100);

} // namespace

ImportThread::ImportThread(Dispatcher& dispatcher, std::vector<std::filesystem::path> files,
                           std::filesystem::path indexFile, bool replace,
                           std::function<void(const ImportProgress&)> progressed,
                           std::function<void(const ImportOutcome&)> finished)
    : WorkerThread(dispatcher), files_(std::move(files)), indexFile_(std::move(indexFile)), replace_(replace),
      progressed_(std::move(progressed)), finished_(std::move(finished)) {}

ImportThread::~ImportThread() {
    WaitFor(); // before the members that Execute uses go
}

void ImportThread::Execute() {
    ImportOutcome outcome;
    try {
        outcome.info = ImportBulkFiles(
            files_,
            indexFile_,
            Throttled(ImportProgressThrottle::Every(kReportInterval),
                      [this](const ImportProgress& progress) {
                          // The callback is copied into the posted task, so the task does not
                          // reach back into this object when it runs on the other thread.
                          Post([progressed = progressed_, progress] { progressed(progress); });
                      }),
            [this] { return Terminated(); },
            ImportChoices{replace_, {}});
    } catch (const ImportNarrowsIndex& refusal) {
        // Handled first, as the one refusal that also carries both prefecture coverages for the
        // window.
        outcome.end = ImportOutcome::End::Refused;
        outcome.problem = refusal.Problem();
        outcome.message = refusal.what();
        outcome.indexCoverage = refusal.IndexCoverage();
        outcome.filesCoverage = refusal.FilesCoverage();
    } catch (const ImportRefused& refusal) {
        outcome.end = ImportOutcome::End::Refused;
        outcome.problem = refusal.Problem();
        outcome.message = refusal.what();
    } catch (const ImportFailed& failure) {
        outcome.end = ImportOutcome::End::Failed;
        outcome.problem = failure.Problem();
        outcome.message = failure.what();
    } catch (const std::exception& failure) {
        // Anything else that went wrong: the index is as it was either way.
        outcome.end = ImportOutcome::End::Failed;
        outcome.message = failure.what();
    } catch (...) {
        // An exception of no known type leaves problem and message empty.
        outcome.end = ImportOutcome::End::Failed;
    }
    Post([finished = finished_, outcome = std::move(outcome)] { finished(outcome); });
}

} // namespace quorrel
