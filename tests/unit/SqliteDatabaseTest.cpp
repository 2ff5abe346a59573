/*
 * Tests the SQLite wrapper. A SqliteDatabase opened in a mode runs statements either through
 * Execute or through Prepare, whose statement is bound, stepped and read column by column. Errors
 * come out as SqliteError, or through a handler given to the connection. SqliteTransaction keeps
 * changes only when committed, and an interrupt check can stop a running statement. Each test
 * works in its own temporary folder.
 */
#include "refdb/SqliteDatabase.h"

#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>

namespace quorrel {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// An exception type apart from SqliteError. Catching it proves the handler's exception replaced
// the wrapper's own.
class OwnError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Returns the row count of the table, or -1 if the query yields no row.
std::int64_t Count(SqliteDatabase& database, const char* table) {
    auto count = database.Prepare("SELECT count(*) FROM "s + table);
    return count.Step() ? count.Integer(0) : -1;
}

TEST(SqliteDatabase, ValuesRoundTripAsBound) {
    const test::TemporaryFolder folder;
    SqliteDatabase database(folder / "values.db", SqliteDatabase::Mode::Create);
    database.Execute("CREATE TABLE t (number INTEGER, text TEXT, maybe TEXT, other INTEGER)");
    // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly. Reading back the same
    // value shows it is bound and read as a 64-bit integer.
    database.Prepare("INSERT INTO t VALUES (?, ?, ?, ?)")
        .Bind(1, std::int64_t{9007199254740993})
        .Bind(2, "a\0b"s) // the size counts, not a NUL byte
        .BindOrNull(3, std::string_view())
        .BindOrNull(4, std::nullopt)
        .Run();
    auto row = database.Prepare("SELECT number, text, maybe, other FROM t");
    ASSERT_TRUE(row.Step());
    EXPECT_EQ(row.Integer(0), 9007199254740993);
    EXPECT_EQ(row.Text(1), "a\0b"s);
    // The empty string_view went in as NULL, not as empty text.
    EXPECT_TRUE(row.IsNull(2));
    // Text of a NULL column reads as an empty string.
    EXPECT_EQ(row.Text(2), "");
    EXPECT_TRUE(row.IsNull(3));
    EXPECT_FALSE(row.Step());
}

// Every kind of failure (open, prepare, step, execute) carries SQLite's extended code and text, and
// goes through the connection's handler when it has one.
TEST(SqliteDatabase, FailuresCarryTheirCodeAndGoThroughTheHandler) {
    const test::TemporaryFolder folder;
    {
        SqliteDatabase database(folder / "index.db", SqliteDatabase::Mode::Create);
        database.Execute("CREATE TABLE t (number INTEGER PRIMARY KEY)");
        database.Execute("INSERT INTO t VALUES (1)");
    }
    const struct {
        const char* name;
        void (*fail)(const fs::path& folder, const SqliteFailureHandler& handler);
        int code;
        const char* text;
        FailureCause cause; // as a face words it
    } cases[] = {
        {"OpenMissingFile",
         [](const fs::path& at, const SqliteFailureHandler& handler) {
             // A read-only open of a missing file fails. As checked at the end, it does not create
             // the file.
             SqliteDatabase(at / "missing.db", SqliteDatabase::Mode::ReadOnly, handler);
         },
         SQLITE_CANTOPEN,
         "unable to open database file",
         FailureCause::NotFound},
        {"PrepareUnknownTable",
         [](const fs::path& at, const SqliteFailureHandler& handler) {
             SqliteDatabase(at / "index.db", SqliteDatabase::Mode::ReadOnly, handler)
                 .Prepare("SELECT * FROM u");
         },
         SQLITE_ERROR,
         "no such table: u",
         FailureCause::Other},
        {"StepBreaksAConstraint",
         [](const fs::path& at, const SqliteFailureHandler& handler) {
             SqliteDatabase database(at / "index.db", SqliteDatabase::Mode::ReadWrite, handler);
             // Row 1 exists already, so this insert breaks the primary key when it is stepped.
             database.Prepare("INSERT INTO t VALUES (1)").Run();
         },
         SQLITE_CONSTRAINT_PRIMARYKEY,
         "UNIQUE constraint failed: t.number",
         FailureCause::Other},
        {"ExecuteWritesReadOnly",
         [](const fs::path& at, const SqliteFailureHandler& handler) {
             SqliteDatabase(at / "index.db", SqliteDatabase::Mode::ReadOnly, handler)
                 .Execute("INSERT INTO t VALUES (2)");
         },
         SQLITE_READONLY,
         "attempt to write a readonly database",
         FailureCause::NoPermission},
    };
    // Each case runs twice. Without a handler the SqliteError itself is thrown; with one, the
    // handler's OwnError escapes instead.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.fail(folder.Path(), {});
            ADD_FAILURE() << "no failure";
        } catch (const SqliteError& failure) {
            EXPECT_EQ(failure.Code(), c.code);
            EXPECT_STREQ(failure.what(), c.text);
            EXPECT_FALSE(failure.DiskFull());
            // SqliteFailure maps the error to a cause and keeps SQLite's text, here for a file
            // named index.db.
            const FailureDetail detail = SqliteFailure("index.db", failure);
            EXPECT_EQ(detail.cause, c.cause);
            EXPECT_EQ(detail.systemText, c.text);
        }
        const SqliteFailureHandler handler = [](const SqliteError& failure) {
            throw OwnError("own: "s + failure.what());
        };
        try {
            c.fail(folder.Path(), handler);
            ADD_FAILURE() << "no failure";
        } catch (const OwnError& failure) {
            EXPECT_EQ(failure.what(), "own: "s + c.text);
        }
    }
    EXPECT_FALSE(fs::exists(folder / "missing.db"));
}

