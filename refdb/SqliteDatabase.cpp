/*
 * Wraps the SQLite C API. SqliteDatabase owns the connection, SqliteStatement keeps a pointer back
 * to it, and SqliteTransaction brackets work in BEGIN IMMEDIATE and COMMIT. Every failing call
 * ends in Fail, which packs the extended code, the errno and a disk-full flag into one
 * SqliteError, hands it to the optional handler, then throws it. SqliteFailure turns such an error
 * into a FailureDetail.
 */
#include "refdb/SqliteDatabase.h"

#include "base/SystemFile.h"

#include <cerrno>
#include <sqlite3.h>
#include <utility>

namespace quorrel {

namespace {

// Errno values meaning no room: a full device, a file past its size limit, or a spent quota.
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

void SqliteStatement::Finalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

SqliteStatement::SqliteStatement(SqliteDatabase& database, std::string_view sql) : database_(&database) {
    sqlite3_stmt* raw = nullptr;
    const int rc =
        sqlite3_prepare_v2(database.db_.get(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    statement_.reset(raw);
    if (rc != SQLITE_OK)
        database.Fail(rc);
}

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(statement_.get(), index, value) != SQLITE_OK)
        database_->Fail(sqlite3_extended_errcode(database_->db_.get()));
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view text) {
    if (sqlite3_bind_text(
            statement_.get(), index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        database_->Fail(sqlite3_extended_errcode(database_->db_.get()));
    return *this;
}

SqliteStatement& SqliteStatement::BindOrNull(int index, std::string_view text) {
    if (!text.empty())
        return Bind(index, text);
    if (sqlite3_bind_null(statement_.get(), index) != SQLITE_OK)
        database_->Fail(sqlite3_extended_errcode(database_->db_.get()));
    return *this;
}

SqliteStatement& SqliteStatement::BindOrNull(int index, std::optional<std::int64_t> value) {
    if (value)
        return Bind(index, *value);
    if (sqlite3_bind_null(statement_.get(), index) != SQLITE_OK)
        database_->Fail(sqlite3_extended_errcode(database_->db_.get()));
    return *this;
}

bool SqliteStatement::Step() {
    const int rc = sqlite3_step(statement_.get());
    if (rc == SQLITE_ROW)
        return true;
    // Anything but a row or the end is a failure. The code is taken first, then the statement is
    // reset so that it can be stepped again after the throw.
    if (rc != SQLITE_DONE) {
        const int code = sqlite3_extended_errcode(database_->db_.get());
        sqlite3_reset(statement_.get()); // ready for the next use, whatever the caller does
        database_->Fail(code);
    }
    return false;
}

void SqliteStatement::Run() {
    while (Step()) {
    }
    Reset();
}

void SqliteStatement::Reset() {
    sqlite3_reset(statement_.get());
    sqlite3_clear_bindings(statement_.get());
}

std::int64_t SqliteStatement::Integer(int column) const {
    return sqlite3_column_int64(statement_.get(), column);
}

bool SqliteStatement::IsNull(int column) const {
    return sqlite3_column_type(statement_.get(), column) == SQLITE_NULL;
}

std::string SqliteStatement::Text(int column) const {
    // sqlite3_column_text must be called before sqlite3_column_bytes, so that the count is in
    // UTF-8 bytes. A NULL column gives a null pointer and thus an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_.get(), column)))
                : std::string();
}

void SqliteDatabase::Closer::operator()(sqlite3* db) const {
    // sqlite3_close_v2 defers the close until the last statement is finalised, and its result is
    // not checked; only Close reports a failed close.
    sqlite3_close_v2(db);
}

SqliteDatabase::SqliteDatabase(std::filesystem::path file, Mode mode, SqliteFailureHandler onFailure)
    : file_(std::move(file)), onFailure_(std::move(onFailure)) {
    // A connection is used by one thread at a time.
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
    // SQLite opens the file and, when they are there, its journal files with a plain open(), which a
    // pipe or a device in their place would hold for good: such a file is refused first.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        const std::filesystem::path part = file_.string() + suffix;
        if (const std::string reason = IrregularFileReason(part); !reason.empty())
            Fail(SqliteError(SQLITE_CANTOPEN, 0, false, part.string() + ": " + reason, true));
    }
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file_.c_str(), &raw, flags, nullptr);
    // Even a failed open usually returns a handle, now owned by db_, so Fail can read its message
    // and errno.
    db_.reset(raw);
    if (rc != SQLITE_OK)
        Fail(rc);
    sqlite3_extended_result_codes(raw, 1);
}

SqliteDatabase::~SqliteDatabase() = default;

FailureDetail SqliteFailure(const std::filesystem::path& file, const SqliteError& failure) {
    // Disk full and not-regular-file override the errno cause. SQLite's code is consulted only
    // when errno says nothing; for example, SQLITE_BUSY_SNAPSHOT masks to SQLITE_BUSY and reads as
    // InUse.
    FailureCause cause = CauseOfError(failure.SystemErrno());
    if (failure.DiskFull())
        cause = FailureCause::NoSpace;
    else if (failure.NotRegularFile())
        cause = FailureCause::NotRegularFile;
    else if (cause == FailureCause::Other) {
        switch (failure.Code() & 0xFF) {
        case SQLITE_PERM:
        case SQLITE_READONLY:
        case SQLITE_AUTH:
            cause = FailureCause::NoPermission;
            break;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            cause = FailureCause::InUse;
            break;
        default:
            break;
        }
    }
    return {cause, file, failure.what()};
}

void SqliteDatabase::Fail(int code) const {
    sqlite3* db = db_.get();
    // A full disk may show only as an errno: either the latest call's, or the one recorded for the
    // last failed write. Without a handle, only the code can tell.
    const bool diskFull = (code & 0xFF) == SQLITE_FULL ||
                          (db && (DiskFull(sqlite3_system_errno(db)) || DiskFull(LastFileError(db))));
    Fail(SqliteError(
        code, db ? sqlite3_system_errno(db) : 0, diskFull, db ? sqlite3_errmsg(db) : sqlite3_errstr(code)));
}

void SqliteDatabase::Fail(const SqliteError& failure) const {
    // The handler may throw its own exception; if it returns, the SqliteError is thrown, so Fail
    // never returns.
    if (onFailure_)
        onFailure_(failure);
    throw failure;
}

void SqliteDatabase::Execute(const char* sql) {
    const int rc = sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        Fail(rc);
}

SqliteStatement SqliteDatabase::Prepare(std::string_view sql) {
    return SqliteStatement(*this, sql);
}

void SqliteDatabase::SetInterruptCheck(StopCheck check) {
    interruptCheck_ = std::move(check);
    constexpr int kInstructionsBetweenChecks = 100000;
    // The callback receives this, so the connection must not move while a check is set. A non-zero
    // return interrupts the running statement, and 0 instructions unregisters the callback.
    sqlite3_progress_handler(
        db_.get(),
        interruptCheck_ ? kInstructionsBetweenChecks : 0,
        [](void* self) { return static_cast<SqliteDatabase*>(self)->interruptCheck_() ? 1 : 0; },
        this);
}

void SqliteDatabase::Close() {
    if (!db_)
        return;
    // Unlike close_v2, sqlite3_close fails with SQLITE_BUSY while statements remain. db_ then
    // keeps the handle for the destructor, and release only after success prevents a double close.
    const int rc = sqlite3_close(db_.get());
    if (rc != SQLITE_OK)
        Fail(rc);
    db_.release();
}

void SqliteDatabase::RollBack() noexcept {
    // A failure is not worth reporting: SQLite has already rolled back a transaction that failed on
    // a full disk, an I/O error or an interrupt, and the journal restores the file on the next open
    // in any case.
    if (db_)
        sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

SqliteTransaction::SqliteTransaction(SqliteDatabase& database) : database_(database) {
    // IMMEDIATE takes the write lock at once, so a busy database fails here rather than at the
    // first write.
    database_.Execute("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction() {
    // open_ stays true when COMMIT threw, so a failed commit is rolled back too.
    if (open_)
        database_.RollBack();
}

void SqliteTransaction::Commit() {
    database_.Execute("COMMIT");
    open_ = false;
}

} // namespace quorrel
