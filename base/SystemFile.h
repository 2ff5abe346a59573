#pragma once

// The system's side of file access: a file descriptor with an owner, what the system said when a
// call failed, and the opening of a file that must be a regular one.

#include "base/Failure.h"

#include <filesystem>
#include <string>
#include <sys/types.h>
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
    // Gives the descriptor up without closing it, to its new owner.
    int Release() { return std::exchange(fd_, -1); }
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

// What a path names other than a regular file. A pipe without its other end, or a device, would
// hold a plain open() for good (and the signals that should stop the program with it).
enum class IrregularFile {
    None,         // a regular file, a link to one, or nothing at all
    Folder,       // "it is a folder, not a file"
    PipeOrDevice, // "it is not a regular file but a pipe or a device"
};

// What file is, looked at without opening it (links followed). None also when it cannot be looked at:
// its open says why.
IrregularFile KindOfIrregularFile(const std::filesystem::path& file);

// The words for a kind that is not a regular file; empty for None.
std::string IrregularFileReason(IrregularFile kind);

// IrregularFileReason(KindOfIrregularFile(file)).
std::string IrregularFileReason(const std::filesystem::path& file);

// A file opened only when it is a regular file.
struct RegularFile {
    FileDescriptor fd;                             // open when the file is a regular one
    IrregularFile irregular = IrregularFile::None; // what it is instead, when it is no regular file
    std::string problem;                           // why it is not open: the system's reason or the kind's
    FailureDetail failure;                         // the same, for a face to word (NotRegularFile, ...)
};

// Opens file with flags (O_RDONLY, O_WRONLY | O_CREAT | O_TRUNC, ...) without ever waiting: a pipe
// or a device is refused, not opened for use, and a folder too. mode is for a file that is created.
RegularFile OpenRegularFile(const std::filesystem::path& file, int flags, mode_t mode = 0644);

} // namespace quorrel
