#include "offline/BulkImport.h"

#include "base/SystemFile.h"
#include "offline/BulkCsv.h"
#include "offline/BulkSource.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <system_error>
#include <unistd.h>

namespace quorrel {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void ThrowCancelled() {
    throw ImportFailed("The import was cancelled.", {ImportProblem::Cancelled, {}, 0, {}, {}});
}

struct PlannedFile {
    fs::path path;
    BulkFileName name;
};

struct ImportPlan {
    std::vector<PlannedFile> full;
    std::vector<PlannedFile> diffs; // by date
    PrefectureCoverage coverage;    // of the full files
};

// "the diff of 2026-12-01", "the full file of 2026-11-30 for 13 東京都"
std::string Described(const BulkFileName& name) {
    if (name.kind == BulkKind::Diff)
        return "the diff of " + DisplayDate(name.date);
    std::string text = "the full file of " + DisplayDate(name.date);
    if (name.prefecture == PrefectureCoverage::kNationwide)
        return text + " for the whole country";
    return text + " for " + PrefectureName(name.prefecture);
}

bool SameFile(const BulkFileName& a, const BulkFileName& b) {
    return a.kind == b.kind && a.date == b.date && a.prefecture == b.prefecture;
}

// What a file is, from its own name and, for a zip, the names of the .csv files inside, which must
// all agree with it (a zip whose own name says nothing takes the first .csv's).
std::optional<BulkFileName> KindAndDate(const fs::path& file) {
    std::optional<BulkFileName> name = ParseBulkFileName(file.filename().string());
    if (!LooksLikeZip(file))
        return name;
    for (const auto& inner : CsvNamesInZip(file)) {
        const auto innerName = ParseBulkFileName(fs::path(inner).filename().string());
        if (!innerName)
            continue;
        if (!name)
            name = innerName;
        else if (!SameFile(*name, *innerName))
            throw ImportRefused(QuotedPath(file) + " is named as " + Described(*name) + " but holds " +
                                    inner + ", " + Described(*innerName) +
                                    "; one of the two names is wrong, so it is refused.",
                                {ImportProblem::NamesDisagree,
                                 {FailureCause::Other, file, {}},
                                 0,
                                 name->date,
                                 innerName->date});
    }
    return name;
}

// A date that no file of the register can have is refused.
void CheckDate(const fs::path& file, const std::string& date, const std::string& today) {
    const DateFault fault = FaultOfDate(date, today);
    if (fault == DateFault::None)
        return;
    throw ImportRefused(
        "The name of " + QuotedPath(file) + " gives a date that no file of the register can have: " +
            DateProblem(date, today) + ". It is refused, nothing was imported.",
        {fault == DateFault::AfterToday ? ImportProblem::DateAfterToday : ImportProblem::DateImpossible,
         {FailureCause::Other, file, {}},
         0,
         date,
         today});
}

ImportPlan MakePlan(const std::vector<fs::path>& files, const std::string& today) {
    if (files.empty())
        throw ImportRefused("No bulk file was given.", ProblemOf(ImportProblem::NoFiles, {}));
    ImportPlan plan;
    for (const auto& file : files) {
        std::error_code error;
        if (!fs::is_regular_file(file, error)) {
            const bool exists = fs::exists(file, error);
            throw ImportFailed(QuotedPath(file) + (exists ? " is not a file." : " does not exist."),
                               {ImportProblem::FileUnreadable,
                                {exists ? FailureCause::NotRegularFile : FailureCause::NotFound, file, {}},
                                0,
                                {},
                                {}});
        }
        std::optional<BulkFileName> name;
        try {
            name = KindAndDate(file);
        } catch (const BulkSourceError& failure) {
            throw ImportFailed(failure.what(), failure.Problem());
        }
        if (!name)
            throw ImportRefused("Cannot tell whether " + QuotedPath(file) +
                                    " is a full file or a diff: its name must be as the register publishes "
                                    "it, {pp}_{romaji}_all_YYYYMMDD.zip (full) or diff_YYYYMMDD.zip (diff).",
                                ProblemOf(ImportProblem::NameUnknown, file));
        CheckDate(file, name->date, today);
        if (name->kind == BulkKind::Full) {
            plan.full.push_back({file, *name});
            plan.coverage.Add(name->prefecture);
        } else {
            plan.diffs.push_back({file, *name});
        }
    }
    for (const auto& file : plan.full) {
        if (file.name.date != plan.full.front().name.date)
            throw ImportRefused("The full files given are of different dates (" +
                                    DisplayDate(plan.full.front().name.date) + ", " +
                                    DisplayDate(file.name.date) +
                                    "); an index is made from the full files of one date.",
                                {ImportProblem::FullDatesDiffer,
                                 {FailureCause::Other, file.path, {}},
                                 0,
                                 file.name.date,
                                 plan.full.front().name.date});
    }
    std::stable_sort(plan.diffs.begin(), plan.diffs.end(), [](const PlannedFile& a, const PlannedFile& b) {
        return a.name.date < b.name.date;
    });
    for (std::size_t i = 1; i < plan.diffs.size(); ++i) {
        if (plan.diffs[i].name.date == plan.diffs[i - 1].name.date)
            throw ImportRefused("Two diffs of " + DisplayDate(plan.diffs[i].name.date) +
                                    " were given: " + QuotedPath(plan.diffs[i - 1].path) + " and " +
                                    QuotedPath(plan.diffs[i].path) + ".",
                                {ImportProblem::DiffTwice,
                                 {FailureCause::Other, plan.diffs[i].path, {}},
                                 0,
                                 plan.diffs[i].name.date,
                                 {}});
    }
    return plan;
}

std::string IndexState(const IndexInfo& index) {
    std::string state = "full file of " + DisplayDate(index.fullDate);
    if (!index.diffDate.empty())
        state += ", last diff of " + DisplayDate(index.diffDate);
    return state;
}

// Every diff must be newer than the full file and the last diff the index is made of.
void CheckDiffsAreNewer(const ImportPlan& plan, const IndexInfo& base) {
    const std::string newest = std::max(base.fullDate, base.diffDate);
    for (const auto& diff : plan.diffs) {
        if (diff.name.date <= newest) {
            throw ImportRefused("The diff " + QuotedPath(diff.path) + " of " + DisplayDate(diff.name.date) +
                                    " is not newer than the index (" + IndexState(base) +
                                    "); it is refused, nothing was imported.",
                                {ImportProblem::DiffNotNewer,
                                 {FailureCause::Other, diff.path, {}},
                                 0,
                                 diff.name.date,
                                 newest});
        }
    }
}

// "13 東京都, 27 大阪府"; of a long list the first few and how many more.
std::string CodesAndNames(const std::vector<int>& codes) {
    const std::size_t named = PrefecturesNamed(codes.size());
    std::string text;
    for (std::size_t i = 0; i < named; ++i) {
        if (!text.empty())
            text += ", ";
        text.append(PrefectureCodeText(codes[i])).append(" ").append(PrefectureName(codes[i]));
    }
    if (named < codes.size())
        text.append(" and ").append(std::to_string(codes.size() - named)).append(" more");
    return text;
}

// Full files may replace the index when they leave it as new as it is or newer, and cover every
// prefecture it covers (or the caller agreed to fewer).
void CheckFullFilesAgainst(const ImportPlan& plan, const IndexInfo& index, const fs::path& indexFile,
                           const ImportChoices& choices) {
    const std::string leaves = plan.diffs.empty() ? plan.full.front().name.date : plan.diffs.back().name.date;
    if (leaves < IndexDate(index))
        throw ImportRefused("The full file " + QuotedPath(plan.full.front().path) + " of " +
                                DisplayDate(plan.full.front().name.date) + " is older than the index (" +
                                IndexState(index) + "): it would take the local data back to " +
                                DisplayDate(leaves) +
                                ". It is refused, nothing was imported. Give the diffs after it as well, or, "
                                "to go back to it, delete " +
                                indexFile.string() + " first.",
                            {ImportProblem::FullOlder,
                             {FailureCause::Other, plan.full.front().path, {}},
                             0,
                             leaves,
                             IndexDate(index)});
    if (!choices.replace && !plan.coverage.Includes(index.coverage))
        throw ImportNarrowsIndex(
            "The full files given cover fewer prefectures than the index does: the new index would hold "
            "nothing of " +
                CodesAndNames(plan.coverage.Lacking(index.coverage)) +
                ", and offline rows there would not be looked up. Nothing was imported.",
            ProblemOf(ImportProblem::FewerPrefectures, plan.full.front().path),
            index.coverage,
            plan.coverage);
}

// What the index holds now; nothing when there is none or it cannot be read (full files then make a
// new one without comparing).
std::optional<IndexInfo> PresentIndex(const fs::path& indexFile) {
    try {
        return CorpIndex(indexFile).Info();
    } catch (const IndexError&) {
        return std::nullopt;
    }
}

// Reads the CSV files of one bulk file and hands over every line as a BulkRow.
class RowReader : public BulkSourceSink {
public:
    RowReader(const PlannedFile& file, ImportProgress& progress, const ImportProgressHandler& report,
              const StopCheck& stop, std::function<void(BulkRow&&)> take)
        : file_(file), progress_(progress), report_(report), stop_(stop), take_(std::move(take)) {}

