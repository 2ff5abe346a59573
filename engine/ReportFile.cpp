/*
 * Formats the report: ReportHeader converts the header to cp932 once, ReportLine quotes each field
 * of a row and ends it with CR LF, and ReportFile hands the header to LineFile.
 */
#include "engine/ReportFile.h"

#include "base/Cp932Text.h"

namespace quorrel {

std::string ReportHeader() {
    static const std::string kHeader =
        cp932::FromUtf8("\"行\",\"状態\",\"法人番号\",\"候補数\",\"備考\"") + "\r\n";
    return kHeader;
}

std::string ReportLine(std::size_t listLine, const std::string& number, const RowReport& report) {
    // An unknown candidate count gives an empty quoted field.
    return QuotedField(std::to_string(listLine)) + ',' + QuotedField(LookupStateText(report.state)) + ',' +
           QuotedField(number) + ',' +
           QuotedField(report.candidates ? std::to_string(*report.candidates) : std::string()) + ',' +
           QuotedField(report.note) + "\r\n";
}

ReportFile::ReportFile(std::filesystem::path file)
    : LineFile(std::move(file), ReportHeader(), "report file") {}

} // namespace quorrel
