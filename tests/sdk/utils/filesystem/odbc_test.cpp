/*
 * Exercises the ODBC wrapper end to end, through the real driver manager and SQLite driver. The
 * fixture writes a private configuration and points the environment at it before the first driver
 * manager call; the tests then go from Odbc to a prepared OdbcCommand or directly to an
 * OdbcRecordSet. One database file serves the fixture's tests, so connect() rebuilds table t for
 * those that use it. Failures are checked by return value and by the text that LogCapture
 * collects.
 */
#include "utils/filesystem/odbc.h"

#include "sdk/utils/tempdir.h"
#include "sdk/utils/utils_test_access.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>

namespace {

const char kDriver[] = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

// A driver manager configuration of our own: the SQLite3 driver and one data
// source "vtdb" on a database file in a temporary folder. The driver manager
// keeps what it read for the whole process, so one folder serves every test.
struct OdbcConfig {
    OdbcConfig()
    {
        db = dir.file("test.db");
        // The section name SQLite3 is what Driver= in odbc.ini refers to, so the two must stay
        // equal. DontDLClose=1 asks the driver manager to keep the driver mapped after a
        // disconnect.
        dir.write("odbcinst.ini",
                  std::string("[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=") + kDriver +
                      "\nDontDLClose=1\n");
        dir.write("odbc.ini", "[vtdb]\nDescription=Vantor test\nDriver=SQLite3\nDatabase=" + db +
                                  "\nTimeout=1000\n");
        // ODBCSYSINI names the folder that holds odbcinst.ini, ODBCINI the data source file
        // itself. The final 1 overwrites values inherited from the shell, which would otherwise
        // bring in the machine's own data sources.
        setenv("ODBCSYSINI", dir.str().c_str(), 1);
        setenv("ODBCINI", dir.file("odbc.ini").c_str(), 1);
        // The driver loads the installer library for the data source's settings,
        // which keeps a cache it never frees, and unloads it again; held here it
        // stays mapped, so the leak checker can name (and skip) it.
        dlopen("libodbcinst.so.2", RTLD_NOW);
    }
    TempDir dir;
    std::string db;
};

class OdbcTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!boost::filesystem::exists(kDriver))
            GTEST_SKIP() << "SQLite ODBC driver not installed";
        // Built once, by the first test that gets this far, and kept until the process exits. The
        // skip above returns first, so without the driver no file is written and no variable set.
        static OdbcConfig config;
    }
    // Leaves odbc connected with an empty table t, whatever rows an earlier test left in the
    // shared file. A fatal assertion in here ends only this helper, not the calling test.
    void connect(Odbc &odbc)
    {
        ASSERT_TRUE(odbc.connect("vtdb", "", "", 0));
        OdbcRecordSet rs;
        ASSERT_TRUE(odbc.executeQuery("DROP TABLE IF EXISTS t", rs));
        ASSERT_TRUE(odbc.executeQuery(
            "CREATE TABLE t(id INTEGER PRIMARY KEY, i INTEGER, d REAL, s TEXT, b BLOB)", rs));
    }
};

} // namespace

TEST_F(OdbcTest, ListsConfiguredDataSources)
{
    const auto all = Odbc::getAllDataSources();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].name, "vtdb");
    // The description is the driver's name from odbc.ini, not the Description= text "Vantor test".
    EXPECT_EQ(all[0].description, "SQLite3");
}

TEST_F(OdbcTest, ConnectFailureIsLogged)
{
    LogCapture log;
    Odbc odbc;
    EXPECT_FALSE(odbc.connect("no-such-dsn", "u", "p", 0));
    EXPECT_NE(log.text().find("(filesystem/odbc:"), std::string::npos) << log.text();
    // IM002 is the ODBC state for a data source name that was not found, with no default driver to
    // fall back on.
    EXPECT_NE(log.text().find("Odbc::connect failed: IM002: "), std::string::npos) << log.text();
    // The failed connection exists, so the driver manager refuses the rest.
    OdbcCommand cmd = odbc.prepareCommand("SELECT 1");
    EXPECT_FALSE(cmd.isPrepared());
    EXPECT_EQ(cmd.bind(1, int32_t(1)), SdkError::NotReady);
    EXPECT_EQ(cmd.executeQuery(nullptr), SdkError::NotReady);
    EXPECT_EQ(cmd.executeUpdate(nullptr), SdkError::NotReady);
    OdbcRecordSet rs;
    EXPECT_FALSE(odbc.executeQuery("SELECT 1", rs));
    EXPECT_FALSE(rs.hasQueryResult());
    EXPECT_NE(log.text().find("OdbcCommand::prepare failed: "), std::string::npos);
    EXPECT_NE(log.text().find("Odbc::executeQuery_local failed: "), std::string::npos);
}