    // Reads the file; returns its number of lines.
    std::uint64_t Read() {
        try {
            ReadBulkSource(file_.path, *this);
        } catch (const BulkSourceError& failure) {
            throw ImportFailed(failure.what(), failure.Problem());
        } catch (const BulkFormatError& failure) {
            throw ImportFailed(failure.what(), failure.Problem());
        }
        return rows_;
    }

    void BeginCsv(const std::string& name) override {
        source_ =
            file_.path.filename() == name ? file_.path.string() : file_.path.string() + " (" + name + ")";
        csv_.emplace(source_, [this](const BulkRecord& record) {
            take_(ReadBulkRow(record, source_));
            ++progress_.rows;
        });
    }
    void Bytes(std::string_view bytes) override {
        if (stop_ && stop_())
            ThrowCancelled();
        csv_->Feed(bytes);
    }
    void EndCsv() override {
        csv_->Finish();
        rows_ += csv_->Records();
        csv_.reset();
    }
    void Progress(std::uint64_t done, std::uint64_t total) override {
        progress_.done = done;
        progress_.total = total;
        if (report_)
            report_(progress_);
    }

private:
    const PlannedFile& file_;
    ImportProgress& progress_;
    const ImportProgressHandler& report_;
    const StopCheck& stop_;
    std::function<void(BulkRow&&)> take_;
    std::string source_;
    std::optional<BulkCsvReader> csv_;
    std::uint64_t rows_ = 0;
};

class Importer {
public:
    Importer(const ImportPlan& plan, const ImportProgressHandler& report, const StopCheck& stop)
        : report_(report), stop_(stop) {
        progress_.files = plan.full.size() + plan.diffs.size();
    }

