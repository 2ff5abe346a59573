/*
 * Maps a system error number to a FailureCause a face can word, and packs it with the file and the
 * system's text into a FailureDetail.
 */
#include "base/Failure.h"

#include "base/SystemFile.h"

#include <cerrno>

namespace quorrel {

FailureCause CauseOfError(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return FailureCause::NoSpace;
    case EACCES:
    case EPERM:
    case EROFS:
        return FailureCause::NoPermission;
    case ENOENT:
    case ENOTDIR:
        return FailureCause::NotFound;
    case EBUSY:
    case ETXTBSY:
    case EWOULDBLOCK:
        return FailureCause::InUse;
    case EISDIR:
    case ESPIPE:
    case ENXIO:
        return FailureCause::NotRegularFile;
    default:
        return FailureCause::Other;
    }
}

FailureDetail SystemFailure(const std::filesystem::path& file, int error) {
    // An error of 0 gives Other with no system text, since the switch has no case for it and
    // SystemReason is skipped.
    return {CauseOfError(error), file, error != 0 ? SystemReason(error) : std::string()};
}

} // namespace quorrel
