#pragma once

// The lock of the files of one layout (DataPaths.h): the settings, the reference database, the local
// index with its journal and the scratch file. Every process that uses them holds it for as long as
// it does: the batch tool for the whole of each command (a run, --import, --index-info), the window
// for its whole life. A second process on the same files is told so and does nothing; processes on
// other files (another QUORREL_DB_DIR) hold other locks and run side by side. Code below the faces
// (the index, the import) takes no lock of its own: it runs in a process that holds this one.
//
// The lock file is qrl.lock in the data folder, beside the local index: in the installed layout the
// settings and the scratch file live in the user's config and cache folders, but they belong to the
// same user's data folder, so the one lock guards them all.

#include "engine/DataPaths.h"
#include "engine/FileLock.h"

#include <filesystem>

namespace quorrel {

class DataFolderLock : public FileLock {
public:
    // Takes the lock of layout's files (making its data folder where the layout makes folders).
    explicit DataFolderLock(const DataLayout& layout);

    // The data folder whose files the lock guards.
    const std::filesystem::path& Folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

} // namespace quorrel
