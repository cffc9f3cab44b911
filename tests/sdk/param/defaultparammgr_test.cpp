/*
 * Checks the life of the default document, from start-up through use to unload. param::load reads
 * the file, creates the document and the color table as shared singletons, and succeeds even when
 * the file cannot be read. Records then take their defaults from the document as they are
 * constructed, and storing a new default changes the document in memory before writing it to the
 * path given at load. The tests read the log to see what happened, and force failed writes to see
 * that errors come back and the old file survives.
 */
#include "param/defaultparammgr.h"

#include "param/colormgr.h"
#include "param/serirule.h"
#include "sdk/param/paramtest.h"
#include "sdk/utils/stdoutcapture.h"
#include "sdk/utils/tempdir.h"
#include "support/smallfilesystem.h"

#include <boost/filesystem.hpp>

#include <fstream>

namespace {

// A record that takes its defaults from the default document.
struct Probe {
    int a = 1;
    int b = 2;
    // The member initializers run first, so a key that the document lacks leaves the built-in
    // value standing.
    Probe() { DefaultParamMgr::loadDefaults("struct Probe", *this); }
    // The keys are read in this order and the chain stops at the first failure; without "a", "b"
    // would not be read either.
    SdkError load(const SeriObject &o) { return seri::Reader(o)("a", a)("b", b); }
};

size_t count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    // The search resumes one character on, so overlapping matches count: "aa" is found twice in
    // "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

using DefaultParams = ParamStartup;

} // namespace

TEST_F(DefaultParams, BeforeLoadThereIsNoDocument)
{
    EXPECT_FALSE(DefaultParamMgr::instance());
    EXPECT_FALSE(ColorMgr::instance());
    Probe p;
    EXPECT_EQ(p.a, 1);
    EXPECT_EQ(p.b, 2);
    // One message comes from the direct instance() call, the other from the Probe constructor.
    EXPECT_EQ(count(log.text(), "please call DefaultParamMgr::load() first"), 2u);
    EXPECT_EQ(count(log.text(), "please call ColorMgr::load() first"), 1u);
}

// The default path is the program's folder: the read fails, is logged, and
// start-up goes on with an empty document.
TEST_F(DefaultParams, LoadWithTheDefaultPathLogsTheFailedRead)
{
    param::InitParam init;
    EXPECT_EQ(param::load(init), SdkError::Success);
    const std::string text = log.text();
    const std::string record =
        "load default param from " + init.defaultParamPath.getPathA() + " failed, 0x00230004";
    EXPECT_EQ(count(text, record), 1u) << text;
    const auto doc = DefaultParamMgr::instance();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->stringfy(), "{}");
    EXPECT_TRUE(ColorMgr::instance());
    EXPECT_EQ(log.modules().front(), "Param");
}

TEST_F(DefaultParams, SecondLoadKeepsTheSingletonsAndUnloadLogsInOrder)
{
    TempDir dir;
    param::InitParam init;
    // The file does not exist, so this load starts with an empty document.
    init.defaultParamPath = dir.file("none.prm");
    ASSERT_EQ(param::load(init), SdkError::Success);
    const auto doc = DefaultParamMgr::instance();
    const auto colors = ColorMgr::instance();
    // Marks the end of the log so far; what the second load adds is cut out from here.
    const size_t before = log.text().size();

    param::InitParam other;
    other.defaultParamPath = dir.file("other.prm");
    EXPECT_EQ(param::load(other), SdkError::Success);
    EXPECT_EQ(DefaultParamMgr::instance(), doc);
    EXPECT_EQ(ColorMgr::instance(), colors);
    const std::string second = log.text().substr(before);
    EXPECT_EQ(count(second, "defaultParamMgr loaded."), 1u);
    EXPECT_EQ(count(second, "colorMgr loaded."), 1u);
    // The second load does not read other.prm, because the document already exists.
    EXPECT_EQ(count(second, "load default param"), 0u);

    param::unload();
    const std::string text = log.text();
    // The color table is taken down before the default document.
    const size_t colorAt = text.find("colorMgr unloaded.");
    ASSERT_NE(colorAt, std::string::npos);
    EXPECT_GT(text.find("defaultParamMgr unloaded."), colorAt);
    EXPECT_FALSE(DefaultParamMgr::instance());
    EXPECT_EQ(doc->stringfy(), "{}"); // a holder keeps its document
}

