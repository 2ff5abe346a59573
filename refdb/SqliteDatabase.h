#pragma once

// The one owner of SQLite handles in Quorrel: a connection, its prepared statements and its
// transactions. A failure is a SqliteError with SQLite's code, the system's errno and SQLite's own
// text; a user that words its failures itself gives the connection a failure handler, which throws
// the user's own exception in place of the SqliteError.

#include "base/Failure.h"
#include "base/StopCheck.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace quorrel {

class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, int systemErrno, bool diskFull, const std::string& reason,
                bool notRegularFile = false)
        : std::runtime_error(reason), code_(code), systemErrno_(systemErrno), diskFull_(diskFull),
          notRegularFile_(notRegularFile) {}

    int Code() const { return code_; }               // SQLite's result code, extended where known
    int SystemErrno() const { return systemErrno_; } // of the last failed system call; 0 when none
    // SQLite said the disk is full, or a write of the file failed for want of space.
    bool DiskFull() const { return diskFull_; }
    // The file or one of its journal files is a folder, a pipe or a device, and was not opened.
    bool NotRegularFile() const { return notRegularFile_; }

private:
    int code_;
    int systemErrno_;
    bool diskFull_;
    bool notRegularFile_;
};

// The failure of file as a face words it: a full disk, no permission, a file not found, a database
// in use, no regular file, from SQLite's code and the system's errno; SQLite's text as the system's.
FailureDetail SqliteFailure(const std::filesystem::path& file, const SqliteError& failure);

// Throws the user's own exception for a failure; when it returns, the SqliteError is thrown.
using SqliteFailureHandler = std::function<void(const SqliteError&)>;

class SqliteDatabase;

// A prepared statement of one connection, which must outlive it.
class SqliteStatement {
public:
    SqliteStatement(SqliteStatement&&) noexcept = default;
    SqliteStatement& operator=(SqliteStatement&&) noexcept = default;

    SqliteStatement& Bind(int index, std::int64_t value);
    SqliteStatement& Bind(int index, std::string_view text);       // bound as text, copied
    SqliteStatement& BindOrNull(int index, std::string_view text); // NULL when empty
    SqliteStatement& BindOrNull(int index, std::optional<std::int64_t> value);

    // Steps once: true when a row is there to be read.
    bool Step();
    // Steps to the end (for statements that return nothing) and resets for the next use.
    void Run();
    void Reset(); // also clears the bindings

    std::int64_t Integer(int column) const;
    bool IsNull(int column) const;
    std::string Text(int column) const; // as stored (UTF-8); empty for NULL

private:
    friend class SqliteDatabase;
    SqliteStatement(SqliteDatabase& database, std::string_view sql);
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    SqliteDatabase* database_;
    std::unique_ptr<sqlite3_stmt, Finalizer> statement_;
};

class SqliteDatabase {
public:
    enum class Mode { ReadOnly, ReadWrite, Create };
    SqliteDatabase(std::filesystem::path file, Mode mode, SqliteFailureHandler onFailure = {});
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    void Execute(const char* sql); // one or more statements that return nothing
    SqliteStatement Prepare(std::string_view sql);
    const std::filesystem::path& File() const { return file_; }
    // Asked now and then during long statements; true interrupts the statement (it then fails).
    void SetInterruptCheck(StopCheck check);
    // Closes the connection; throws when SQLite cannot finish writing the file.
    void Close();

private:
    friend class SqliteStatement;
    friend class SqliteTransaction;
    // Throws the failure of code, as the connection tells it.
    [[noreturn]] void Fail(int code) const;
    // Throws failure, through the failure handler when there is one.
    [[noreturn]] void Fail(const SqliteError& failure) const;
    void RollBack() noexcept;
    struct Closer {
        void operator()(sqlite3* db) const;
    };
    std::filesystem::path file_;
    SqliteFailureHandler onFailure_;
    std::unique_ptr<sqlite3, Closer> db_;
    StopCheck interruptCheck_;
};

// BEGIN IMMEDIATE ... COMMIT; rolled back unless Commit() was reached.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDatabase& database);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;
    void Commit();

private:
    SqliteDatabase& database_;
    bool open_ = true;
};

} // namespace quorrel
