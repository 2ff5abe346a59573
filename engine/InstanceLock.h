#pragma once

// The window's single-instance lock "Quorrel_to_csv": a lock file in $XDG_RUNTIME_DIR, else in the
// temp folder under a name of the user's own. (What guards the files of a data folder is
// DataFolderLock.)

#include "engine/FileLock.h"

#include <filesystem>
#include <string>

namespace quorrel {

class InstanceLock : public FileLock {
public:
    explicit InstanceLock(const std::string& name = "Quorrel_to_csv");

    // The lock file of name: in $XDG_RUNTIME_DIR, which belongs to the user, or in the shared temp
    // folder with the user's id in its name.
    static std::filesystem::path File(const std::string& name);
};

} // namespace quorrel
