/*
 * Checks how ResolveDataLayout chooses among Override (a non-empty QUORREL_DB_DIR), Portable (a db
 * folder beside the executable) and Installed (everything else), and where each choice puts the
 * settings, reference, scratch and corporate-index files. Each case builds a fake executable
 * folder inside a TemporaryFolder. It passes the resolver a table instead of the process
 * environment, so no test reads or touches the real home. WithFolderMade is then checked for which
 * folders it creates and with what permissions. A last test runs CurrentDataLayout against the
 * real process environment and executable.
 */
#include "engine/DataPaths.h"

#include "tests/support/TemporaryFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace quorrel {
namespace {

namespace fs = std::filesystem;

// A fake installation under a temporary root: the executable's folder is root/prefix/bin, with or
// without db/ beside it; the environment is a table. "@" in the table and in the expected paths
// stands for the root.
struct LayoutCase {
    const char* name;
    bool dbFolder; // root/prefix/bin/db exists
    // Variable name to value; a name missing from the map reads as unset, while a name mapped to
    // "" reads as an empty string.
    std::map<std::string, std::string> environment;
    DataLayoutKind kind;
    // Expected file paths, each written with '@' for the temporary root.
    const char* settings;
    const char* reference;
    const char* scratch;
    // The parent of this path is also expected to be dataFolder, and the lock file is expected
    // inside that folder.
    const char* corpIndex;
};

// Precedence shown by the cases: a non-empty QUORREL_DB_DIR beats a db folder, a db folder beats
// the XDG variables, and unset, empty or relative XDG values fall back to HOME/.config,
// HOME/.cache and HOME/.local/share. In every Installed case the reference database comes from
// prefix/share/quorrel, found from the executable folder and not from the environment.
const LayoutCase kLayoutCases[] = {
    {"PortableWhenDbBesideExecutable",
     true,
     {{"HOME", "@/home"}, {"XDG_CONFIG_HOME", "@/config"}},
     DataLayoutKind::Portable,
     "@/prefix/bin/db/qrl.ini",
     "@/prefix/bin/db/qrl_data.db",
     "@/prefix/bin/db/tmp.dat",
     "@/prefix/bin/db/qrl_corp.db"},
    {"InstalledFollowsXdgVariables",
     false,
     {{"HOME", "@/home"},
      {"XDG_CONFIG_HOME", "@/config"},
      {"XDG_DATA_HOME", "@/data"},
      {"XDG_CACHE_HOME", "@/cache"}},
     DataLayoutKind::Installed,
     "@/config/quorrel/qrl.ini",
     "@/prefix/share/quorrel/qrl_data.db",
     "@/cache/quorrel/tmp.dat",
     "@/data/quorrel/qrl_corp.db"},
    {"InstalledDefaultsBelowHome",
     false,
     {{"HOME", "@/home"}},
     DataLayoutKind::Installed,
     "@/home/.config/quorrel/qrl.ini",
     "@/prefix/share/quorrel/qrl_data.db",
     "@/home/.cache/quorrel/tmp.dat",
     "@/home/.local/share/quorrel/qrl_corp.db"},
    // Empty and relative values count as unset.
    {"InstalledIgnoresEmptyAndRelativeXdgValues",
     false,
     {{"HOME", "@/home"}, {"XDG_CONFIG_HOME", ""}, {"XDG_DATA_HOME", "data"}, {"XDG_CACHE_HOME", "./cache"}},
     DataLayoutKind::Installed,
     "@/home/.config/quorrel/qrl.ini",
     "@/prefix/share/quorrel/qrl_data.db",
     "@/home/.cache/quorrel/tmp.dat",
     "@/home/.local/share/quorrel/qrl_corp.db"},
    {"OverrideWinsOverPortable",
     true,
     {{"HOME", "@/home"}, {"QUORREL_DB_DIR", "@/mine"}},
     DataLayoutKind::Override,
     "@/mine/qrl.ini",
     "@/mine/qrl_data.db",
     "@/mine/tmp.dat",
     "@/mine/qrl_corp.db"},
    {"OverrideWinsOverInstalled",
     false,
     {{"HOME", "@/home"}, {"XDG_CONFIG_HOME", "@/config"}, {"QUORREL_DB_DIR", "@/mine"}},
     DataLayoutKind::Override,
     "@/mine/qrl.ini",
     "@/mine/qrl_data.db",
     "@/mine/tmp.dat",
     "@/mine/qrl_corp.db"},
    {"EmptyOverrideIsUnset",
     true,
     {{"HOME", "@/home"}, {"QUORREL_DB_DIR", ""}},
     DataLayoutKind::Portable,
     "@/prefix/bin/db/qrl.ini",
     "@/prefix/bin/db/qrl_data.db",
     "@/prefix/bin/db/tmp.dat",
     "@/prefix/bin/db/qrl_corp.db"},
};

// Gives each test its own root; SetUp makes root/prefix/bin so the resolver sees an existing
// executable folder, while db, home and config are left for each test to create or not.
class FakeInstallation : public testing::Test {
protected:
    void SetUp() override { fs::create_directories(Executable()); }

    fs::path Executable() const { return root_ / "prefix" / "bin"; }

    // Replaces only the first '@'; every value and expected path here holds at most one, at its
    // start. Text without '@' comes back unchanged, so relative XDG values such as "data" stay
    // relative.
    std::string WithRoot(std::string text) const {
        if (const auto at = text.find('@'); at != std::string::npos)
            text.replace(at, 1, root_.Path().string());
        return text;
    }

