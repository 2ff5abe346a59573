#include "engine/StartChecks.h"

#include "base/Cp932Text.h"
#include "base/PlainText.h"
#include "base/SystemFile.h"
#include "engine/DecimalNumber.h"
#include "engine/ListFile.h"
#include "engine/Messages.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace quorrel {

namespace fs = std::filesystem;

namespace {

// The path a name leads to: absolute, the links among its folders resolved, and a link in its last
// place followed even when what it points to does not exist yet.
fs::path ResolvedPath(const fs::path& file) {
    std::error_code error;
    fs::path path = fs::absolute(file, error).lexically_normal();
    for (int link = 0; !error && link < 40; ++link) {
        const fs::path folder = fs::weakly_canonical(path.parent_path(), error);
        if (error)
            break;
        path = folder / path.filename();
        if (!fs::is_symlink(fs::symlink_status(path, error)))
            break;
        const fs::path target = fs::read_symlink(path, error);
        path = (target.is_absolute() ? target : folder / target).lexically_normal();
    }
    return path;
}

// What tells two names of one file: the path as written and as resolved, compared without regard to
// letter case, and the existing file itself (a link or a second hard link to it).
struct FileIdentity {
    std::string absolute;
    std::string resolved;
    std::optional<std::pair<dev_t, ino_t>> inode;
};

FileIdentity IdentityOf(const fs::path& file) {
    FileIdentity identity;
    std::error_code error;
    identity.absolute = fs::absolute(file, error).lexically_normal().string();
    identity.resolved = ResolvedPath(file).string();
    struct stat status {};
    if (::stat(file.c_str(), &status) == 0)
        identity.inode = std::make_pair(status.st_dev, status.st_ino);
    return identity;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
    return SameIgnoringAsciiCase(a.absolute, b.absolute) || SameIgnoringAsciiCase(a.resolved, b.resolved) ||
           (a.inode && a.inode == b.inode);
}

// A file a run writes: the words that name it to the user, and whether it is the report.
struct WrittenFile {
    std::string role; // "The report file x_照会状況.csv"
    fs::path file;
    bool report = false;
};

std::vector<WrittenFile> WrittenFiles(const OutputFiles& files) {
    std::vector<WrittenFile> written{{"The output file " + files.output.string(), files.output, false}};
    if (!files.report.empty())
        written.push_back({"The report file " + files.report.string(), files.report, true});
    return written;
}

// Why a file cannot be replaced or made: words for the batch tool, and the failure for the window.
struct Refusal {
    std::string why;
    FailureDetail failure;
};

// Why an existing file of this name cannot be deleted; none when it can, or when there is none.
std::optional<Refusal> WhyNotDeletable(const fs::path& file) {
    struct stat status {};
    if (::lstat(file.c_str(), &status) != 0)
        return std::nullopt;
    if (S_ISDIR(status.st_mode))
        return Refusal{IrregularFileReason(IrregularFile::Folder), {FailureCause::NotRegularFile, file, {}}};
    if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode))
        return Refusal{IrregularFileReason(IrregularFile::PipeOrDevice),
                       {FailureCause::NotRegularFile, file, {}}};
    const auto lockFile = file.parent_path() / (".~lock." + file.filename().string() + "#");
    std::error_code error;
    if (fs::exists(lockFile, error))
        return Refusal{"another program has it open (its lock file " + lockFile.filename().string() +
                           " lies beside it)",
                       {FailureCause::InUse, file, {}}};
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        const int reason = errno;
        return Refusal{"its folder cannot be written: " + SystemReason(reason),
                       SystemFailure(folder, reason)};
    }
    // In a folder such as /tmp only the owner of a file (or of the folder) may delete it.
    struct stat folderStatus {};
    const uid_t user = ::geteuid();
    if (::stat(folder.c_str(), &folderStatus) == 0 && (folderStatus.st_mode & S_ISVTX) != 0 && user != 0 &&
        status.st_uid != user && folderStatus.st_uid != user)
        return Refusal{"it belongs to another user in a folder where only its owner may delete it",
                       {FailureCause::NoPermission, file, {}}};
    return std::nullopt;
}

