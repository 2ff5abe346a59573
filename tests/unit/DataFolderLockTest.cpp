/*
 * Tests DataFolderLock, which holds qrl.lock in the folder a DataLayout names. The tests check one
 * holder per folder, with a second attempt reporting HeldElsewhere, and separate folders locked
 * side by side. The lock must be released when its holder is destroyed. When the lock path is not
 * a usable regular file, the result must be Unavailable, with a named cause and a message.
 */
#include "engine/DataFolderLock.h"

#include "tests/support/DataFolderLayout.h"
#include "tests/support/TemporaryFolder.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

namespace quorrel {
namespace {

namespace fs = std::filesystem;

// Checks a piece of Problem() text without fixing its whole wording.
bool Holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(DataFolderLock, OneHolderPerDataFolderAndFoldersApartSideBySide) {
    const test::TemporaryFolder root;
    fs::create_directories(root / "a");
    fs::create_directories(root / "b");
    {
        const DataFolderLock first(test::FolderLayout(root / "a"));
        ASSERT_TRUE(first.Acquired()) << first.Problem();
        EXPECT_EQ(first.LockFile(), root / "a" / "qrl.lock");
        EXPECT_EQ(first.Folder(), root / "a");

        const DataFolderLock second(test::FolderLayout(root / "a"));
        EXPECT_EQ(second.Status(), FileLock::State::HeldElsewhere);
        // Being held elsewhere is an expected outcome, not an error, so Problem stays empty.
        EXPECT_EQ(second.Problem(), "");

        const DataFolderLock apart(test::FolderLayout(root / "b"));
        EXPECT_TRUE(apart.Acquired()) << apart.Problem();

        // Installed, the lock lies in the data folder beside the index, which it makes first; the
        // settings and the scratch file of the same user, in other folders, come under it too.
        const DataLayout installed = test::LayoutWith({{"HOME", (root / "home").string()}});
        const DataFolderLock user(installed);
        EXPECT_TRUE(user.Acquired()) << user.Problem();
        EXPECT_EQ(user.LockFile(), root / "home" / ".local" / "share" / "quorrel" / "qrl.lock");
        EXPECT_EQ(user.LockFile().parent_path(), installed.corpIndexFile.parent_path());
        EXPECT_EQ(DataFolderLock(installed).Status(), FileLock::State::HeldElsewhere);
    }
    // Leaving the block destroys every holder, so a new lock on the same folder must succeed.
    EXPECT_TRUE(DataFolderLock(test::FolderLayout(root / "a")).Acquired()) << "released with its holder";
}

// Each case spoils the lock path in its own way. It then expects Unavailable, a message naming the
// path and the reason, and the matching FailureCause. The link points at a missing target, so
// finding that target absent afterwards shows the link was not followed.
TEST(DataFolderLock, AnUnusableLockIsNamedAsSuch) {
    const test::TemporaryFolder root;
    const struct {
        const char* name;
        std::function<void(const fs::path& folder)> make;
        const char* why;
        FailureCause cause;
    } cases[] = {
        {"Link",
         [](const fs::path& f) { fs::create_symlink(f / "elsewhere", f / "qrl.lock"); },
         "it is a link",
         FailureCause::NotRegularFile},
        {"Folder",
         [](const fs::path& f) { fs::create_directory(f / "qrl.lock"); },
         "it is a folder",
         FailureCause::NotRegularFile},
        {"Pipe",
         [](const fs::path& f) { ::mkfifo((f / "qrl.lock").c_str(), 0600); },
         "it is not a regular file but a pipe or a device",
         FailureCause::NotRegularFile},
        {"NoDataFolder", [](const fs::path& f) { fs::remove(f); }, "does not exist", FailureCause::NotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, so no two cases share a lock path.
        const fs::path folder = root / c.name;
        fs::create_directories(folder);
        c.make(folder);
        const DataFolderLock lock(test::FolderLayout(folder));
        EXPECT_EQ(lock.Status(), FileLock::State::Unavailable);
        const std::string problem = lock.Problem();
        EXPECT_TRUE(Holds(problem, "the lock file " + (folder / "qrl.lock").string() + " cannot be used: "))
            << problem;
        EXPECT_TRUE(Holds(problem, c.why)) << problem;
        EXPECT_EQ(lock.Failure().cause, c.cause);
        EXPECT_FALSE(fs::exists(folder / "elsewhere")) << "a link is not followed";
    }
}

} // namespace
} // namespace quorrel
