#include "engine/OutputFile.h"

#include "base/Cp932Text.h"
#include "base/SystemFile.h"

#include <cerrno>

namespace quorrel {

std::string QuotedField(std::string_view value) {
    return '"' + cp932::ReplaceAll(value, "\"", "\"\"") + '"';
}

std::string OutputHeader() {
    static const std::string kHeader =
        cp932::FromUtf8("\"法人番号\",\"会社名\",\"住所\",\"取得元URL\"") + "\r\n";
    return kHeader;
}

std::string OutputLine(const RowFields& row) {
    return QuotedField(row.RowCorpNo) + ',' + QuotedField(row.RowName) + ',' + QuotedField(row.RowAddress) +
           ',' + QuotedField(row.RowSourceUrl) + "\r\n";
}

namespace {

[[noreturn]] void ThrowFileError(const std::filesystem::path& file, const char* what, int error) {
    throw OutputFileError("The output file " + file.string() + " " + what + ": " + SystemReason(error),
                          SystemFailure(file, error));
}

} // namespace

LineFile::LineFile(std::filesystem::path file, const std::string& header) : file_(std::move(file)) {
    stream_.reset(std::fopen(file_.c_str(), "wb"));
    if (!stream_)
        ThrowFileError(file_, "cannot be created", errno);
    Write(header);
}

void LineFile::Write(const std::string& bytes) {
    if (!stream_)
        throw OutputFileError("The output file " + file_.string() + " is closed",
                              {FailureCause::Other, file_, {}});
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream_.get()) != bytes.size() ||
        std::fflush(stream_.get()) != 0)
        ThrowFileError(file_, "cannot be written", errno);
}

void LineFile::Close() {
    if (stream_ && std::fclose(stream_.release()) != 0)
        ThrowFileError(file_, "cannot be written", errno);
}

OutputFile::OutputFile(std::filesystem::path file) : LineFile(std::move(file), OutputHeader()) {}

} // namespace quorrel
