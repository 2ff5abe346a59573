#pragma once

// Where Quorrel keeps its files. One rule picks one of two layouts:
// - portable: a folder db/ beside the executable holds everything: db/qrl.ini, db/qrl_data.db,
//   db/tmp.dat and the local index of the register's bulk files, db/qrl_corp.db. The build tree
//   and a program unpacked anywhere together with its db/ use it.
// - installed: without that folder, the reference database is read from share/quorrel/ of the
//   installation (../share/quorrel/ from the executable's folder, so that a moved installation
//   works too); the settings go to $XDG_CONFIG_HOME/quorrel/, the local index to
//   $XDG_DATA_HOME/quorrel/ and the scratch file to $XDG_CACHE_HOME/quorrel/ (~/.config,
//   ~/.local/share and ~/.cache when unset). These per-user folders are made on first use.
// QUORREL_DB_DIR names one folder for all four files in either layout (tests use it to stay away
// from a real installation).
// The lock of these files, qrl.lock, lies in the data folder beside the local index (DataFolderLock.h).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorrel {

enum class DataLayoutKind {
    Portable,  // db/ beside the executable
    Installed, // share/quorrel/ and the per-user XDG folders
    Override,  // the folder QUORREL_DB_DIR names
};

struct DataLayout {
    DataLayoutKind kind = DataLayoutKind::Portable;
    std::filesystem::path dataFolder; // the folder of the user's data: db/, or $XDG_DATA_HOME/quorrel
    std::filesystem::path settingsFile;
    std::filesystem::path referenceDatabase;
    std::filesystem::path scratchFile;
    std::filesystem::path corpIndexFile;
    std::filesystem::path lockFile; // qrl.lock in the data folder
};

// The value of an environment variable, none when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// The layout of a program whose executable lies in executableFolder, with the environment read
// through environment. Touches nothing but the test for db/.
DataLayout ResolveDataLayout(const std::filesystem::path& executableFolder,
                             const EnvironmentLookup& environment);

// The layout of this process: its executable's folder and its environment.
DataLayout CurrentDataLayout();

// Every file that Quorrel keeps or makes in the layout: the four files, the files that come and go
// with them (the index's journal, the import's new index, the page that arrives in the scratch file's
// place, the settings' new content) and the lock. A run may write none of them.
std::vector<std::filesystem::path> DataFolderFiles(const DataLayout& layout);

// file, after making its folder when the layout keeps it in a per-user folder. A folder that cannot
// be made is left to the file's own open to report.
std::filesystem::path WithFolderMade(const DataLayout& layout, const std::filesystem::path& file);

std::filesystem::path ExecutableFolder();
std::filesystem::path DataFolder();        // db/, $XDG_DATA_HOME/quorrel or QUORREL_DB_DIR
std::filesystem::path SettingsFile();      // qrl.ini
std::filesystem::path ReferenceDatabase(); // qrl_data.db, read only
std::filesystem::path ScratchFile();       // tmp.dat
std::filesystem::path CorpIndexFile();     // qrl_corp.db

} // namespace quorrel