TEST_F(OdbcTest, NeverConnectedFailsWithoutCrash)
{
    LogCapture log;
    Odbc odbc;
    // With no connection attempt at all the log says "not connected", where the test above gets
    // its errors from the driver manager.
    EXPECT_FALSE(odbc.prepareCommand("SELECT 1").isPrepared());
    OdbcRecordSet rs;
    EXPECT_FALSE(odbc.executeQuery(L"SELECT 1", rs));
    EXPECT_FALSE(rs.nextRow());
    int32_t v = 5;
    EXPECT_FALSE(rs.get(1, v));
    EXPECT_NE(log.text().find("Odbc::prepareCommand failed: not connected"), std::string::npos);
}

TEST_F(OdbcTest, PrepareBindExecuteAndRead)
{
    Odbc odbc;
    connect(odbc);
    OdbcCommand ins = odbc.prepareCommand("INSERT INTO t(id,i,d,s,b) VALUES(?,?,?,?,?)");
    ASSERT_TRUE(ins.isPrepared());
    const uint8_t blob[] = {1, 0, 2, 255};
    // 1 << 40 is 1099511627776, beyond 32 bits, so a narrowed key would show when it is read back.
    EXPECT_EQ(ins.bind(1, int64_t(1) << 40), SdkError::Success);
    EXPECT_EQ(ins.bind(2, int32_t(-7)), SdkError::Success);
    EXPECT_EQ(ins.bind(3, 0.25), SdkError::Success);
    EXPECT_EQ(ins.bind(4, std::string(3000, 'x') + "\u00e9"), SdkError::Success);
    EXPECT_EQ(ins.bind(5, blob, sizeof blob), SdkError::Success);
    uint64_t n = 99;
    ASSERT_EQ(ins.executeUpdate(&n), SdkError::Success);
    EXPECT_EQ(n, 1u);

    // A copy shares the statement and its bound values.
    OdbcCommand copy = ins;
    EXPECT_EQ(copy.bind(1, int32_t(2)), SdkError::Success);
    EXPECT_EQ(copy.bind(2, static_cast<const char *>(nullptr), 0), SdkError::Success); // NULL
    EXPECT_EQ(copy.bind(4, std::wstring(L"\u4e2d")), SdkError::Success);
    EXPECT_EQ(copy.bind(5, blob, 0), SdkError::Success); // NULL
    ASSERT_EQ(ins.executeUpdate(&n), SdkError::Success);
    EXPECT_EQ(n, 1u);

    {
        LogCapture log;
        // Parameters count from 1 and the statement has five, so 0 and 6 are the nearest indexes
        // outside. Id 2 stays bound, which makes the next run collide with the row just inserted.
        EXPECT_EQ(ins.bind(0, int32_t(1)), SdkError::Failure);
        EXPECT_EQ(ins.bind(6, int32_t(1)), SdkError::Failure);
        EXPECT_NE(log.text().find("OdbcCommand::bind failed: parameter index 0"), std::string::npos);
        // Unique key again: the driver's error, logged.
        EXPECT_EQ(ins.executeUpdate(&n), SdkError::Failure);
        EXPECT_NE(log.text().find("OdbcCommand::executeUpdate failed: "), std::string::npos);
    }

    OdbcCommand upd = odbc.prepareCommand("UPDATE t SET i = 1 WHERE id = ?");
    ASSERT_EQ(upd.bind(1, int32_t(12345)), SdkError::Success);
    // No row has id 12345: that counts as success with 0 rows, and the 7 shows that n is written
    // in this case too.
    n = 7;
    EXPECT_EQ(upd.executeUpdate(&n), SdkError::Success);
    EXPECT_EQ(n, 0u);

    OdbcCommand sel = odbc.prepareCommand("SELECT id, i, d, s, b FROM t WHERE id >= ? ORDER BY id DESC");
    ASSERT_EQ(sel.bind(1, int32_t(0)), SdkError::Success);
    const OdbcRecordSet *rs = nullptr;
    ASSERT_EQ(sel.executeQuery(&rs), SdkError::Success);
    ASSERT_NE(rs, nullptr);
    ASSERT_TRUE(rs->hasQueryResult());

    ASSERT_TRUE(rs->nextRow()); // id 1<<40
    int64_t id = 0;
    int32_t i = 0;
    double d = 0;
    std::string s;
    uint8_t buf[8] = {};
    EXPECT_TRUE(rs->get(1, id));
    EXPECT_EQ(id, int64_t(1) << 40);
    EXPECT_TRUE(rs->get(2, i));
    EXPECT_EQ(i, -7);
    EXPECT_TRUE(rs->get(3, d));
    EXPECT_EQ(d, 0.25);
    EXPECT_TRUE(rs->get(4, s));
    EXPECT_EQ(s, std::string(3000, 'x') + "\u00e9"); // read in pieces
    EXPECT_TRUE(rs->get(5, buf, sizeof buf));
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 4), std::vector<uint8_t>(blob, blob + 4));

    ASSERT_TRUE(rs->nextRow()); // id 2, NULLs
    // Preset so that a NULL number is seen to overwrite it with 0 and return true; the byte read
    // below returns false for NULL and logs it.
    i = 5;
    s = "kept?";
    EXPECT_TRUE(rs->get(2, i));
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(rs->get(4, s));
    EXPECT_EQ(s, "\u4e2d");
    {
        LogCapture log;
        EXPECT_FALSE(rs->get(5, buf, sizeof buf)); // NULL bytes
        EXPECT_NE(log.text().find("OdbcRecordSet::get failed: "), std::string::npos);
    }
    EXPECT_FALSE(rs->nextRow());

    OdbcRecordSet direct;
    // IS NULL finds the second row only if the null pointer was stored as SQL NULL and not as
    // empty text.
    ASSERT_TRUE(odbc.executeQuery("SELECT s FROM t WHERE i IS NULL", direct));
    ASSERT_TRUE(direct.nextRow());
    EXPECT_TRUE(direct.get(1, s));
    EXPECT_EQ(s, "\u4e2d");
    EXPECT_FALSE(direct.nextRow());

    sel.finalize();
    EXPECT_FALSE(sel.isPrepared());
    sel.finalize(); // twice does nothing harmful
}

