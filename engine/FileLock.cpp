#include "engine/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <tuple>
#include <utility>

namespace quorrel {

namespace {

// The lock file opened for locking. A link in its place is refused, not followed; a file the user
// may only read (a folder shared read-only) is locked all the same, as flock() allows.
FileDescriptor OpenLockFile(const std::filesystem::path& file, mode_t mode) {
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
    FileDescriptor fd(::open(file.c_str(), O_RDWR | O_CREAT | kFlags, mode));
    if (!fd.IsOpen() && (errno == EACCES || errno == EROFS)) {
        const int error = errno;
        fd.Reset(::open(file.c_str(), O_RDONLY | kFlags));
        if (!fd.IsOpen())
            errno = error;
    }
    return fd;
}

// Why the lock file cannot be opened: the failure as the system gave it, with the cause it names, and
// words that say more than the system's where there are some.
std::pair<FailureDetail, std::string> OpenFailure(const std::filesystem::path& file, int error) {
    FailureDetail failure = SystemFailure(file, error);
    struct stat status {};
    if (error == ELOOP && ::lstat(file.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        failure.cause = FailureCause::NotRegularFile;
        return {failure, "it is a link, which a lock file may not be"};
    }
    if (error == ENOENT && ::stat(file.parent_path().c_str(), &status) != 0)
        return {failure, "its folder " + file.parent_path().string() + " does not exist"};
    if (const auto kind = KindOfIrregularFile(file); kind != IrregularFile::None) {
        failure.cause = FailureCause::NotRegularFile;
        return {failure, IrregularFileReason(kind)};
    }
    return {failure, failure.systemText};
}

} // namespace

FileLock::FileLock(std::filesystem::path file, Owner owner, mode_t mode) : file_(std::move(file)) {
    FileDescriptor lockFile = OpenLockFile(file_, mode);
    const int fd = lockFile.Get();
    std::string why;
    struct stat status {};
    if (fd < 0) {
        std::tie(failure_, why) = OpenFailure(file_, errno);
    } else if (::fstat(fd, &status) != 0) {
        failure_ = SystemFailure(file_, errno);
        why = failure_.systemText;
    } else if (!S_ISREG(status.st_mode)) {
        failure_ = {FailureCause::NotRegularFile, file_, {}};
        why = IrregularFileReason(S_ISDIR(status.st_mode) ? IrregularFile::Folder
                                                          : IrregularFile::PipeOrDevice);
    } else if (owner == Owner::ThisUserOnly && status.st_uid != ::geteuid()) {
        failure_ = {FailureCause::NoPermission, file_, {}};
        why = "it is not a file of this user's";
    } else if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        fd_ = std::move(lockFile);
        state_ = State::Acquired;
        return;
    } else if (errno == EWOULDBLOCK) {
        state_ = State::HeldElsewhere;
        return;
    } else {
        failure_ = SystemFailure(file_, errno);
        why = failure_.systemText;
    }
    problem_ = "the lock file " + file_.string() + " cannot be used: " + why + ".";
}

} // namespace quorrel
