/*
 * Tests where InstanceLock puts its lock file and how it reports each outcome. The fixture saves
 * XDG_RUNTIME_DIR and TMPDIR, points TMPDIR at a private folder, and restores or unsets both
 * afterwards; each test then decides whether XDG_RUNTIME_DIR is set. With it, the lock lives in
 * the runtime folder. Without it, the lock goes in the temp folder under a name carrying the
 * effective user id, so another user's lock on the shared name does not block. Two locks in one
 * process contend, and the second reports HeldElsewhere until the first is destroyed.
 */
#include "engine/InstanceLock.h"

#include "tests/support/TemporaryFolder.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

namespace quorrel {
namespace {

namespace fs = std::filesystem;

// Points XDG_RUNTIME_DIR and TMPDIR at folders of the test's own.
class InstanceLockFolders : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder_ / "runtime");
        fs::create_directories(folder_ / "tmp");
        // Saved before any change, so TearDown restores what the process had, including a
        // variable's absence.
        Remember("XDG_RUNTIME_DIR");
        Remember("TMPDIR");
        ::setenv("TMPDIR", (folder_ / "tmp").c_str(), 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name, value->c_str(), 1);
            else
                ::unsetenv(name);
        }
    }
    void Remember(const char* name) {
        const char* value = std::getenv(name);
        saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    fs::path SharedTemp() const { return folder_ / "tmp"; }
    fs::path UserTempLock() const {
        // The name InstanceLock::File is expected to give without a runtime folder: the program
        // name, a dash, then the effective user id.
        return SharedTemp() / ("Quorrel_to_csv-" + std::to_string(::geteuid()) + ".lock");
    }

    const test::TemporaryFolder folder_;
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(InstanceLockFolders, TheRuntimeFolderOrAUserNameInTheSharedTempFolder) {
    ::setenv("XDG_RUNTIME_DIR", (folder_ / "runtime").c_str(), 1);
    EXPECT_EQ(InstanceLock::File("Quorrel_to_csv"), folder_ / "runtime" / "Quorrel_to_csv.lock");
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(InstanceLock::File("Quorrel_to_csv"), UserTempLock());
}

TEST_F(InstanceLockFolders, AnotherUsersLockInTheSharedTempFolderIsNotOurs) {
    ::unsetenv("XDG_RUNTIME_DIR");
    // The name every user shared, held by a process of someone else.
    const int other = ::open((SharedTemp() / "Quorrel_to_csv.lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    {
        InstanceLock lock;
        EXPECT_EQ(lock.Status(), InstanceLock::State::Acquired);
        InstanceLock second;
        // A lock already held is a state, not a failure, so Problem stays empty.
        EXPECT_EQ(second.Status(), InstanceLock::State::HeldElsewhere);
        EXPECT_EQ(second.Problem(), "");
    }
    EXPECT_TRUE(InstanceLock().Acquired()) << "released with its owner";
    ::close(other);
}

TEST_F(InstanceLockFolders, ALockFileThatCannotBeUsedIsSaidSo) {
    ::unsetenv("XDG_RUNTIME_DIR");
    // A symbolic link where the lock file should be must make the lock Unavailable, with the path
    // in its message. The link must not be followed to create its target.
    fs::create_symlink(folder_ / "elsewhere", UserTempLock()); // planted in the user's place
    InstanceLock link;
    EXPECT_EQ(link.Status(), InstanceLock::State::Unavailable);
    EXPECT_NE(link.Problem().find(UserTempLock().string()), std::string::npos) << link.Problem();
    EXPECT_EQ(link.Failure().file, UserTempLock());
    EXPECT_FALSE(link.Failure().systemText.empty());
    EXPECT_FALSE(fs::exists(folder_ / "elsewhere"));

    if (::geteuid() == 0) { // only root can give a file to another user
        fs::remove(UserTempLock());
        std::ofstream(UserTempLock()) << "";
        ASSERT_EQ(::chown(UserTempLock().c_str(), 65534, 65534), 0);
        InstanceLock foreign;
        EXPECT_EQ(foreign.Status(), InstanceLock::State::Unavailable);
        EXPECT_NE(foreign.Problem().find("not a file of this user's"), std::string::npos)
            << foreign.Problem();
        EXPECT_EQ(foreign.Failure().cause, FailureCause::NoPermission);
    }
}

} // namespace
} // namespace quorrel
