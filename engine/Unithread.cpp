#include "engine/Unithread.h"

#include "base/Cp932Text.h"
#include "base/SystemFile.h"
#include "engine/IndexSearch.h"
#include "engine/ListFile.h"
#include "engine/OutputFile.h"
#include "engine/ReportFile.h"
#include "engine/SiteLookup.h"
#include "offline/Progress.h"
#include "refdb/AreaCityStore.h"
#include "web/Unicommon.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <system_error>

namespace quorrel {

namespace {

constexpr auto kOfflineProgressEvery = std::chrono::milliseconds(50);

// Makes sure that the scratch file can be created before the first row, so that a data folder without
// write access ends the run at once instead of leaving every row blank. A pipe or a device in the
// place of the scratch file or of the page arriving beside it would hold the run for good: refused.
void CheckScratchFile(const std::filesystem::path& file) {
    const std::filesystem::path part = file.string() + ".part";
    if (const std::string problem = IrregularFileReason(part); !problem.empty())
        throw ResponseFileError("The scratch file " + part.string() + " cannot be created: " + problem + ".",
                                {FailureCause::NotRegularFile, part, {}});
    if (const RegularFile probe = OpenRegularFile(file, O_WRONLY | O_CREAT | O_TRUNC); !probe.fd.IsOpen())
        throw ResponseFileError("The scratch file " + file.string() + " cannot be created: " + probe.problem +
                                    ".",
                                probe.failure);
}

const std::string& Cell(const std::vector<std::string>& fields, int column) {
    static const std::string kNone;
    return column >= 0 && static_cast<std::size_t>(column) < fields.size() ? fields[column] : kNone;
}

std::string RemoveSigns(std::string text) {
    for (const char* sign : {"\"", "?", "*", "+"})
        text = cp932::ReplaceAll(text, sign, "");
    return text;
}

std::string Parentheses(const std::string& text, std::string_view open, std::string_view close) {
    return cp932::ReplaceAll(cp932::ReplaceAll(text, "(", open), ")", close);
}

const std::string& FullWidthOpen() {
    static const std::string kText = cp932::FromUtf8("（");
    return kText;
}

const std::string& FullWidthClose() {
    static const std::string kText = cp932::FromUtf8("）");
    return kText;
}

} // namespace

void PrepareRow(const std::vector<std::string>& fields, const std::array<int, 3>& cellCol, RowFields& row) {
    row.RowName =
        cp932::Trim(Parentheses(RemoveSigns(Cell(fields, cellCol[0])), FullWidthOpen(), FullWidthClose()));
    row.RowAddress = cp932::Trim(Parentheses(RemoveSigns(Cell(fields, cellCol[1])), "-", "-"));
    row.RowCorpNo = cp932::Trim(Parentheses(
        RemoveSigns(NarrowDigitsAndSigns(Cell(fields, cellCol[2]))), FullWidthOpen(), FullWidthClose()));
}

void MarkLostCharacters(const ListText& list, std::size_t index, const std::array<int, 3>& cellCol,
                        RowFields& row) {
    row.RowNameLost.clear();
    row.RowAddressLost.clear();
    row.RowCorpNoLost.clear();
    const auto line = list.lossyLines.find(index);
    if (line == list.lossyLines.end())
        return;
    // Split and prepared as the row itself was, the line trimmed first: the marks of lost characters
    // stand where the row has the "?" that preparation removed (or, in a number, turned into "-").
    RowFields marked;
    PrepareRow(SplitListFields(cp932::Trim(line->second)), cellCol, marked);
    const auto written = [](const std::string& value) {
        return cp932::Contains(value, kLostCharacter) ? cp932::ReplaceAll(value, kLostCharacter, "?")
                                                      : std::string();
    };
    row.RowNameLost = written(marked.RowName);
    row.RowAddressLost = written(marked.RowAddress);
    row.RowCorpNoLost = written(marked.RowCorpNo);
}

bool WriteLostCharacters(RowFields& row, const RowFields& prepared) {
    bool written = false;
    const auto write = [&written](std::string& value, const std::string& before, const std::string& lost) {
        if (!lost.empty() && value == before) {
            value = lost;
            written = true;
        }
    };
    write(row.RowCorpNo, prepared.RowCorpNo, row.RowCorpNoLost);
    write(row.RowName, prepared.RowName, row.RowNameLost);
    write(row.RowAddress, prepared.RowAddress, row.RowAddressLost);
    return written;
}

TMyThread::TMyThread(Dispatcher& dispatcher, RunFrontEnd& frontEnd, RunSettings settings)
    : WorkerThread(dispatcher), frontEnd_(frontEnd), settings_(std::move(settings)) {}

TMyThread::~TMyThread() {
    WaitFor();
}

void TMyThread::Execute() {
    RunOutcome outcome;
    try {
        if (auto early = ProcessList())
            outcome = std::move(*early);
    } catch (const ListFileError& error) {
        outcome = {RunEnd::ListFileUnreadable, error.what(), error.Detail()};
    } catch (const OutputFileError& error) {
        outcome = {RunEnd::OutputFileFailed, error.what(), error.Detail()};
    } catch (const ResponseFileError& error) {
        outcome = {RunEnd::ScratchFileFailed, error.what(), error.Detail()};
    } catch (const RefDbError& error) {
        outcome = {RunEnd::ReferenceDatabaseFailed, error.what(), error.Detail()};
    } catch (const IndexError& error) {
        outcome = {RunEnd::IndexFailed, error.what(), error.Detail()};
    } catch (const StepDropped&) {
        // Nobody runs the front end's steps any more: the run stops as if told to.
    } catch (const std::exception& error) {
        outcome = {RunEnd::Failed, error.what()};
    } catch (...) {
        outcome = {RunEnd::Failed, "The run failed for a reason that was not given."};
    }
    outcome.rowsNotSearched = rowsNotSearched_;
    outcome.nulLine = nulLine_;
    outcome.stateCounts = stateCounts_;
    outcome.indexFullDate = indexFullDate_;
    outcome.indexDiffDate = indexDiffDate_;
    std::error_code ignored; // a scratch file that cannot be removed harms no later run
    std::filesystem::remove(settings_.scratchFile, ignored);
    Terminate();
    // The last action: the front end may destroy this worker inside FinishRun.
    Post([&frontEnd = frontEnd_, outcome = std::move(outcome)] { frontEnd.FinishRun(outcome); });
}

std::unique_ptr<RowLookup> TMyThread::MakeLookup() {
    if (!settings_.offline) {
        CheckScratchFile(settings_.scratchFile);
        return std::make_unique<SiteLookup>(static_cast<LookupContext&>(*this));
    }
    auto lookup = std::make_unique<IndexLookup>(settings_.referenceDatabase, settings_.corpIndexFile);
    indexFullDate_ = lookup->Info().fullDate;
    indexDiffDate_ = lookup->Info().diffDate;
    return lookup;
}

std::optional<RunOutcome> TMyThread::ProcessList() {
    const std::unique_ptr<RowLookup> lookup = MakeLookup();
    OutputFile output(settings_.saveFileName);
    std::optional<ReportFile> report;
    if (!settings_.reportFileName.empty())
        report.emplace(settings_.reportFileName);
    const ListText list = ReadListFile(settings_.listFileName);
    const std::vector<std::string>& lines = list.lines;
    nulLine_ = list.nulLine;

    const std::size_t first = settings_.rowHeader ? 1 : 0;
    row_.RowTotal = static_cast<int>(lines.size() - std::min(first, lines.size()));
    const int rowTotal = row_.RowTotal;
    Synchronize([&] { frontEnd_.BeginProgress(rowTotal); });

    std::optional<RunOutcome> outcome;
    int rowsDone = 0;
    ProgressThrottle progress(kOfflineProgressEvery);
    for (std::size_t index = first; index < lines.size(); ++index) {
        row_.RowCorpNo.clear();
        row_.RowName.clear();
        row_.RowAddress.clear();
        row_.RowSourceUrl.clear();
        row_.RowPageLossy = false;

        const auto fields = SplitListFields(cp932::Trim(lines[index]));
        if (!fields.empty()) {
            PrepareRow(fields, settings_.cellCol, row_);
            MarkLostCharacters(list, index, settings_.cellCol, row_);
            // The prepared values, kept where a cell lost characters: one the lookup leaves as it
            // was is then written with its "?".
            std::optional<RowFields> prepared;
            if (!row_.RowNameLost.empty() || !row_.RowAddressLost.empty() || !row_.RowCorpNoLost.empty())
                prepared = row_;
            RowReport rowReport;
            try {
                rowReport = DispatchRow(*lookup);
            } catch (const RefDbError& error) {
                // Without the code tables every further search would go out unnarrowed and quietly
                // find less; the row keeps its list values and the run ends here.
                outcome = RunOutcome{RunEnd::ReferenceDatabaseFailed, error.what(), error.Detail()};
            } catch (const ResponseFileError& error) {
                // Every further page would be lost the same way.
                outcome = RunOutcome{RunEnd::ScratchFileFailed, error.what(), error.Detail()};
            } catch (const IndexError& error) {
                outcome = RunOutcome{RunEnd::IndexFailed, error.what(), error.Detail()};
            }
            if (outcome)
                rowReport = {
                    LookupState::NotLookedUp, std::nullopt, cp932::FromUtf8("照会中の障害で実行が終了")};
            if (((prepared && WriteLostCharacters(row_, *prepared)) || row_.RowPageLossy) &&
                !cp932::Contains(rowReport.note, LostCharactersNote()))
                rowReport.note = JoinNotes(rowReport.note, LostCharactersNote());
            ++stateCounts_[static_cast<std::size_t>(rowReport.state)];
            output.WriteRow(row_);
            if (report)
                report->WriteRow(index + 1, row_.RowCorpNo, rowReport);
        }
        ++rowsDone;
        if (!outcome)
            outcome = lookup->RunEnding(false);
        const bool stopping = outcome || Terminated();
        // Offline, a row takes microseconds and a hand-over to the front end's thread far more: the
        // progress goes over a few times a second, and always for the last row. Online every row.
        if (progress.Due(!settings_.offline || stopping || index + 1 == lines.size()))
            Synchronize([&] { frontEnd_.StepProgress(rowsDone, rowTotal); });
        if (stopping)
            break;
    }
    if (!outcome && !Terminated())
        outcome = lookup->RunEnding(true);
    output.Close();
    if (report)
        report->Close();
    return outcome;
}

RowReport TMyThread::DispatchRow(RowLookup& lookup) {
    static const std::string kLossyName = cp932::FromUtf8("会社名にcp932で表せない文字があるため検索せず");
    static const std::string kNothingToLookUp = cp932::FromUtf8("会社名と住所、または法人番号がない");
    if (!row_.RowName.empty() && !row_.RowAddress.empty()) {
        // Searched without the character it lost, the name would be another company's, and could
        // bring that company's number; the row keeps its list values.
        if (!row_.RowNameLost.empty()) {
            ++rowsNotSearched_;
            return {LookupState::NotLookedUp, std::nullopt, kLossyName};
        }
        return lookup.Search(row_);
    }
    if (!row_.RowCorpNo.empty())
        return lookup.FetchByNumber(row_);
    return {LookupState::NotLookedUp, std::nullopt, kNothingToLookUp};
}

} // namespace quorrel
