#include "engine/InstanceLock.h"

#include <cstdlib>
#include <unistd.h>

namespace quorrel {

std::filesystem::path InstanceLock::File(const std::string& name) {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return std::filesystem::path(runtime) / (name + ".lock");
    // The temp folder is every user's: under a name of this user's own, another user's file (a stale
    // one, or one planted there) is never taken for this user's lock.
    return std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::geteuid()) + ".lock");
}

InstanceLock::InstanceLock(const std::string& name) : FileLock(File(name), Owner::ThisUserOnly, 0600) {}

} // namespace quorrel
