/*
 * Checks OpenRegularFile and IrregularFileReason on a regular file, a missing file, a FIFO, a
 * symbolic link to it, a device and a folder. Each case states whether a descriptor opens, which
 * IrregularFile kind is reported, and a fragment expected in the problem text.
 */
#include "base/SystemFile.h"

#include "tests/support/TemporaryFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace quorrel {
namespace {

namespace fs = std::filesystem;

// Every open here would wait for good on the pipe if it were a plain open().
TEST(OpenRegularFile, OpensRegularFilesOnlyAndNeverWaits) {
    const test::TemporaryFolder folder;
    test::WriteBytes(folder / "file", "x");
    // A FIFO with no writer is the case where a blocking open would not return.
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    // The link shows the kind is judged on what the link resolves to, not on the link itself.
    fs::create_symlink(folder / "pipe", folder / "link-to-pipe");
    const struct {
        const char* name;
        fs::path file;
        int flags;
        IrregularFile irregular;
        const char* problem; // empty: opened
    } cases[] = {
        {"RegularFileRead", folder / "file", O_RDONLY, IrregularFile::None, ""},
        {"RegularFileWritten", folder / "file", O_WRONLY | O_TRUNC, IrregularFile::None, ""},
        {"MissingFileCreated", folder / "new", O_WRONLY | O_CREAT, IrregularFile::None, ""},
        {"MissingFileRead", folder / "none", O_RDONLY, IrregularFile::None, "No such file"},
        {"PipeRead", folder / "pipe", O_RDONLY, IrregularFile::PipeOrDevice, "a pipe or a device"},
        {"PipeWritten",
         folder / "pipe",
         O_WRONLY | O_CREAT | O_TRUNC,
         IrregularFile::PipeOrDevice,
         "a pipe or a device"},
        {"LinkToAPipe", folder / "link-to-pipe", O_RDONLY, IrregularFile::PipeOrDevice, "a pipe or a device"},
        {"Device", "/dev/null", O_WRONLY, IrregularFile::PipeOrDevice, "a pipe or a device"},
        {"FolderRead", folder.Path(), O_RDONLY, IrregularFile::Folder, "a folder"},
        {"FolderWritten", folder.Path(), O_WRONLY, IrregularFile::Folder, "a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RegularFile opened = OpenRegularFile(c.file, c.flags);
        // An empty problem in the table stands for success, so it must match exactly the cases
        // with an open descriptor.
        EXPECT_EQ(opened.fd.IsOpen(), std::string(c.problem).empty());
        EXPECT_EQ(opened.irregular, c.irregular);
        // find of an empty string returns 0, so for the success cases this passes whatever the
        // problem text holds.
        EXPECT_NE(opened.problem.find(c.problem), std::string::npos) << opened.problem;
        // IrregularFileReason is empty only for the None kinds, the missing file included.
        EXPECT_EQ(IrregularFileReason(c.file).empty(), c.irregular == IrregularFile::None);
        if (opened.fd.IsOpen()) {
            // The returned descriptor must not be left non-blocking, so later reads and writes
            // behave as usual.
            EXPECT_EQ(::fcntl(opened.fd.Get(), F_GETFL) & O_NONBLOCK, 0) << "an ordinary descriptor";
        }
    }
}

} // namespace
} // namespace quorrel
