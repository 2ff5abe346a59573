#pragma once

// The report of a run: one line per output line telling what became of the row. cp932, CR LF, every
// field quoted, the header "行","状態","法人番号","候補数","備考": the row's line in the list file (the
// header line is line 1), its state, the number written, the number of candidates (empty when not
// known), a note.

#include "engine/OutputFile.h"
#include "offline/RowReport.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace quorrel {

std::string ReportHeader();
std::string ReportLine(std::size_t listLine, const std::string& number, const RowReport& report);

class ReportFile : public LineFile {
public:
    explicit ReportFile(std::filesystem::path file);
    void WriteRow(std::size_t listLine, const std::string& number, const RowReport& report) {
        Write(ReportLine(listLine, number, report));
    }
};

} // namespace quorrel
