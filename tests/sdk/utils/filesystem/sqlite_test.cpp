/*
 * Checks the SQLite wrapper on real databases, some in files and some in memory. SQLite runs whole
 * SQL texts and fills an SQLTable or calls a callback; SQLCommand goes step by step through
 * prepare, bind, execute and get, with reset before the next round. Where SQLite's wording of an
 * error is kept, errorMessage() on the connection hands it out once and then falls back to "OK".
 * Positions differ: table cells and bound parameters count from 1, a command's result columns from
 * 0.
 */
#include "utils/filesystem/sqlite.h"

#include "sdk/utils/tempdir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using utils::SQLCommand;
using utils::SQLite;
using utils::SQLTable;

TEST(SQLite, ClosedConnectionRefusesEverythingAndKeepsMessage)
{
    SQLite db;
    SQLTable t;
    EXPECT_FALSE(db.isOpen());
    EXPECT_EQ(db.execute("SELECT 1;", &t), SdkError::NotOpen);
    // Plain text takes the table last, a format with arguments takes it first; executeAsync()
    // orders its callback and user pointer the same way.
    EXPECT_EQ(db.execute(&t, "SELECT %d;", 1), SdkError::NotOpen);
    EXPECT_EQ(db.executeIgnoreResult("SELECT 1;"), SdkError::NotOpen);
    EXPECT_EQ(db.executeIgnoreResult("SELECT %d;", 1), SdkError::NotOpen);
    EXPECT_EQ(db.executeAsync("SELECT 1;", nullptr, nullptr), SdkError::NotOpen);
    EXPECT_EQ(db.enableWriteSync(true), SdkError::NotOpen);
    EXPECT_EQ(db.startTransaction(), SdkError::NotOpen);
    EXPECT_EQ(db.errorMessage(), "OK");
    SQLCommand cmd;
    EXPECT_NE(cmd.prepare(&db, "SELECT 1;"), SdkError::Success);
    EXPECT_EQ(cmd.bind(1, int32_t(1)), SdkError::NotReady);
    EXPECT_EQ(cmd.execute(), SdkError::NotReady);
    // -1 means there is no statement at all, while 0, seen later, means a statement with no row to
    // read.
    EXPECT_EQ(cmd.remain_data_count(), -1);
    EXPECT_EQ(cmd.column_count(), -1);
    int32_t v = 0;
    EXPECT_FALSE(cmd.get(0, v));
}

TEST(SQLite, FileDatabaseTableAndMessages)
{
    TempDir dir;
    const std::string file = dir.file("a.db");
    SQLite db;
    ASSERT_EQ(db.open(file.c_str()), SdkError::Success);
    ASSERT_EQ(db.executeIgnoreResult("CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT);"
                                     "INSERT INTO t VALUES(1,'one');INSERT INTO t VALUES(2,NULL);"),
              SdkError::Success);
    SQLTable t;
    ASSERT_EQ(db.execute("SELECT id, name FROM t ORDER BY id;", &t), SdkError::Success);
    EXPECT_EQ(db.errorMessage(), "OK");
    // rows() leaves out the header, which at() offers as row 0; data starts at row 1.
    EXPECT_EQ(t.rows(), 2);
    EXPECT_EQ(t.cols(), 2);
    EXPECT_STREQ(t.columnName(1), "id");
    EXPECT_STREQ(t.columnName(2), "name");
    EXPECT_STREQ(t.at(1, 2), "one");
    EXPECT_EQ(t.at(2, 2), nullptr); // SQL NULL
    EXPECT_STREQ(t.at(0, 1), "id");
    // These pairs lie outside the 2 by 2 table and its header row. They give null, as the SQL NULL
    // above does, so null alone does not tell which case it was.
    for (auto [r, c] : std::vector<std::pair<int, int>>{{-1, 1}, {1, 0}, {1, 3}, {3, 1}, {0, -1}})
        EXPECT_EQ(t.at(r, c), nullptr) << r << "," << c;
    EXPECT_EQ(t.columnName(0), nullptr);

    // A failing statement leaves the table alone and stores SQLite's text once.
    EXPECT_EQ(db.execute("SELECT nope FROM t;", &t), SdkError::Failure);
    EXPECT_EQ(t.rows(), 2);
    EXPECT_EQ(db.errorMessage(), "no such column: nope");
    EXPECT_EQ(db.errorMessage(), "OK");

    // No rows: an array, but no columns either.
    ASSERT_EQ(db.execute("SELECT id FROM t WHERE id > 5;", &t), SdkError::Success);
    EXPECT_EQ(t.rows(), 0);
    EXPECT_EQ(t.cols(), 0);
    EXPECT_EQ(t.at(0, 1), nullptr);
    EXPECT_EQ(t.columnName(1), nullptr);

    EXPECT_EQ(db.enableWriteSync(false), SdkError::Success);
    EXPECT_EQ(db.startTransaction(), SdkError::Success);
    EXPECT_EQ(db.executeIgnoreResult("INSERT INTO t VALUES(%d, %Q);", 3, "three"),
              SdkError::Success);
    EXPECT_EQ(db.finishTransaction(), SdkError::Success);
    db.close();

    // Reopened: the data is on disk.
    SQLite again(file.c_str());
    ASSERT_TRUE(again.isOpen());
    ASSERT_EQ(again.execute(&t, "SELECT name FROM t WHERE id = %d;", 3), SdkError::Success);
    EXPECT_STREQ(t.at(1, 1), "three");
}

