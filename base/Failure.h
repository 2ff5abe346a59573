#pragma once

// Why work on a file failed, in terms that each face words in its own language: the common causes a
// user can act on, the file concerned and the system's own text. An error carries this beside its
// message (what()), which is the batch tool's English sentence; the window words the cause instead.

#include <filesystem>
#include <stdexcept>
#include <string>

namespace quorrel {

enum class FailureCause {
    Other,          // none of the below; the error's message says what
    NoSpace,        // the disk, the user's quota or the file size limit is full
    NoPermission,   // access is denied, or the file or its file system is read-only
    NotFound,       // the file, or a folder of its path, does not exist
    InUse,          // another program holds the file (busy, or locked)
    NotRegularFile, // a folder, a pipe or a device stands where a file belongs
};

// The cause of a system error number (errno).
FailureCause CauseOfError(int error);

struct FailureDetail {
    FailureCause cause = FailureCause::Other;
    std::filesystem::path file; // the file concerned; may be empty
    std::string systemText;     // what the system said ("No space left on device"); may be empty
};

// The failure of a system call on file, from its error number (errno).
FailureDetail SystemFailure(const std::filesystem::path& file, int error);

// An error whose cause a face can word. what() is the message as the batch tool shows it.
class CausedError : public std::runtime_error {
public:
    CausedError(const std::string& message, FailureDetail detail)
        : std::runtime_error(message), detail_(std::move(detail)) {}
    const FailureDetail& Detail() const { return detail_; }

private:
    FailureDetail detail_;
};

} // namespace quorrel