TEST_F(DefaultParams, RecordsTakeTheirDefaultsFromTheDocument)
{
    TempDir dir;
    SeriDocument file(utils::JsonSave::instance, "");
    // "b" is left out on purpose, to show how a record with an incomplete entry comes out.
    ASSERT_EQ(file.parser(R"({"struct Probe":{"a":10}})"), SdkError::Success);
    ASSERT_EQ(file.writeToFile(dir.file("defaults.prm"), SeriOption()), SdkError::Success);
    param::InitParam init;
    init.defaultParamPath = dir.file("defaults.prm");
    ASSERT_EQ(param::load(init), SdkError::Success);

    Probe p; // "b" is missing: the default handler stops there
    EXPECT_EQ(p.a, 10);
    EXPECT_EQ(p.b, 2);
}

TEST_F(DefaultParams, SetDefaultValueStoresAndWrites)
{
    TempDir dir;
    param::InitParam init;
    init.defaultParamPath = dir.file("defaults.prm");
    ASSERT_EQ(param::load(init), SdkError::Success);
    auto doc = DefaultParamMgr::instance();

    SeriObject value(utils::JsonSave::instance);
    value.set("a", 5);
    value.set("b", 6);
    EXPECT_EQ(ParamTestAccess::setDefaultValue(*doc, "struct Probe", std::move(value)),
              SdkError::Success);
    // A new record sees the stored value at once, without another load.
    Probe p;
    EXPECT_EQ(p.b, 6);
    SeriDocument back(utils::JsonLoad::instance);
    // Reading the file with a separate document proves that the value reached the disk and not
    // only memory.
    ASSERT_EQ(back.readFromFile(init.defaultParamPath), SdkError::Success);
    EXPECT_TRUE(back.exist("struct Probe"));
}

// The write used to go unreported: a stored default that never reached the
// disk looked saved.
TEST_F(DefaultParams, SetDefaultValueReportsAFailedWrite)
{
    TempDir dir;
    param::InitParam init;
    init.defaultParamPath = dir.file("taken");
    // A directory that is not empty stands at the target path, so no file can be put in its place.
    boost::filesystem::create_directories(dir.file("taken/inside"));
    ASSERT_EQ(param::load(init), SdkError::Success);
    auto doc = DefaultParamMgr::instance();
    SeriObject value(utils::JsonSave::instance);
    EXPECT_EQ(ParamTestAccess::setDefaultValue(*doc, "k", std::move(value)), SdkError::WriteFailed);
    // The value is stored in memory before the write, so it stays there although the write failed.
    EXPECT_TRUE(doc->exist("k"));
    EXPECT_FALSE(boost::filesystem::exists(dir.file("taken.tmp")));
}

// A full disk used to end the program with SIGBUS inside the save. Now the
// save answers an error, the defaults file on disk stays as it was and no
// temporary file is left; with room made again the same save succeeds.
TEST_F(DefaultParams, AFullDiskIsReportedAndTheSavedFileStays)
{
    TempDir home;
    param::InitParam init;
    init.defaultParamPath = home.file("defaults.prm");
    ASSERT_EQ(param::load(init), SdkError::Success);
    auto doc = DefaultParamMgr::instance();
    SeriObject value(utils::JsonSave::instance);
    // The text is too big for a full disk, yet fits into 64k once the filler is gone.
    value.set("text", std::string(20000, 'x'));
    ASSERT_EQ(ParamTestAccess::setDefaultValue(*doc, "big", std::move(value)), SdkError::Success);

    // The body reports through its return value: 0 for success, 10 to 15 for the check that
    // failed.
    const SmallFileSystemRun run = runOnSmallFileSystem("64k", [&doc](const std::string &dir) {
        StdoutCapture log;
        const utils::path target(dir + "/defaults.prm");
        const std::string old = "an older defaults file";
        // The stream is a temporary and closes at the end of this statement, so the old content is
        // on the disk before the filler takes the remaining room.
        std::ofstream(target.getPathA(), std::ios::binary) << old;
        if (!fillFileSystem(dir))
            return 10;
        if (doc->save(target) == SdkError::Success)
            return 11;
        if (TempDir::read(target.getPathA()) != old)
            return 12;
        // A leftover temporary file would be a third entry.
        if (utils::path(dir).getChildrenPaths("*").size() != 2) // the target and the filler
            return 13;
        ::unlink((dir + "/filler").c_str());
        if (doc->save(target) != SdkError::Success)
            return 14;
        SeriDocument back(utils::JsonLoad::instance);
        if (back.readFromFile(target) != SdkError::Success || !back.exist("big"))
            return 15;
        return 0;
    });
    // Without the mount the body has no result to judge, so this comes before the checks on the
    // run.
    if (!run.mounted)
        GTEST_SKIP() << "no private tmpfs can be mounted here (needs root)";
    // The return code means something only if the body ended normally, hence the assertion first.
    ASSERT_TRUE(run.exited) << "the save was ended by signal " << run.signal;
    EXPECT_EQ(run.code, 0) << "the check that failed, numbered in the body";
}
