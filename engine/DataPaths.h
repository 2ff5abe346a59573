#pragma once

// Files of the db folder beside the executable: db/qrl.ini, db/qrl_data.db, db/tmp.dat, and the
// local index of the register's bulk files, db/qrl_corp.db.
// QUORREL_DB_DIR names another folder (tests use it to stay away from a real installation).

#include <filesystem>

namespace quorrel {

std::filesystem::path ExecutableFolder();
std::filesystem::path DataFolder();
std::filesystem::path SettingsFile();      // db/qrl.ini
std::filesystem::path ReferenceDatabase(); // db/qrl_data.db
std::filesystem::path ScratchFile();       // db/tmp.dat
std::filesystem::path CorpIndexFile();     // db/qrl_corp.db

} // namespace quorrel
