#pragma once

// The output file of a run: cp932, CR LF, the header "法人番号","会社名","住所","取得元URL" and one line
// of four quoted fields per list row.

#include "RowFields.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace quorrel {

class OutputFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The header line, line end included.
std::string OutputHeader();

// "RowCorpNo","RowName","RowAddress","RowSourceUrl" and CR LF. A double quote inside a value is
// doubled, so that a value from the site cannot break the line.
std::string OutputLine(const RowFields& row);

class OutputFile {
public:
    // Creates or truncates the file and writes the header. Throws OutputFileError.
    explicit OutputFile(std::filesystem::path file);

    // Appends the row's line and hands it to the system at once, so that the file holds every
    // finished row whenever the run stops. Throws OutputFileError.
    void WriteRow(const RowFields& row);

    // Closes the file; throws OutputFileError when the last bytes cannot be written.
    void Close();

private:
    void Write(const std::string& bytes);

    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::filesystem::path file_;
    std::unique_ptr<std::FILE, FileCloser> stream_;
};

} // namespace quorrel
