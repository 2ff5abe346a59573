/*
 * Works out where the program's files live and makes the per-user folders they need.
 * ResolveDataLayout chooses one of three layouts: QUORREL_DB_DIR first, then a db/ folder beside
 * the executable, otherwise the installed layout built from the XDG variables and the home folder.
 * The environment is read only through an EnvironmentLookup, so tests can pass their own. Each
 * accessor at the end resolves the process's layout again on every call, and all but
 * ReferenceDatabase make missing per-user folders before returning the path.
 */
#include "engine/DataPaths.h"

#include "offline/CorpIndex.h"

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace quorrel {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> SetVariable(const EnvironmentLookup& environment, const char* name) {
    auto value = environment(name);
    // A variable set to the empty string counts as unset, so QUORREL_DB_DIR="" falls through to
    // the other layouts instead of naming the current folder.
    if (value && value->empty())
        value.reset();
    return value;
}

fs::path HomeFolder(const EnvironmentLookup& environment) {
    if (const auto home = SetVariable(environment, "HOME"))
        return *home;
    // No HOME, as under some service managers: the user's entry in the password database.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    std::error_code error;
    // The last resort; if even this fails, the result is an empty path and the XDG fallbacks
    // become relative paths.
    return fs::current_path(error);
}

// An XDG base folder: the variable when it holds an absolute path (relative ones are ignored, as
// the base directory rules say), else fallback below the home folder.
fs::path XdgFolder(const EnvironmentLookup& environment, const char* variable, const fs::path& fallback) {
    if (const auto value = SetVariable(environment, variable); value && fs::path(*value).is_absolute())
        return *value;
    return HomeFolder(environment) / fallback;
}

// Every file in one folder: db/ beside the executable, or the folder QUORREL_DB_DIR names.
DataLayout OneFolderLayout(DataLayoutKind kind, const fs::path& folder) {
    DataLayout layout;
    layout.kind = kind;
    layout.dataFolder = folder;
    layout.settingsFile = folder / "qrl.ini";
    layout.referenceDatabase = folder / "qrl_data.db";
    layout.scratchFile = folder / "tmp.dat";
    layout.corpIndexFile = folder / "qrl_corp.db";
    layout.lockFile = folder / "qrl.lock";
    return layout;
}

// Folders that are missing are made for their owner only (mode 0700), as the XDG base directory
// rules ask: they hold the user's settings and the pages of a run.
void MakeUserFolder(const DataLayout& layout, const fs::path& folder) {
    // Only the installed layout gets folders made: the portable and override folders must already
    // exist.
    if (layout.kind != DataLayoutKind::Installed)
        return;
    std::vector<fs::path> missing;
    std::error_code error;
    // Walks up from folder and collects each ancestor that does not exist yet. It stops at the
    // root, whose parent is itself. Example: with only /home/u present,
    // /home/u/.local/share/quorrel collects quorrel, share and .local.
    for (auto f = folder; !f.empty() && !fs::exists(f, error); f = f.parent_path()) {
        missing.push_back(f);
        if (f == f.parent_path())
            break;
    }
    // Made from the outermost down, because mkdir makes no parents. Failures are ignored here and
    // left to the file's own open.
    for (auto f = missing.rbegin(); f != missing.rend(); ++f)
        ::mkdir(f->c_str(), 0700);
}

std::optional<std::string> ProcessEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

} // namespace

DataLayout ResolveDataLayout(const fs::path& executableFolder, const EnvironmentLookup& environment) {
    if (const auto folder = SetVariable(environment, "QUORREL_DB_DIR"))
        return OneFolderLayout(DataLayoutKind::Override, *folder);
    std::error_code error;
    // An error while testing counts as no db/ folder, so the installed layout is used.
    if (fs::is_directory(executableFolder / "db", error))
        return OneFolderLayout(DataLayoutKind::Portable, executableFolder / "db");

    DataLayout layout;
    layout.kind = DataLayoutKind::Installed;
    layout.dataFolder = XdgFolder(environment, "XDG_DATA_HOME", ".local/share") / "quorrel";
    layout.settingsFile = XdgFolder(environment, "XDG_CONFIG_HOME", ".config") / "quorrel" / "qrl.ini";
    // lexically_normal removes the "..": /opt/q/bin/../share/quorrel becomes /opt/q/share/quorrel,
    // with no lookup on disk.
    layout.referenceDatabase =
        (executableFolder / ".." / "share" / "quorrel" / "qrl_data.db").lexically_normal();
    layout.scratchFile = XdgFolder(environment, "XDG_CACHE_HOME", ".cache") / "quorrel" / "tmp.dat";
    layout.corpIndexFile = layout.dataFolder / "qrl_corp.db";
    layout.lockFile = layout.dataFolder / "qrl.lock";
    return layout;
}

DataLayout CurrentDataLayout() {
    return ResolveDataLayout(ExecutableFolder(), ProcessEnvironment);
}

std::vector<fs::path> DataFolderFiles(const DataLayout& layout) {
    const auto with = [](const fs::path& file, const char* suffix) {
        // The suffix is added to the whole name, not put in place of the extension: qrl_corp.db
        // becomes qrl_corp.db-journal.
        return fs::path(file.string() + suffix);
    };
    const fs::path& index = layout.corpIndexFile;
    return {layout.settingsFile,
            with(layout.settingsFile, ".new"),
            layout.referenceDatabase,
            index,
            with(index, "-journal"),
            with(index, "-wal"),
            with(index, "-shm"),
            NewIndexFile(index),
            with(NewIndexFile(index), "-journal"),
            layout.scratchFile,
            with(layout.scratchFile, ".part"),
            layout.lockFile};
}

fs::path WithFolderMade(const DataLayout& layout, const fs::path& file) {
    MakeUserFolder(layout, file.parent_path());
    return file;
}

fs::path ExecutableFolder() {
    std::error_code error;
    const auto exe = fs::read_symlink("/proc/self/exe", error);
    // When /proc/self/exe cannot be read, the current folder stands in for the executable's
    // folder.
    return error ? fs::current_path() : exe.parent_path();
}

fs::path DataFolder() {
    const auto layout = CurrentDataLayout();
    MakeUserFolder(layout, layout.dataFolder);
    return layout.dataFolder;
}

fs::path SettingsFile() {
    const auto layout = CurrentDataLayout();
    return WithFolderMade(layout, layout.settingsFile);
}

fs::path ReferenceDatabase() {
    return CurrentDataLayout().referenceDatabase;
}

fs::path ScratchFile() {
    const auto layout = CurrentDataLayout();
    return WithFolderMade(layout, layout.scratchFile);
}

fs::path CorpIndexFile() {
    const auto layout = CurrentDataLayout();
    return WithFolderMade(layout, layout.corpIndexFile);
}

} // namespace quorrel
