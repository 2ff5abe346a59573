#include "offline/IndexDatabase.h"

#include <cerrno>
#include <sqlite3.h>
#include <utility>

namespace quorrel {

namespace {

bool DiskFull(int error) {
    return error == ENOSPC || error == EFBIG || error == EDQUOT;
}

// The error of the last failed write of the database file itself; errno is often overwritten by
// then.
int LastFileError(sqlite3* db) {
    int error = 0;
    if (db && sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &error) != SQLITE_OK)
        return 0;
    return error;
}

} // namespace

std::string IndexProblem(const std::filesystem::path& file, sqlite3* db, int code) {
    const int primary = code & 0xFF;
    if (primary == SQLITE_FULL || (db && (DiskFull(sqlite3_system_errno(db)) || DiskFull(LastFileError(db)))))
        return "The disk is full: the index " + file.string() + " cannot be written.";
    const std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    if (code == SQLITE_IOERR_WRITE)
        return "The index " + file.string() + " cannot be written (is the disk full?): " + reason + ".";
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
        return "The index " + file.string() + " is damaged (" + reason + "); import the bulk files again.";
    if (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY ||
        primary == SQLITE_PERM)
        return "The index " + file.string() + " cannot be read or written: " + reason + ".";
    return "The index " + file.string() + " failed: " + reason + ".";
}

IndexStatement::IndexStatement(sqlite3* db, const std::filesystem::path& file, const char* sql)
    : db_(db), file_(&file), statement_(nullptr) {
    const int rc = sqlite3_prepare_v2(db_, sql, -1, &statement_, nullptr);
    if (rc != SQLITE_OK)
        throw IndexError(IndexProblem(*file_, db_, rc));
}

IndexStatement::~IndexStatement() {
    sqlite3_finalize(statement_);
}

IndexStatement::IndexStatement(IndexStatement&& other) noexcept
    : db_(other.db_), file_(other.file_), statement_(std::exchange(other.statement_, nullptr)) {}

IndexStatement& IndexStatement::operator=(IndexStatement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(statement_);
        db_ = other.db_;
        file_ = other.file_;
        statement_ = std::exchange(other.statement_, nullptr);
    }
    return *this;
}

void IndexStatement::Fail() const {
    throw IndexError(IndexProblem(*file_, db_, sqlite3_extended_errcode(db_)));
}

IndexStatement& IndexStatement::Bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK)
        Fail();
    return *this;
}

IndexStatement& IndexStatement::Bind(int index, std::string_view text) {
    if (sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        Fail();
    return *this;
}

IndexStatement& IndexStatement::BindOrNull(int index, std::string_view text) {
    if (text.empty()) {
        if (sqlite3_bind_null(statement_, index) != SQLITE_OK)
            Fail();
        return *this;
    }
    return Bind(index, text);
}

IndexStatement& IndexStatement::BindOrNull(int index, std::optional<std::int64_t> value) {
    if (!value) {
        if (sqlite3_bind_null(statement_, index) != SQLITE_OK)
            Fail();
        return *this;
    }
    return Bind(index, *value);
}

bool IndexStatement::Step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE) {
        const int code = sqlite3_extended_errcode(db_);
        sqlite3_reset(statement_);
        throw IndexError(IndexProblem(*file_, db_, code));
    }
    return false;
}

void IndexStatement::Run() {
    while (Step()) {
    }
    Reset();
}

void IndexStatement::Reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

std::int64_t IndexStatement::Integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

bool IndexStatement::IsNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::string IndexStatement::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                : std::string();
}

void IndexDatabase::Closer::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

IndexDatabase::IndexDatabase(std::filesystem::path file, Mode mode) : file_(std::move(file)) {
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
    case Mode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    case Mode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case Mode::Create:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    }
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file_.c_str(), &raw, flags, nullptr);
    db_.reset(raw);
    if (rc != SQLITE_OK)
        throw IndexError(IndexProblem(file_, raw, rc));
    sqlite3_extended_result_codes(raw, 1);
}

IndexDatabase::~IndexDatabase() = default;

void IndexDatabase::Execute(const char* sql) {
    const int rc = sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw IndexError(IndexProblem(file_, db_.get(), rc));
}

void IndexDatabase::SetInterruptCheck(StopCheck check) {
    interruptCheck_ = std::move(check);
    constexpr int kInstructionsBetweenChecks = 100000;
    sqlite3_progress_handler(
        db_.get(),
        interruptCheck_ ? kInstructionsBetweenChecks : 0,
        [](void* self) { return static_cast<IndexDatabase*>(self)->interruptCheck_() ? 1 : 0; },
        this);
}

IndexStatement IndexDatabase::Prepare(const char* sql) {
    return IndexStatement(db_.get(), file_, sql);
}

void IndexDatabase::Close() {
    if (!db_)
        return;
    const int rc = sqlite3_close(db_.get());
    if (rc != SQLITE_OK)
        throw IndexError(IndexProblem(file_, db_.get(), rc));
    db_.release();
}

IndexTransaction::IndexTransaction(IndexDatabase& database) : database_(database) {
    database_.Execute("BEGIN IMMEDIATE");
}

IndexTransaction::~IndexTransaction() {
    if (!open_)
        return;
    try {
        database_.Execute("ROLLBACK");
    } catch (const IndexError&) {
        // SQLite has already rolled back a transaction that failed on a full disk or an I/O error;
        // the journal restores the file on the next open in any case.
    }
}

void IndexTransaction::Commit() {
    database_.Execute("COMMIT");
    open_ = false;
}

} // namespace quorrel
