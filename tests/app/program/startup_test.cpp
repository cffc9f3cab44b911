#include "app/program/startup.h"

#include "app/core/appversion.h"
#include "platform/vantormutex.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

// argv for the calls under test; the strings live as long as the object.
struct Args {
    std::vector<QByteArray> storage;
    std::vector<char *> argv;
    explicit Args(std::initializer_list<const char *> items)
    {
        for (const char *s : items)
            storage.emplace_back(s);
        for (auto &s : storage)
            argv.push_back(s.data());
        argv.push_back(nullptr);
    }
    int argc() const { return int(storage.size()); }
    char **data() { return argv.data(); }
};

} // namespace

TEST(StartArguments, DebugAndForceNewFlags)
{
    const struct {
        std::initializer_list<const char *> args;
        bool debug, forceNew;
    } cases[] = {
        {{"Vantor"}, false, false},
        {{"Vantor", "-d"}, true, false},
        {{"Vantor", "file.lbrn", "--forcenew"}, false, true},
        {{"Vantor", "--forcenew", "-d", "x"}, true, true},
        {{"Vantor", "-D", "--ForceNew", "--forcenew=1"}, false, false},
        // The program path itself is never read as an option.
        {{"-d"}, false, false},
    };
    for (const auto &c : cases) {
        Args a(c.args);
        const StartOptions o = parseStartArguments(a.argc(), a.data());
        EXPECT_EQ(o.debugLog, c.debug) << a.storage.back().constData();
        EXPECT_EQ(o.forceNew, c.forceNew) << a.storage.back().constData();
    }
}

TEST(StartSettings, DefaultsAndStoredValues)
{
    QTemporaryDir dir;
    StartupSettings s = readStartupSettings(dir.path());
    EXPECT_TRUE(s.reuseSingleInstance);
    EXPECT_TRUE(s.vendorKey.isEmpty());
    QFile ini(dir.path() + "/startup.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[General]\nReuseSingleInstance=false\nVendorKey=Peonix\n");
    ini.close();
    s = readStartupSettings(dir.path());
    EXPECT_FALSE(s.reuseSingleInstance);
    EXPECT_EQ(s.vendorKey, "Peonix");
}

TEST(HandOver, DatagramCarriesTheAbsolutePathInUtf8)
{
    EXPECT_EQ(handOverDatagram("/abs/pl\u00e4n.lbrn"), QByteArray("LOADFILE:/abs/pl\xc3\xa4n.lbrn"));
    EXPECT_EQ(handOverDatagram("rel/dir/../a.svg"),
              QByteArray("LOADFILE:") + (QDir::currentPath() + "/rel/a.svg").toUtf8());
    EXPECT_EQ(handOverDatagram(QString()), QByteArray("LOADFILE:"));
}

TEST(HandOver, NothingIsSentWithoutFileDebugFirstOrRunningInstance)
{
    QTemporaryDir dir;
    VantorMutex held(instanceMutexName(), dir.path());
    VantorMutex other(instanceMutexName(), dir.path());
    ASSERT_TRUE(held.create());
    Args none({"Vantor"});
    EXPECT_FALSE(sendToRunningInstance(none.argc(), none.data(), other));
    Args debugFirst({"Vantor", "-d", "file.lbrn"});
    EXPECT_FALSE(sendToRunningInstance(debugFirst.argc(), debugFirst.data(), other));
    held.release();
    Args file({"Vantor", "file.lbrn"});
    EXPECT_FALSE(sendToRunningInstance(file.argc(), file.data(), other));
}

TEST(ProgramTitle, ProductAndVersion)
{
    EXPECT_EQ(programTitle(), "Vantor 2.0.02");
    EXPECT_EQ(instanceMutexName(), "VantorMutex");
    EXPECT_TRUE(isFirstInstance());
}
