#pragma once

// The data layout of a program with no db/ beside its executable, as the tests look at it.

#include "engine/DataPaths.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace quorrel::test {

// The layout in this environment.
inline DataLayout LayoutWith(const std::map<std::string, std::string>& environment) {
    return ResolveDataLayout(
        "/nonexistent/bin", [environment](const char* name) -> std::optional<std::string> {
            const auto found = environment.find(name);
            return found == environment.end() ? std::nullopt : std::optional<std::string>(found->second);
        });
}

// The layout of a program run with QUORREL_DB_DIR=folder.
inline DataLayout FolderLayout(const std::filesystem::path& folder) {
    return LayoutWith({{"QUORREL_DB_DIR", folder.string()}});
}

} // namespace quorrel::test
