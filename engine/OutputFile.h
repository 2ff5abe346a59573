#pragma once

// The output file of a run: cp932, CR LF, the header "法人番号","会社名","住所","取得元URL" and one line
// of four quoted fields per list row.

#include "base/Failure.h"
#include "engine/RowFields.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quorrel {

class OutputFileError : public CausedError {
public:
    using CausedError::CausedError;
};

// The value in double quotes, a double quote inside doubled.
std::string QuotedField(std::string_view value);

// The header line, line end included.
std::string OutputHeader();

// "RowCorpNo","RowName","RowAddress","RowSourceUrl" and CR LF. A double quote inside a value is
// doubled, so that a value from the site cannot break the line.
std::string OutputLine(const RowFields& row);

// A file of a run written line by line, each line handed to the system at once, so that the file
// holds every finished row whenever the run stops.
class LineFile {
public:
    // Creates or truncates the file and writes the header. Throws OutputFileError, whose message
    // names the file as role ("The report file x.csv cannot be created: ...").
    LineFile(std::filesystem::path file, const std::string& header, std::string role);

    // Throws OutputFileError.
    void Write(const std::string& bytes);

    // Closes the file; throws OutputFileError when the last bytes cannot be written.
    void Close();

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    // "The output file x.csv", as the messages name it.
    std::string Named() const;
    // Throws the OutputFileError of a failed system call: "The output file x.csv <what>: <reason>".
    [[noreturn]] void Fail(const char* what, int error) const;

    std::filesystem::path file_;
    std::string role_;
    std::unique_ptr<std::FILE, FileCloser> stream_;
};

class OutputFile : public LineFile {
public:
    explicit OutputFile(std::filesystem::path file);
    void WriteRow(const RowFields& row) { Write(OutputLine(row)); }
};

} // namespace quorrel
