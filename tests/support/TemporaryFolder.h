#pragma once

// A folder of its own for a test, and the bytes of the files in it. The folder is made empty under
// the system's temporary folder ($TMPDIR), and removed with everything in it when the object goes,
// also where the test took permissions away.
//
//   const quorrel::test::TemporaryFolder folder;
//   WriteBytes(folder / "list.csv", "...");

#include <filesystem>
#include <string>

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

// The whole content of a file, as bytes; ReadBytes gives "" for a file that cannot be read.
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);
std::string ReadBytes(const std::filesystem::path& file);

} // namespace quorrel::test