TEST_F(OdbcTest, ResultsOutliveTheirOdbcAndMovedCommandsAreEmpty)
{
    // Both are declared outside the block so that they live on after odbc is destroyed.
    OdbcRecordSet rs;
    std::unique_ptr<OdbcCommand> keep;
    {
        Odbc odbc;
        connect(odbc);
        ASSERT_TRUE(odbc.executeQuery("INSERT INTO t(id, s) VALUES(1, 'a')", rs));
        ASSERT_TRUE(odbc.executeQuery("SELECT s FROM t", rs));
        OdbcCommand cmd = odbc.prepareCommand("SELECT id FROM t");
        keep = std::make_unique<OdbcCommand>(std::move(cmd));
        EXPECT_FALSE(cmd.isPrepared());
        cmd.finalize(); // its statement cell went away with the move
    }
    ASSERT_TRUE(rs.nextRow());
    std::string s;
    EXPECT_TRUE(rs.get(1, s));
    EXPECT_EQ(s, "a");
    const OdbcRecordSet *r = nullptr;
    ASSERT_EQ(keep->executeQuery(&r), SdkError::Success);
    ASSERT_TRUE(r->nextRow());
    int32_t id = 0;
    EXPECT_TRUE(r->get(1, id));
    EXPECT_EQ(id, 1);
}

TEST(OdbcEmpty, NoDataSourcesGiveEmptyList)
{
    // In a fresh process: the driver manager would answer from what it read before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style starts the test binary anew, and the statement runs in that child. Its
    // exit code carries the answer: 0 for an empty list, 1 otherwise.
    EXPECT_EXIT(
        {
            TempDir dir;
            dir.write("odbcinst.ini", "");
            dir.write("odbc.ini", "");
            setenv("ODBCSYSINI", dir.str().c_str(), 1);
            setenv("ODBCINI", dir.file("odbc.ini").c_str(), 1);
            std::exit(Odbc::getAllDataSources().empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

static_assert(!std::is_copy_assignable_v<Odbc> && !std::is_copy_constructible_v<Odbc>);
static_assert(!std::is_copy_assignable_v<OdbcRecordSet>);
