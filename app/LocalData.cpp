/*
 * Opens the index only to read its summary. A missing index leaves the state empty, and any other
 * failure keeps the engine's message with the index file, and with cause Other when the error
 * gives no detail.
 */
#include "app/LocalData.h"

namespace quorrel {

LocalDataState ReadLocalDataState(const std::filesystem::path& indexFile) {
    LocalDataState state;
    try {
        state.info = CorpIndex(indexFile).Info();
    } catch (const IndexMissing&) {
        // No local data yet: nothing to report.
    } catch (const IndexError& failure) {
        state.problem = failure.what();
        state.failure = failure.Detail();
    } catch (const std::exception& failure) {
        state.problem = failure.what();
        state.failure = {FailureCause::Other, indexFile, {}};
    }
    return state;
}

} // namespace quorrel
