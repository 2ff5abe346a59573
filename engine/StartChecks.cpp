#include "engine/StartChecks.h"

#include "base/Cp932Text.h"
#include "base/PlainText.h"
#include "engine/DecimalNumber.h"
#include "engine/ListFile.h"
#include "engine/Messages.h"

#include <algorithm>
#include <system_error>

namespace quorrel {

std::string StartProblemText(StartProblem problem) {
    switch (problem) {
    case StartProblem::None:
        break;
    case StartProblem::ListUnusable:
        return kListUnusableMessage;
    case StartProblem::NumberColumnEmpty:
        return kNumberColumnMessage;
    case StartProblem::RolesMissing:
        return kRolesMissingMessage;
    case StartProblem::OutputIsList:
        return kSameAsListMessage;
    case StartProblem::OutputInUse:
        return kOutputInUseMessage;
    }
    return {};
}

ListPreview ReadListPreview(const std::filesystem::path& list) {
    const ListText text = ReadListFile(list, kPreviewLines);
    ListPreview preview;
    for (const auto& line : text.lines) {
        preview.lines.push_back(SplitListFields(line));
        preview.columns = std::max(preview.columns, preview.lines.back().size());
    }
    preview.nulLine = text.nulLine;
    return preview;
}

StartProblem CheckListUsable(const ListPreview& preview) {
    return preview.columns == 0 ? StartProblem::ListUnusable : StartProblem::None;
}

StartProblem CheckRoles(const ListPreview& preview, const std::array<int, 3>& cellCol, bool header) {
    const int numberColumn = cellCol[2];
    if (numberColumn >= 0) {
        const std::size_t shown = std::min(preview.lines.size(), kShownLines);
        for (std::size_t line = header ? 1 : 0; line < shown; ++line) {
            const auto& fields = preview.lines[line];
            if (static_cast<std::size_t>(numberColumn) < fields.size() &&
                CellCountsAsNumber(fields[numberColumn]))
                return StartProblem::None;
        }
        return StartProblem::NumberColumnEmpty;
    }
    if (cellCol[0] < 0 || cellCol[1] < 0)
        return StartProblem::RolesMissing;
    return StartProblem::None;
}

bool CellCountsAsNumber(std::string_view cell) {
    return ReadDecimalNumber(cp932::Trim(cell)).value_or(0) > 0;
}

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
    const auto point = std::min(name.rfind('.'), name.size());
    return output.parent_path() / (name.substr(0, point) + "_照会状況" + name.substr(point));
}

bool SameFileName(const std::filesystem::path& output, const std::filesystem::path& list) {
    if (SameIgnoringAsciiCase(output.string(), list.string()))
        return true;
    std::error_code error;
    const auto absoluteOutput = std::filesystem::absolute(output, error).lexically_normal();
    const auto absoluteList = std::filesystem::absolute(list, error).lexically_normal();
    if (!error && SameIgnoringAsciiCase(absoluteOutput.string(), absoluteList.string()))
        return true;
    return std::filesystem::equivalent(output, list, error) && !error;
}

bool DeleteExistingOutput(const std::filesystem::path& file) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(file, error);
    if (!std::filesystem::exists(status))
        return true;
    if (!std::filesystem::is_regular_file(status) && !std::filesystem::is_symlink(status))
        return false;
    const auto lockFile = file.parent_path() / (".~lock." + file.filename().string() + "#");
    if (std::filesystem::exists(lockFile, error))
        return false;
    return std::filesystem::remove(file, error) && !error;
}

StartProblem CheckOutputNames(const OutputFiles& files, const std::filesystem::path& list) {
    if (SameFileName(files.output, list) || (!files.report.empty() && SameFileName(files.report, list)))
        return StartProblem::OutputIsList;
    return StartProblem::None;
}

StartProblem ClearOutputFiles(const OutputFiles& files) {
    if (!DeleteExistingOutput(files.output) || (!files.report.empty() && !DeleteExistingOutput(files.report)))
        return StartProblem::OutputInUse;
    return StartProblem::None;
}

} // namespace quorrel
