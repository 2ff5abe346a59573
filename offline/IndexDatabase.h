#pragma once

// A small owner of an SQLite connection and its prepared statements, for the index of the bulk
// files. Every failure becomes an IndexError that names the file and, for a full disk, says so.

#include "base/StopCheck.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace quorrel {

class IndexError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class IndexStatement {
public:
    IndexStatement(sqlite3* db, const std::filesystem::path& file, const char* sql);
    ~IndexStatement();
    IndexStatement(IndexStatement&&) noexcept;
    IndexStatement& operator=(IndexStatement&&) noexcept;

    IndexStatement& Bind(int index, std::int64_t value);
    IndexStatement& Bind(int index, std::string_view text);       // bound as text, copied
    IndexStatement& BindOrNull(int index, std::string_view text); // NULL when empty
    IndexStatement& BindOrNull(int index, std::optional<std::int64_t> value);

    // Steps once: true when a row is there to be read.
    bool Step();
    // Steps to the end (for statements that return nothing) and resets for the next use.
    void Run();
    void Reset(); // also clears the bindings

    std::int64_t Integer(int column) const;
    bool IsNull(int column) const;
    std::string Text(int column) const; // empty for NULL

private:
    [[noreturn]] void Fail() const;
    sqlite3* db_;
    const std::filesystem::path* file_;
    sqlite3_stmt* statement_;
};

class IndexDatabase {
public:
    enum class Mode { ReadOnly, ReadWrite, Create };
    IndexDatabase(std::filesystem::path file, Mode mode);
    ~IndexDatabase();
    IndexDatabase(const IndexDatabase&) = delete;
    IndexDatabase& operator=(const IndexDatabase&) = delete;

    void Execute(const char* sql);
    IndexStatement Prepare(const char* sql);
    const std::filesystem::path& File() const { return file_; }
    // Asked now and then during long statements; true interrupts the statement (it then fails).
    void SetInterruptCheck(StopCheck check);
    // Closes the connection; throws when SQLite cannot finish writing the file.
    void Close();

private:
    struct Closer {
        void operator()(sqlite3* db) const;
    };
    std::filesystem::path file_;
    std::unique_ptr<sqlite3, Closer> db_;
    StopCheck interruptCheck_;
};

// The message of an SQLite failure of file, naming a full disk plainly.
std::string IndexProblem(const std::filesystem::path& file, sqlite3* db, int code);

// BEGIN IMMEDIATE ... COMMIT; rolled back unless Commit() was reached.
class IndexTransaction {
public:
    explicit IndexTransaction(IndexDatabase& database);
    ~IndexTransaction();
    IndexTransaction(const IndexTransaction&) = delete;
    IndexTransaction& operator=(const IndexTransaction&) = delete;
    void Commit();

private:
    IndexDatabase& database_;
    bool open_ = true;
};

} // namespace quorrel
