#include "engine/DataFolderLock.h"

namespace quorrel {

// Readable by every user, so that users who share a portable folder can take it read-only too.
DataFolderLock::DataFolderLock(const DataLayout& layout)
    : FileLock(WithFolderMade(layout, layout.lockFile), Owner::Anyone, 0644), folder_(layout.dataFolder) {}

} // namespace quorrel
