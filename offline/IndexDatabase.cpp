/*
 * Opens the index through SqliteDatabase with a failure handler that throws, so each SQLite
 * failure leaves as an IndexError. The error carries the sentence IndexProblem picks, the failure
 * detail for the file, and SQLite's extended result code.
 */
#include "offline/IndexDatabase.h"

#include <sqlite3.h>
#include <string>

namespace quorrel {

namespace {

// The message of an SQLite failure of file, naming a full disk plainly.
std::string IndexProblem(const std::filesystem::path& file, const SqliteError& failure) {
    if (failure.DiskFull())
        return "The disk is full: the index " + file.string() + " cannot be written.";
    const int code = failure.Code();
    // The low byte of an extended result code is its primary code, so every BUSY or IOERR variant
    // falls into its class below.
    const int primary = code & 0xFF;
    const std::string reason = failure.what();
    // This is compared on the full extended code before the IOERR class, so that a write error
    // gets the disk hint.
    if (code == SQLITE_IOERR_WRITE)
        return "The index " + file.string() + " cannot be written (is the disk full?): " + reason + ".";
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return "The index " + file.string() + " is in use by another program: " + reason + ".";
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
        return "The index " + file.string() + " is damaged (" + reason + "); import the bulk files again.";
    if (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY ||
        primary == SQLITE_PERM)
        return "The index " + file.string() + " cannot be read or written: " + reason + ".";
    return "The index " + file.string() + " failed: " + reason + ".";
}

} // namespace

IndexDatabase::IndexDatabase(const std::filesystem::path& file, Mode mode)
    : SqliteDatabase(file, mode, [file](const SqliteError& failure) {
          throw IndexError(IndexProblem(file, failure), SqliteFailure(file, failure), failure.Code());
      }) {}

} // namespace quorrel
