#pragma once

// The single-instance lock "Quorrel_to_csv": a flock()ed file in $XDG_RUNTIME_DIR, else in the temp
// folder under a name of the user's own. The kernel releases it when the process ends, however it
// ends.

#include "base/Failure.h"
#include "base/SystemFile.h"

#include <filesystem>
#include <string>

namespace quorrel {

class InstanceLock {
public:
    enum class State {
        Acquired,
        HeldElsewhere, // another Quorrel of this user holds it
        Unavailable,   // the lock file cannot be opened or locked (Problem says why)
    };

    explicit InstanceLock(const std::string& name = "Quorrel_to_csv");
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State Status() const { return state_; }
    bool Acquired() const { return state_ == State::Acquired; }
    // Which file, and what the system said, when the lock is Unavailable; empty otherwise.
    const std::string& Problem() const { return problem_; }
    // The same for a face to word: the lock file, the cause, the system's text.
    const FailureDetail& Failure() const { return failure_; }

    // The lock file of name: in $XDG_RUNTIME_DIR, which belongs to the user, or in the shared temp
    // folder with the user's id in its name.
    static std::filesystem::path File(const std::string& name);

private:
    FileDescriptor fd_;
    State state_ = State::Unavailable;
    std::string problem_;
    FailureDetail failure_;
};

} // namespace quorrel