// Why a file of this name cannot be created in place of what is there; none when it can. A missing
// file is made and removed at once, which tells of a missing folder, a read-only one or a name the
// file system does not allow; an existing one is deleted before the run and made again, which
// WhyNotDeletable has checked.
std::optional<Refusal> WhyNotCreatable(const fs::path& file) {
    struct stat status {};
    if (::lstat(file.c_str(), &status) == 0)
        return std::nullopt;
    const FileDescriptor probe(::open(
        file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644));
    if (!probe.IsOpen()) {
        const int reason = errno;
        if (reason == EEXIST) // made by someone else meanwhile: it can be deleted and made again
            return std::nullopt;
        return Refusal{SystemReason(reason), SystemFailure(file, reason)};
    }
    ::unlink(file.c_str());
    return std::nullopt;
}

} // namespace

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
    case StartProblem::OutputIsDataFile:
        return kSameAsDataFileMessage;
    case StartProblem::OutputIsReport:
        return kSameAsReportMessage;
    case StartProblem::OutputInUse:
        return kOutputInUseMessage;
    case StartProblem::OutputNotCreatable:
        return kOutputNotCreatableMessage;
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
    return SameIgnoringAsciiCase(output.string(), list.string()) ||
           SameFile(IdentityOf(output), IdentityOf(list));
}

bool DeleteExistingOutput(const std::filesystem::path& file) {
    if (WhyNotDeletable(file))
        return false;
    std::error_code error;
    fs::remove(file, error);
    return !error;
}

// The window shows the fixed messages of the list and of the output in use alone, as it always did;
// for the report in use, which the user did not name, and the problems added since, it adds the file
// concerned.
OutputCheck CheckOutputNames(const OutputFiles& files, const std::filesystem::path& list,
                             const DataLayout& layout) {
    const FileIdentity listIdentity = IdentityOf(list);
    std::vector<std::pair<fs::path, FileIdentity>> dataFiles;
    for (const auto& file : DataFolderFiles(layout))
        dataFiles.emplace_back(file, IdentityOf(file));
    for (const auto& written : WrittenFiles(files)) {
        const FileIdentity identity = IdentityOf(written.file);
        if (SameIgnoringAsciiCase(written.file.string(), list.string()) || SameFile(identity, listIdentity))
            return {
                StartProblem::OutputIsList, written.role + " is the list file " + list.string() + ".", {}};
        for (const auto& [dataFile, dataIdentity] : dataFiles) {
            if (SameFile(identity, dataIdentity))
                return {StartProblem::OutputIsDataFile,
                        written.role + " is Quorrel's own file " + dataFile.string() + ".",
                        {FailureCause::Other, dataFile, {}}};
        }
    }
    if (!files.report.empty() && SameFileName(files.report, files.output))
        return {StartProblem::OutputIsReport,
                "The report file " + files.report.string() + " is the output file " + files.output.string() +
                    ".",
                {FailureCause::Other, files.report, {}}};
    return {};
}

OutputCheck PrepareOutputFiles(const OutputFiles& files) {
    const auto written = WrittenFiles(files);
    for (const auto& file : written) {
        if (auto refusal = WhyNotDeletable(file.file))
            return {StartProblem::OutputInUse,
                    file.role + " cannot be replaced: " + refusal->why + ".",
                    file.report ? refusal->failure : FailureDetail{}};
    }
    for (const auto& file : written) {
        if (auto refusal = WhyNotCreatable(file.file))
            return {StartProblem::OutputNotCreatable,
                    file.role + " cannot be created: " + refusal->why + ".",
                    refusal->failure};
    }
    for (const auto& file : written) {
        if (!DeleteExistingOutput(file.file))
            return {StartProblem::OutputInUse,
                    file.role + " cannot be replaced: it cannot be deleted.",
                    file.report ? FailureDetail{FailureCause::Other, file.file, {}} : FailureDetail{}};
    }
    return {};
}

} // namespace quorrel
