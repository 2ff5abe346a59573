#include "OutputFile.h"

#include "Cp932Text.h"

#include <cerrno>
#include <cstring>

namespace quorrel {

namespace {

std::string Quoted(const std::string& value) {
    return '"' + cp932::ReplaceAll(value, "\"", "\"\"") + '"';
}

std::string SystemReason() {
    return std::strerror(errno);
}

} // namespace

std::string OutputHeader() {
    static const std::string header =
        cp932::FromUtf8("\"法人番号\",\"会社名\",\"住所\",\"取得元URL\"") + "\r\n";
    return header;
}

std::string OutputLine(const RowFields& row) {
    return Quoted(row.RowCorpNo) + ',' + Quoted(row.RowName) + ',' + Quoted(row.RowAddress) + ',' +
           Quoted(row.RowSourceUrl) + "\r\n";
}

OutputFile::OutputFile(std::filesystem::path file) : file_(std::move(file)) {
    stream_.reset(std::fopen(file_.c_str(), "wb"));
    if (!stream_)
        throw OutputFileError("The output file " + file_.string() + " cannot be created: " + SystemReason());
    Write(OutputHeader());
}

void OutputFile::WriteRow(const RowFields& row) {
    Write(OutputLine(row));
}

void OutputFile::Write(const std::string& bytes) {
    if (!stream_)
        throw OutputFileError("The output file " + file_.string() + " is closed");
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream_.get()) != bytes.size() ||
        std::fflush(stream_.get()) != 0)
        throw OutputFileError("The output file " + file_.string() + " cannot be written: " + SystemReason());
}

void OutputFile::Close() {
    if (stream_ && std::fclose(stream_.release()) != 0)
        throw OutputFileError("The output file " + file_.string() + " cannot be written: " + SystemReason());
}

} // namespace quorrel
