#include "base/SystemFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace quorrel {

namespace {

IrregularFile KindOf(const struct stat& status) {
    if (S_ISDIR(status.st_mode))
        return IrregularFile::Folder;
    return S_ISREG(status.st_mode) ? IrregularFile::None : IrregularFile::PipeOrDevice;
}

} // namespace

IrregularFile KindOfIrregularFile(const std::filesystem::path& file) {
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 ? KindOf(status) : IrregularFile::None;
}

std::string IrregularFileReason(IrregularFile kind) {
    switch (kind) {
    case IrregularFile::None:
        break;
    case IrregularFile::Folder:
        return "it is a folder, not a file";
    case IrregularFile::PipeOrDevice:
        return "it is not a regular file but a pipe or a device";
    }
    return {};
}

std::string IrregularFileReason(const std::filesystem::path& file) {
    return IrregularFileReason(KindOfIrregularFile(file));
}

RegularFile OpenRegularFile(const std::filesystem::path& file, int flags, mode_t mode) {
    RegularFile opened;
    // Not blocking: a pipe opened for reading would wait for a writer, one opened for writing fails
    // at once (ENXIO) instead of waiting for a reader. A regular file reads and writes the same.
    opened.fd.Reset(::open(file.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode));
    if (!opened.fd.IsOpen()) {
        const int error = errno;
        // A pipe without a reader, a folder opened for writing: say what it is, not what open said.
        opened.irregular = KindOfIrregularFile(file);
        opened.failure = SystemFailure(file, error);
        if (opened.irregular != IrregularFile::None) {
            opened.problem = IrregularFileReason(opened.irregular);
            opened.failure.cause = FailureCause::NotRegularFile;
        } else {
            opened.problem = SystemReason(error);
        }
        return opened;
    }
    struct stat status {};
    if (::fstat(opened.fd.Get(), &status) != 0) {
        const int error = errno;
        opened.problem = SystemReason(error);
        opened.failure = SystemFailure(file, error);
        opened.fd.Reset();
        return opened;
    }
    opened.irregular = KindOf(status);
    if (opened.irregular != IrregularFile::None) {
        opened.problem = IrregularFileReason(opened.irregular);
        opened.failure = {FailureCause::NotRegularFile, file, {}};
        opened.fd.Reset();
        return opened;
    }
    ::fcntl(opened.fd.Get(), F_SETFL, ::fcntl(opened.fd.Get(), F_GETFL) & ~O_NONBLOCK);
    return opened;
}

} // namespace quorrel
