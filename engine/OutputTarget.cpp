/*
 * Applies the output name rules: forcing a .csv extension, deriving the report name, telling
 * whether the output names the list, and clearing an old output before a run. AsciiLower lowers
 * only A to Z, so multibyte bytes pass unchanged.
 */
#include "engine/OutputTarget.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace quorrel {

namespace {

std::string AsciiLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

} // namespace

std::filesystem::path WithCsvExtension(const std::filesystem::path& file) {
    // The extension is the text from the last point of the file name on; ".csv" alone counts too.
    const std::string name = file.filename().string();
    const auto point = name.rfind('.');
    if (point != std::string::npos && AsciiLower(name.substr(point)) == ".csv")
        return file;
    return file.string() + ".csv";
}

std::filesystem::path ReportFileBeside(const std::filesystem::path& output) {
    const std::string name = output.filename().string();
    // rfind gives npos when the name has no point, and min clamps it to the name's size: "out"
    // gives "out_照会状況" with an empty extension, and ".csv" gives "_照会状況.csv".
    const auto point = std::min(name.rfind('.'), name.size());
    return output.parent_path() / (name.substr(0, point) + "_照会状況" + name.substr(point));
}

bool SameFileName(const std::filesystem::path& output, const std::filesystem::path& list) {
    if (AsciiLower(output.string()) == AsciiLower(list.string()))
        return true;
    std::error_code error;
    const auto absoluteOutput = std::filesystem::absolute(output, error).lexically_normal();
    const auto absoluteList = std::filesystem::absolute(list, error).lexically_normal();
    if (!error && AsciiLower(absoluteOutput.string()) == AsciiLower(absoluteList.string()))
        return true;
    // The last test is whether both paths name one existing file; when either is missing,
    // equivalent sets the error, which counts as not the same.
    return std::filesystem::equivalent(output, list, error) && !error;
}

bool DeleteExistingOutput(const std::filesystem::path& file) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(file, error);
    // symlink_status does not follow a link, so a link, even a dangling one, counts as existing
    // and is removed itself rather than its target.
    if (!std::filesystem::exists(status))
        return true;
    if (!std::filesystem::is_regular_file(status) && !std::filesystem::is_symlink(status))
        return false;
    const auto lockFile = file.parent_path() / (".~lock." + file.filename().string() + "#");
    if (std::filesystem::exists(lockFile, error))
        return false;
    return std::filesystem::remove(file, error) && !error;
}

} // namespace quorrel