    // Builds the lookup the resolver calls instead of getenv: an absent name gives nullopt, a name
    // mapped to "" gives an empty string, so cases can tell unset from empty. The lambda captures
    // this, so it must not be used after the fixture is gone.
    EnvironmentLookup Environment(const std::map<std::string, std::string>& table) const {
        return [this, table](const char* name) -> std::optional<std::string> {
            const auto found = table.find(name);
            return found == table.end() ? std::nullopt : std::optional<std::string>(WithRoot(found->second));
        };
    }

    // Every path a test makes or expects lies below this folder; its Path() is what '@' expands
    // to.
    const test::TemporaryFolder root_;
};

class DataLayoutTest : public FakeInstallation, public testing::WithParamInterface<LayoutCase> {};

// Lets gtest name a failing case by its name field instead of dumping the struct's bytes.
void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.name;
}

TEST_P(DataLayoutTest, PlacesEveryFile) {
    const auto& c = GetParam();
    // The folder must exist before resolving, because its presence is what selects Portable.
    if (c.dbFolder)
        fs::create_directory(Executable() / "db");
    const auto layout = ResolveDataLayout(Executable(), Environment(c.environment));
    EXPECT_EQ(layout.kind, c.kind);
    EXPECT_EQ(layout.settingsFile, fs::path(WithRoot(c.settings)));
    EXPECT_EQ(layout.referenceDatabase, fs::path(WithRoot(c.reference)));
    EXPECT_EQ(layout.scratchFile, fs::path(WithRoot(c.scratch)));
    EXPECT_EQ(layout.corpIndexFile, fs::path(WithRoot(c.corpIndex)));
    // dataFolder and lockFile are not in the table; they follow from corpIndexFile, e.g.
    // @/home/.local/share/quorrel/qrl.lock in the HOME-only case.
    EXPECT_EQ(layout.dataFolder, layout.corpIndexFile.parent_path());
    EXPECT_EQ(layout.lockFile, layout.dataFolder / "qrl.lock");
    // Deciding the layout makes no folder.
    EXPECT_FALSE(fs::exists(root_ / "home"));
    EXPECT_FALSE(fs::exists(root_ / "config"));
}

// Each case's name becomes its test name, e.g.
// Layouts/DataLayoutTest.PortableWhenDbBesideExecutable, so names must be unique and usable as
// identifiers.
INSTANTIATE_TEST_SUITE_P(Layouts, DataLayoutTest, testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FakeInstallation, DbFileInsteadOfFolderMeansInstalled) {
    // A regular file named db does not select Portable; only a directory does.
    std::ofstream(Executable() / "db") << "not a folder";
    EXPECT_EQ(ResolveDataLayout(Executable(), Environment({{"HOME", "@/home"}})).kind,
              DataLayoutKind::Installed);
}

// WithFolderMade gives back a path whose parent folders now exist: here home, home/.config and the
// quorrel folder under it. Each must end up with permission bits exactly 0700, so group and others
// get no access.
TEST_F(FakeInstallation, InstalledMakesPerUserFoldersForOwnerOnly) {
    const auto layout = ResolveDataLayout(Executable(), Environment({{"HOME", "@/home"}}));
    const auto settings = WithFolderMade(layout, layout.settingsFile);
    ASSERT_TRUE(fs::is_directory(settings.parent_path()));
    EXPECT_FALSE(fs::exists(settings)); // the folder only; the file is the writer's
    for (const auto& folder : {root_ / "home", root_ / "home" / ".config", settings.parent_path()}) {
        struct stat info {};
        // stat is used for the raw mode bits so they can be masked with 0777 and compared as a
        // number.
        ASSERT_EQ(::stat(folder.c_str(), &info), 0) << folder;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
    // The scratch file lies under .cache, a separate tree, so this second call must create that
    // folder as well.
    WithFolderMade(layout, layout.scratchFile);
    EXPECT_TRUE(fs::is_directory(root_ / "home" / ".cache" / "quorrel"));
}

// With QUORREL_DB_DIR every file shares the one named folder, and WithFolderMade leaves it as it
// finds it, even when it does not exist.
TEST_F(FakeInstallation, OneFolderLayoutsMakeNoFolder) {
    const auto layout = ResolveDataLayout(Executable(), Environment({{"QUORREL_DB_DIR", "@/missing"}}));
    WithFolderMade(layout, layout.settingsFile);
    EXPECT_FALSE(fs::exists(root_ / "missing")); // a wrong QUORREL_DB_DIR shows as a missing database
}

// Uses the real process environment and executable location, so QUORREL_DB_DIR is saved, removed
// for the checks and put back afterwards.
TEST(CurrentDataLayout, TestExecutableUsesItsBuildFolder) {
    // The test runs from the build tree, whose db/ lies beside every executable.
    const char* set = std::getenv("QUORREL_DB_DIR");
    // The string getenv points to may not survive unsetenv, so its value is copied before the
    // variable is removed.
    const std::optional<std::string> saved = set ? std::optional<std::string>(set) : std::nullopt;
    ::unsetenv("QUORREL_DB_DIR");
    EXPECT_EQ(CurrentDataLayout().kind, DataLayoutKind::Portable);
    EXPECT_EQ(ReferenceDatabase(), ExecutableFolder() / "db" / "qrl_data.db");
    // EXPECT failures do not return early, so this restore always runs; a variable that was unset
    // before stays unset.
    if (saved)
        ::setenv("QUORREL_DB_DIR", saved->c_str(), 1);
}

} // namespace
} // namespace quorrel