TEST(SqliteTransaction, CommitsOnlyWhenToldAndRollsBackAFailedOne) {
    const test::TemporaryFolder folder;
    SqliteDatabase database(folder / "t.db", SqliteDatabase::Mode::Create);
    database.Execute("CREATE TABLE t (number INTEGER PRIMARY KEY)");
    {
        SqliteTransaction transaction(database);
        database.Execute("INSERT INTO t VALUES (1)");
    }
    EXPECT_EQ(Count(database, "t"), 0);
    // The second insert of 2 fails, so Commit is never reached and the first insert is rolled back
    // too.
    try {
        SqliteTransaction transaction(database);
        database.Execute("INSERT INTO t VALUES (2)");
        database.Execute("INSERT INTO t VALUES (2)");
        transaction.Commit();
        ADD_FAILURE() << "the second insert did not fail";
    } catch (const SqliteError&) {
    }
    EXPECT_EQ(Count(database, "t"), 0);
    {
        SqliteTransaction transaction(database);
        database.Execute("INSERT INTO t VALUES (3)");
        transaction.Commit();
    }
    EXPECT_EQ(Count(database, "t"), 1);
}

TEST(SqliteDatabase, InterruptCheckStopsALongStatement) {
    const test::TemporaryFolder folder;
    SqliteDatabase database(folder / "t.db", SqliteDatabase::Mode::Create);
    int asked = 0;
    // The check stops the statement on its third call. asked staying at 3 shows it is not called
    // again once it has stopped the statement.
    database.SetInterruptCheck([&asked] { return ++asked == 3; });
    // A recursive count to a hundred million, long enough for the check to be asked several times.
    constexpr const char* kLong = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                                  "100000000) SELECT max(i) FROM n";
    try {
        database.Prepare(kLong).Step();
        ADD_FAILURE() << "not interrupted";
    } catch (const SqliteError& failure) {
        EXPECT_EQ(failure.Code(), SQLITE_INTERRUPT);
    }
    EXPECT_EQ(asked, 3);
    // An empty check removes it, so later statements run unasked.
    database.SetInterruptCheck({});
    EXPECT_EQ(Count(database, "sqlite_schema"), 0); // the connection goes on
}

TEST(SqliteDatabase, CloseReportsWhatKeepsItOpen) {
    const test::TemporaryFolder folder;
    SqliteDatabase database(folder / "t.db", SqliteDatabase::Mode::Create);
    {
        // A live statement keeps the connection open, so Close throws. Once the statement's scope
        // ends, Close succeeds.
        auto statement = database.Prepare("SELECT 1");
        EXPECT_THROW(database.Close(), SqliteError);
    }
    database.Close();
    database.Close(); // closed already: nothing to do
}

} // namespace
} // namespace quorrel