    // A full file: every current line goes in, a withdrawn number goes out; history lines are passed
    // over. A number twice in the full files keeps its later line.
    void ReadFull(IndexDatabase& database, const PlannedFile& file, IndexInfo& info) {
        IndexWriter writer(database);
        const auto rows = ReadFile(file, [&writer](BulkRow&& row) {
            if (row.removal)
                writer.Remove(row.corporation.number);
            else if (row.current)
                writer.Put(std::move(row.corporation));
        });
        writer.Finish();
        info.sources.push_back({file.path.filename().string(), BulkKind::Full, file.name.date, rows});
    }

    // A diff: per number, of its current lines and withdrawals the one with the highest sequence
    // number wins.
    void ApplyDiff(IndexDatabase& database, const PlannedFile& file, IndexInfo& info) {
        DiffStage stage(database);
        const auto rows = ReadFile(file, [&stage](BulkRow&& row) {
            if (row.current || row.removal)
                stage.Take(row);
        });
        stage.Apply();
        info.diffDate = file.name.date;
        info.sources.push_back({file.path.filename().string(), BulkKind::Diff, file.name.date, rows});
    }

    void Report(ImportProgress::Step step) {
        progress_.step = step;
        if (report_)
            report_(progress_);
    }

private:
    std::uint64_t ReadFile(const PlannedFile& file, std::function<void(BulkRow&&)> take) {
        ++progress_.file;
        progress_.fileName = file.path.filename().string();
        progress_.done = 0;
        progress_.total = 0;
        progress_.step = ImportProgress::Step::Reading;
        return RowReader(file, progress_, report_, stop_, std::move(take)).Read();
    }

