#pragma once

// A lock that one process at a time holds: a flock()ed file. The kernel releases it when the process
// ends, however it ends, so a lock is never left behind.

#include "base/Failure.h"
#include "base/SystemFile.h"

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace quorrel {

class FileLock {
public:
    enum class State {
        Acquired,
        HeldElsewhere, // another process holds it
        Unavailable,   // the lock file cannot be opened or locked (Problem says why)
    };
    enum class Owner {
        Anyone,       // a file in a folder of the user's own
        ThisUserOnly, // a file in a folder every user may write to
    };

    // Takes the lock of file, making the file (with mode) when it is missing; never waits.
    FileLock(std::filesystem::path file, Owner owner, mode_t mode);
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    State Status() const { return state_; }
    bool Acquired() const { return state_ == State::Acquired; }
    const std::filesystem::path& LockFile() const { return file_; }
    // "the lock file ... cannot be used: <why>." when the lock is Unavailable; empty otherwise.
    const std::string& Problem() const { return problem_; }
    // The same for a face to word: the cause, the lock file, the system's text.
    const FailureDetail& Failure() const { return failure_; }

private:
    std::filesystem::path file_;
    FileDescriptor fd_; // closing the last descriptor of the file releases the flock
    State state_ = State::Unavailable;
    std::string problem_;
    FailureDetail failure_;
};

} // namespace quorrel
