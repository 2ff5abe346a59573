#pragma once

// A folder of its own for a test: made empty under the system's temporary folder ($TMPDIR), and
// removed with everything in it when the object goes, also where the test took permissions away.
//
//   const quorrel::test::TemporaryFolder folder;
//   WriteBytes(folder / "list.csv", "...");

#include <filesystem>

namespace quorrel::test {

class TemporaryFolder {
public:
    TemporaryFolder(); // throws std::runtime_error when no folder can be made
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

} // namespace quorrel::test