    const ImportProgressHandler& report_;
    const StopCheck& stop_;
    ImportProgress progress_;
};

void RemoveQuietly(const fs::path& file) {
    std::error_code ignored; // a file that is not there is what we want
    fs::remove(file, ignored);
}

// Hands the file's bytes to the disk before it takes the old index's place.
void SyncToDisk(const fs::path& file) {
    const FileDescriptor descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!descriptor.IsOpen() || ::fsync(descriptor.Get()) != 0) {
        const int error = errno;
        throw ImportFailed("The new index " + file.string() + " cannot be saved: " + SystemReason(error) +
                               ".",
                           {ImportProblem::IndexUnwritable, SystemFailure(file, error), 0, {}, {}});
    }
}

void SyncFolder(const fs::path& folder) {
    // The rename is done by now; a folder that cannot be synced only risks the rename itself on a
    // power cut, so a failure here is not worth failing an import that has succeeded.
    const FileDescriptor descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (descriptor.IsOpen())
        ::fsync(descriptor.Get());
}

// The new index takes the old one's place. A journal of the old one left by an interrupted import
// has been rolled back by then (reading the index does it); were it still there, it would be rolled
// back into the new file, so it goes first.
void PutInPlace(const fs::path& fresh, const fs::path& indexFile) {
    std::error_code error;
    const fs::path journal = indexFile.string() + "-journal";
    if (fs::remove(journal, error); error)
        throw ImportFailed(
            "The journal " + journal.string() + " of the old index cannot be removed: " + error.message() +
                ".",
            {ImportProblem::IndexUnwritable, SystemFailure(journal, error.value()), 0, {}, {}});
    fs::rename(fresh, indexFile, error);
    if (error)
        throw ImportFailed(
            "The new index cannot take the place of " + QuotedPath(indexFile) + ": " + error.message() + ".",
            {ImportProblem::IndexUnwritable, SystemFailure(indexFile, error.value()), 0, {}, {}});
}

