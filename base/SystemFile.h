#pragma once

// The system's side of file access: a file descriptor with an owner, and what the system said when
// a call failed.

#include <string>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace quorrel {

// Owns one file descriptor (or none, -1) and closes it when it goes.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { Reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    // Closes the descriptor held, if any, and takes fd.
    void Reset(int fd = -1) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// The system's text for an error number (errno): "No such file or directory".
inline std::string SystemReason(int error) {
    return std::error_code(error, std::system_category()).message();
}

} // namespace quorrel
