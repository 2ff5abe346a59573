#include "DataPaths.h"

#include <cstdlib>
#include <system_error>

namespace quorrel {

std::filesystem::path ExecutableFolder() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : exe.parent_path();
}

std::filesystem::path DataFolder() {
    if (const char* dir = std::getenv("QUORREL_DB_DIR"); dir && *dir)
        return dir;
    return ExecutableFolder() / "db";
}

std::filesystem::path SettingsFile() { return DataFolder() / "qrl.ini"; }
std::filesystem::path ReferenceDatabase() { return DataFolder() / "qrl_data.db"; }
std::filesystem::path ScratchFile() { return DataFolder() / "tmp.dat"; }
std::filesystem::path CorpIndexFile() { return DataFolder() / "qrl_corp.db"; }

} // namespace quorrel