TEST(SQLite, OpenFailureLeavesClosed)
{
    TempDir dir;
    SQLite db;
    // SQLite creates a missing file but not the folders above it.
    EXPECT_EQ(db.open(dir.file("missing/dir/a.db").c_str()), SdkError::NotOpen);
    EXPECT_FALSE(db.isOpen());
}

TEST(SQLite, InMemoryDatabasesArePrivateAndNeverFiles)
{
    TempDir dir;
    // Opened as a URI this name would create a file on disk. Here it must lead neither to a file
    // nor to a shared database: b does not see a's table, and the last two checks look under the
    // plain path and under the whole text.
    const std::string uri = "file:" + dir.file("x.db") + "?mode=rwc";
    SQLite a, b;
    ASSERT_EQ(a.openInMemory(uri.c_str()), SdkError::Success);
    ASSERT_EQ(b.openInMemory(uri.c_str()), SdkError::Success);
    ASSERT_EQ(a.executeIgnoreResult("CREATE TABLE t(x); INSERT INTO t VALUES(1);"),
              SdkError::Success);
    EXPECT_EQ(b.execute("SELECT * FROM t;", nullptr), SdkError::Failure);
    EXPECT_FALSE(boost::filesystem::exists(dir.file("x.db")));
    EXPECT_FALSE(boost::filesystem::exists(uri));
}

