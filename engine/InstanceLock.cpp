#include "engine/InstanceLock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quorrel {

std::filesystem::path InstanceLock::File(const std::string& name) {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return std::filesystem::path(runtime) / (name + ".lock");
    // The temp folder is every user's: under a name of this user's own, another user's file (a stale
    // one, or one planted there) is never taken for this user's lock.
    return std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::geteuid()) + ".lock");
}

InstanceLock::InstanceLock(const std::string& name) {
    const auto file = File(name);
    // A link in its place is refused, not followed.
    FileDescriptor lockFile(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600));
    const int fd = lockFile.Get();
    std::string why;
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        failure_ = SystemFailure(file, errno);
        why = failure_.systemText;
    } else if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
        failure_ = {
            S_ISREG(status.st_mode) ? FailureCause::NoPermission : FailureCause::NotRegularFile, file, {}};
        why = "it is not a file of this user's";
    } else if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        fd_ = std::move(lockFile);
        state_ = State::Acquired;
        return;
    } else if (errno == EWOULDBLOCK) {
        state_ = State::HeldElsewhere;
    } else {
        failure_ = SystemFailure(file, errno);
        why = failure_.systemText;
    }
    if (state_ == State::Unavailable)
        problem_ = "the lock file " + file.string() + " cannot be used: " + why + ".";
}

// Closing the last descriptor of the lock file (fd_) releases the flock.
InstanceLock::~InstanceLock() = default;

} // namespace quorrel