IndexInfo BuildNewIndex(const ImportPlan& plan, const fs::path& indexFile, Importer& importer,
                        const StopCheck& stop) {
    const fs::path fresh = NewIndexFile(indexFile);
    std::error_code error;
    fs::create_directories(indexFile.parent_path(), error);
    try {
        IndexInfo info;
        info.fullDate = plan.full.front().name.date;
        info.coverage = plan.coverage;
        {
            IndexDatabase database(fresh, IndexDatabase::Mode::Create);
            database.SetInterruptCheck(stop);
            // Nothing of this file counts until it is renamed, so it needs no journal and no syncs (a
            // failed transaction cannot be rolled back, and the file is removed instead); the page cache
            // is bounded so that memory stays small however large the register is.
            database.Execute(
                "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA locking_mode = EXCLUSIVE;"
                "PRAGMA cache_size = -65536;");
            CreateIndexTables(database);
            {
                SqliteTransaction transaction(database);
                for (const auto& file : plan.full)
                    importer.ReadFull(database, file, info);
                transaction.Commit();
            }
            if (!HoldsCorporations(database))
                throw ImportFailed("The full files hold no corporation; an empty index would find nothing.",
                                   ProblemOf(ImportProblem::NoCorporations, {}));
            importer.Report(ImportProgress::Step::Indexing);
            IndexTheCorporations(database);
            if (!plan.diffs.empty()) {
                SqliteTransaction transaction(database);
                for (const auto& diff : plan.diffs)
                    importer.ApplyDiff(database, diff, info);
                transaction.Commit();
            }
            importer.Report(ImportProgress::Step::Saving);
            info.corporations = CountCorporations(database);
            WriteIndexInfo(database, info);
            database.Close();
        }
        if (stop && stop())
            ThrowCancelled();
        SyncToDisk(fresh);
        PutInPlace(fresh, indexFile);
        SyncFolder(indexFile.parent_path());
        return info;
    } catch (...) {
        RemoveQuietly(fresh);
        throw;
    }
}

IndexInfo ApplyDiffs(const ImportPlan& plan, IndexDatabase& database, IndexInfo info, Importer& importer,
                     const StopCheck& stop) {
    database.SetInterruptCheck(stop);
    database.Execute("PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL;");
    SqliteTransaction transaction(database);
    for (const auto& diff : plan.diffs)
        importer.ApplyDiff(database, diff, info);
    importer.Report(ImportProgress::Step::Saving);
    info.corporations = CountCorporations(database);
    WriteIndexInfo(database, info);
    if (stop && stop())
        ThrowCancelled();
    transaction.Commit();
    return info;
}

} // namespace

IndexInfo ImportBulkFiles(const std::vector<fs::path>& files, const fs::path& indexFile,
                          const ImportProgressHandler& progress, const StopCheck& stop,
                          const ImportChoices& choices) {
    if (const IrregularFile kind = KindOfIrregularFile(indexFile); kind != IrregularFile::None)
        throw ImportFailed(
            "The index " + QuotedPath(indexFile) + " is " +
                (kind == IrregularFile::Folder ? "a folder" : "not a regular file") +
                ", so no index can be put there; move it away and import again.",
            {ImportProblem::IndexUnwritable, {FailureCause::NotRegularFile, indexFile, {}}, 0, {}, {}});
    const ImportPlan plan = MakePlan(files, choices.today.empty() ? TodayInJapan() : choices.today);
    Importer importer(plan, progress, stop);
    try {
        if (!plan.full.empty()) {
            CheckDiffsAreNewer(plan, IndexInfo{plan.full.front().name.date, {}, 0, {}, {}});
            if (const auto present = PresentIndex(indexFile))
                CheckFullFilesAgainst(plan, *present, indexFile, choices);
            RemoveQuietly(NewIndexFile(indexFile)); // left by an import that did not finish
            return BuildNewIndex(plan, indexFile, importer, stop);
        }
        if (std::error_code error; !fs::exists(indexFile, error))
            throw ImportRefused(
                "There is no index yet to apply a diff to; import a full file "
                "({pp}_{romaji}_all_YYYYMMDD.zip) first, with the diffs after it if you like.",
                ProblemOf(ImportProblem::NoIndexForDiffs, indexFile));
        RemoveQuietly(NewIndexFile(indexFile));
        // The first read of this connection rolls back what an interrupted import left.
        IndexDatabase database(indexFile, IndexDatabase::Mode::ReadWrite);
        const IndexInfo base = ReadIndexInfo(database);
        CheckDiffsAreNewer(plan, base);
        IndexInfo info = ApplyDiffs(plan, database, base, importer, stop);
        database.Close();
        return info;
    } catch (const IndexError& failure) {
        if (stop && stop())
            ThrowCancelled();
        throw ImportFailed(failure.what(), {ImportProblem::IndexFailed, failure.Detail(), 0, {}, {}});
    }
}

} // namespace quorrel