TEST(SQLite, FormatQuotesOnlyWhereAsked)
{
    // %q doubles single quotes but adds none around, %Q adds them and turns a null pointer into a
    // bare NULL, %w doubles double quotes for identifiers, and %s inserts the text as it is.
    EXPECT_EQ(SQLite::formatSQL("'%q'", "it's"), "'it''s'");
    EXPECT_EQ(SQLite::formatSQL("%Q", "it's"), "'it''s'");
    EXPECT_EQ(SQLite::formatSQL("%Q", static_cast<const char *>(nullptr)), "NULL");
    EXPECT_EQ(SQLite::formatSQL("\"%w\"", "a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(SQLite::formatSQL("%d-%s", 7, "x"), "7-x");

    // A hostile value through %Q stays a value.
    SQLite db;
    ASSERT_EQ(db.openInMemory("m"), SdkError::Success);
    ASSERT_EQ(db.executeIgnoreResult("CREATE TABLE t(v TEXT);"), SdkError::Success);
    const char *evil = "x'); DROP TABLE t; --";
    // The inner quote is doubled, giving 'x''); DROP TABLE t; --' as one literal. That the SELECT
    // then succeeds shows that the table is still there.
    ASSERT_EQ(db.executeIgnoreResult("INSERT INTO t VALUES(%Q);", evil), SdkError::Success);
    SQLTable t;
    ASSERT_EQ(db.execute("SELECT v FROM t;", &t), SdkError::Success);
    EXPECT_STREQ(t.at(1, 1), evil);
}

namespace {
// Handed to collect() as its user pointer. stopAfter counts values, not rows, and the default -1
// never stops.
struct Rows {
    std::vector<std::string> seen;
    int stopAfter = -1;
};
// Called once for each row. values[i] is null for SQL NULL, and a nonzero return ends the query:
// with stopAfter at 1 the first value already returns 1.
int collect(void *user, int cols, char **values, char **names)
{
    auto *rows = static_cast<Rows *>(user);
    for (int i = 0; i < cols; ++i)
        rows->seen.push_back(std::string(names[i]) + "=" + (values[i] ? values[i] : "NULL"));
    return rows->stopAfter >= 0 && int(rows->seen.size()) >= rows->stopAfter;
}
} // namespace

TEST(SQLite, ExecuteAsyncRunsCallbackInline)
{
    SQLite db;
    ASSERT_EQ(db.openInMemory("m"), SdkError::Success);
    ASSERT_EQ(db.executeIgnoreResult("CREATE TABLE t(a); INSERT INTO t VALUES(1),(NULL),(3);"),
              SdkError::Success);
    Rows rows;
    // The callback has run for all rows when the call returns, so rows can be a local and is read
    // at once. "OR 1" makes the condition true for each row, NULL included.
    EXPECT_EQ(db.executeAsync(collect, &rows, "SELECT a FROM t WHERE a IS NOT %d OR 1;", 0),
              SdkError::Success);
    EXPECT_EQ(rows.seen, (std::vector<std::string>{"a=1", "a=NULL", "a=3"}));

    Rows stop;
    stop.stopAfter = 1;
    EXPECT_EQ(db.executeAsync("SELECT a FROM t;", collect, &stop), SdkError::Failure);
    EXPECT_EQ(stop.seen.size(), 1u);
    EXPECT_EQ(db.errorMessage(), "query aborted");
}

TEST(SQLCommand, PrepareBindStepAndRead)
{
    SQLite db;
    ASSERT_EQ(db.openInMemory("m"), SdkError::Success);
    ASSERT_EQ(db.executeIgnoreResult(
                  "CREATE TABLE t(id INTEGER PRIMARY KEY, i INT, d REAL, s TEXT, b BLOB);"),
              SdkError::Success);
    SQLCommand ins;
    ASSERT_EQ(ins.prepare(&db, "INSERT INTO t(id,i,d,s,b) VALUES(?,?,?,?,?);"), SdkError::Success);
    EXPECT_TRUE(ins.is_prepared());
    {
        // Bound texts are copied: the temporaries die before the step.
        EXPECT_EQ(ins.bind(1, int64_t(1) << 40), SdkError::Success);
        EXPECT_EQ(ins.bind(2, int32_t(-5)), SdkError::Success);
        EXPECT_EQ(ins.bind(3, 2.5), SdkError::Success);
        EXPECT_EQ(ins.bind(4, std::string("temp ") + "text"), SdkError::Success);
        const std::vector<char> blob{'\x01', '\x00', '\x02'};
        EXPECT_EQ(ins.bind(5, static_cast<const void *>(std::vector<char>(blob).data()), uint64_t(3)),
                  SdkError::Success);
    }
    EXPECT_EQ(ins.execute(), SdkError::Success);
    EXPECT_EQ(ins.remain_data_count(), 0);

    // Same key again: constraint.
    ins.reset();
    // reset() rewinds the statement but keeps the bound values, so the key 1 << 40 is inserted a
    // second time.
    EXPECT_EQ(ins.execute(), SdkError::AlreadyExists);
    EXPECT_NE(db.errorMessage().find("UNIQUE constraint failed"), std::string::npos);

    // SQLite refuses to bind on a statement that has run and not been reset, so reset() comes
    // first. reset_bind() then sets every parameter to NULL, which is what d gets in this row.
    ins.reset();
    ins.reset_bind();
    EXPECT_EQ(ins.bind(1, int32_t(2)), SdkError::Success);
    EXPECT_EQ(ins.bind(4, std::wstring(L"\u00e9t\u00e9")), SdkError::Success);
    const char16_t u16[] = u"\u4e2d";
    EXPECT_EQ(ins.bind(2, nullptr), SdkError::Success);
    // -1 means up to the terminating zero. The column is declared BLOB, yet SQLite keeps the value
    // as text, so it can be read back as UTF-8 below.
    EXPECT_EQ(ins.bind(5, u16, -1), SdkError::Success);
    EXPECT_EQ(ins.execute(), SdkError::Success);

    ins.reset();
    EXPECT_EQ(ins.bind(0, int32_t(1)), SdkError::Failure);
    EXPECT_EQ(db.errorMessage(), "column index out of range");
    // A length beyond 32 bits is refused, not cut.
    EXPECT_EQ(ins.bind(5, static_cast<const void *>(u16), uint64_t(1) << 32), SdkError::Failure);
    // Cut to 32 bits, 1 << 32 would become 0 and pass as an empty value.
    EXPECT_EQ(db.errorMessage(), "string or blob too big");
    ins.finalize();
    EXPECT_FALSE(ins.is_prepared());

    SQLCommand sel;
    ASSERT_EQ(sel.prepare(&db, "SELECT id,i,d,s,b FROM t ORDER BY id DESC;", -1), SdkError::Success);
    // column_count() is known from the prepared text; remain_data_count() needs a current row, so
    // it is checked only after execute().
    EXPECT_EQ(sel.column_count(), 5);
    ASSERT_EQ(sel.execute(), SdkError::Success);
    ASSERT_EQ(sel.remain_data_count(), 5);
    int64_t id = 0;
    int32_t i = 0;
    double d = 0;
    std::string s;
    const void *blob = nullptr;
    int32_t len = 0;
    EXPECT_TRUE(sel.get(0, id));
    EXPECT_EQ(id, int64_t(1) << 40);
    EXPECT_TRUE(sel.get(1, i));
    EXPECT_EQ(i, -5);
    EXPECT_TRUE(sel.get(2, d));
    EXPECT_EQ(d, 2.5);
    EXPECT_TRUE(sel.get(3, s));
    EXPECT_EQ(s, "temp text");
    EXPECT_FALSE(sel.get(4, nullptr, len));
    ASSERT_TRUE(sel.get(4, &blob, len));
    EXPECT_EQ(std::string(static_cast<const char *>(blob), size_t(len)),
              std::string("\x01\x00\x02", 3));

    ASSERT_EQ(sel.execute(), SdkError::Success);
    ASSERT_EQ(sel.remain_data_count(), 5);
    EXPECT_TRUE(sel.get(3, s));
    EXPECT_EQ(s, "\u00e9t\u00e9");
    EXPECT_TRUE(sel.get(4, s)); // UTF-16 text, read back as UTF-8
    EXPECT_EQ(s, "\u4e2d");
    EXPECT_TRUE(sel.get(1, i)); // NULL reads as 0
    EXPECT_EQ(i, 0);

    // Going past the last row is Success as well, so a loop has to end on remain_data_count()
    // being 0, not on the result.
    EXPECT_EQ(sel.execute(), SdkError::Success); // done
    EXPECT_EQ(sel.remain_data_count(), 0);
}

TEST(SQLCommand, EmptyTextLeavesStringAndPrepareErrorStoresMessage)
{
    SQLite db;
    ASSERT_EQ(db.openInMemory("m"), SdkError::Success);
    SQLCommand cmd;
    EXPECT_EQ(cmd.prepare(&db, "SELEC 1;"), SdkError::Failure);
    EXPECT_FALSE(cmd.is_prepared());
    EXPECT_EQ(db.errorMessage(), "near \"SELEC\": syntax error");

    ASSERT_EQ(cmd.prepare(&db, "SELECT '', NULL;"), SdkError::Success);
    ASSERT_EQ(cmd.execute(), SdkError::Success);
    // Empty text and NULL both return false and leave the string alone, unlike a NULL number,
    // which is read as 0 with true.
    std::string s = "kept";
    EXPECT_FALSE(cmd.get(0, s));
    EXPECT_FALSE(cmd.get(1, s));
    EXPECT_EQ(s, "kept");
}

TEST(SQLCommand, BusyDatabaseGivesTryAgain)
{
    TempDir dir;
    const std::string file = dir.file("busy.db");
    SQLite a(file.c_str()), b(file.c_str());
    ASSERT_EQ(a.executeIgnoreResult("CREATE TABLE t(x);"), SdkError::Success);
    SQLCommand cmd;
    // Prepared before a takes its lock, because preparing reads the schema and would itself be
    // refused.
    ASSERT_EQ(cmd.prepare(&b, "INSERT INTO t VALUES(1);"), SdkError::Success);
    ASSERT_EQ(a.executeIgnoreResult("BEGIN EXCLUSIVE;"), SdkError::Success);
    b.errorMessage();
    EXPECT_EQ(cmd.execute(), SdkError::TryAgain);
    EXPECT_EQ(b.errorMessage(), "OK"); // busy stores no message
    ASSERT_EQ(a.executeIgnoreResult("COMMIT;"), SdkError::Success);
    cmd.reset();
    EXPECT_EQ(cmd.execute(), SdkError::Success);
}

TEST(SQLCommand, FinaliseAfterConnectionClosedAndMove)
{
    SQLite db;
    ASSERT_EQ(db.openInMemory("m"), SdkError::Success);
    SQLCommand cmd;
    ASSERT_EQ(cmd.prepare(&db, "SELECT 1;"), SdkError::Success);
    SQLCommand moved(std::move(cmd));
    EXPECT_FALSE(cmd.is_prepared());
    EXPECT_TRUE(moved.is_prepared());
    db.close(); // the statement keeps the connection until it is finalised
    moved.finalize();
    EXPECT_FALSE(moved.is_prepared());
}

// Checked by the compiler, so a breach stops the build; for SQLite and SQLTable only assignment is
// covered.
static_assert(!std::is_copy_constructible_v<SQLCommand> && !std::is_copy_assignable_v<SQLCommand>);
static_assert(!std::is_copy_assignable_v<SQLite> && !std::is_copy_assignable_v<SQLTable>);
