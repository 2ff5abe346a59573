#pragma once

// The single-instance lock "Quorrel_to_csv": a flock()ed file in $XDG_RUNTIME_DIR, else the temp
// folder. The kernel releases it when the process ends, however it ends.

#include <string>

namespace quorrel {

class InstanceLock {
public:
    explicit InstanceLock(const std::string& name = "Quorrel_to_csv");
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another process holds the lock (or the lock file cannot be made).
    bool Acquired() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace quorrel
