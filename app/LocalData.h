#pragma once

// What the window knows of the local data (the local index of the register's bulk files): whether
// there is one it can use, and what it holds.

#include "base/Failure.h"
#include "offline/CorpIndex.h"

#include <filesystem>
#include <optional>
#include <string>

namespace quorrel {

struct LocalDataState {
    std::optional<IndexInfo> info; // none when there is no usable index
    // Why an index that exists cannot be used: empty when there is none or it can be used.
    std::string problem;   // the engine's message
    FailureDetail failure; // the index file, and the cause where one is known
};

// Reads what the index holds; a missing or unusable index gives no info.
LocalDataState ReadLocalDataState(const std::filesystem::path& indexFile);

} // namespace quorrel
