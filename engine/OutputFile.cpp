/*
 * Builds and writes a run's output lines. QuotedField doubles inner quotes, OutputHeader converts
 * the fixed header to cp932 only once, and OutputLine joins the four row fields. LineFile opens
 * the file in binary mode so CR LF stays as written, flushes after each Write, and turns every
 * failed call into an OutputFileError that names the file by its role.
 */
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

LineFile::LineFile(std::filesystem::path file, const std::string& header, std::string role)
    : file_(std::move(file)), role_(std::move(role)) {
    stream_.reset(std::fopen(file_.c_str(), "wb"));
    if (!stream_)
        Fail("cannot be created", errno);
    Write(header);
}

void LineFile::Write(const std::string& bytes) {
    if (!stream_)
        throw OutputFileError(Named() + " is closed", {FailureCause::Other, file_, {}});
    // Flushing after each write hands every finished line to the system at once, so a run that
    // stops midway leaves all of its earlier rows in the file.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream_.get()) != bytes.size() ||
        std::fflush(stream_.get()) != 0)
        Fail("cannot be written", errno);
}

void LineFile::Close() {
    // The stream is released before fclose, so a failing close still leaves stream_ empty and the
    // deleter never closes it a second time; any later Write throws "is closed".
    if (stream_ && std::fclose(stream_.release()) != 0)
        Fail("cannot be written", errno);
}

void LineFile::Fail(const char* what, int error) const {
    throw OutputFileError(Named() + " " + what + ": " + SystemReason(error), SystemFailure(file_, error));
}

std::string LineFile::Named() const {
    return "The " + role_ + " " + file_.string();
}

OutputFile::OutputFile(std::filesystem::path file)
    : LineFile(std::move(file), OutputHeader(), "output file") {}

} // namespace quorrel
