#include "param/seridocument.h"

#include "sdk/param/paramtest.h"
#include "sdk/utils/tempdir.h"
#include "utils/algorithm/base64.h"

#include <boost/filesystem.hpp>

#include <string>

namespace {

namespace fs = boost::filesystem;

constexpr const char *kInfoKey = "__SERIALIZE__INFORMATION__";

std::string le64(uint64_t v)
{
    std::string s;
    for (int i = 0; i < 8; ++i)
        s += static_cast<char>(v >> (8 * i));
    return s;
}

SeriDocument sample()
{
    SeriDocument doc(utils::JsonSave::instance, "");
    EXPECT_EQ(doc.parser(R"({"b":[true,1.5,"t"],"a":{"n":-3}})"), SdkError::Success);
    return doc;
}

std::string member(const SeriObject &o, const char *key)
{
    SeriObject view(utils::JsonLoad::instance);
    if (o.getSeriObject(key, view) != SdkError::Success)
        return "<none>";
    return view.stringfy();
}

class SeriDocumentTest : public testing::Test {
protected:
    TempDir dir;
};

} // namespace

// Every coding, key slot and AES kind reads back, and writing what was read
// with the same option word gives the same bytes.
TEST_F(SeriDocumentTest, EveryOptionRoundTripsByteForByte)
{
    for (uint64_t coding = 0; coding < 4; ++coding)
        for (uint64_t key = 0; key < 4; ++key)
            for (uint64_t aes = 0; aes < 4; ++aes) {
                const SeriOption option(coding | aes << 4 | key << 6 | 0xAB00);
                const std::string name = "doc" + std::to_string(option.value) + ".prm";
                const auto path = dir.file(name);
                ASSERT_EQ(sample().writeToFile(path, option), SdkError::Success) << name;
                const std::string bytes = TempDir::read(path);
                EXPECT_EQ(bytes.substr(0, 8), le64(option.value));

                SeriDocument back(utils::JsonLoad::instance);
                ASSERT_EQ(back.readFromFile(path), SdkError::Success) << name;
                EXPECT_EQ(back.keys(), (std::vector<std::string>{"b", "a", kInfoKey}));
                EXPECT_EQ(member(back, "a"), R"({"n":-3})");
                EXPECT_EQ(member(back, kInfoKey),
                          R"({"ver":"2.0.4758","os":"Windows","arch":64,"extension":".prm"})");
                EXPECT_EQ(back.info()->extension, ".prm");

                ASSERT_EQ(back.writeToFile(path, option), SdkError::Success);
                EXPECT_EQ(TempDir::read(path), bytes) << name;
            }
    EXPECT_FALSE(fs::exists(dir.file("doc0.prm.tmp")));
}

TEST_F(SeriDocumentTest, ExtensionComesFromTheTargetInLowerCase)
{
    auto doc = sample();
    ASSERT_EQ(doc.writeToFile(dir.file("Params.JSON"), SeriOption()), SdkError::Success);
    EXPECT_EQ(doc.info()->extension, ".json");
    // A set extension stays.
    SeriDocument other(utils::JsonSave::instance, ".cfg");
    ASSERT_EQ(other.writeToFile(dir.file("x.json"), SeriOption()), SdkError::Success);
    EXPECT_EQ(other.info()->extension, ".cfg");
}

// Key slot 3 holds 14 characters: the last two key bytes of every 16 are
// zero and leave the text as it is.
TEST_F(SeriDocumentTest, XorBodyWithSlotThree)
{
    auto doc = sample();
    const auto path = dir.file("x.json");
    ASSERT_EQ(doc.writeToFile(path, SeriOption(0x1C1)), SdkError::Success);
    const std::string bytes = TempDir::read(path);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\xC1\x01\0\0\0\0\0\0", 8));
    const std::string text = doc.stringfy();
    ASSERT_EQ(bytes.size(), text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i)
        EXPECT_EQ(bytes[8 + i] == text[i], i % 16 >= 14) << i;
}

TEST_F(SeriDocumentTest, AesBodyIsWholeBlocks)
{
    auto doc = sample();
    const auto path = dir.file("x.json");
    ASSERT_EQ(doc.writeToFile(path, SeriOption(0x23)), SdkError::Success);
    const size_t n = doc.stringfy().size();
    EXPECT_EQ(TempDir::read(path).size(), 8 + (n / 16 + 1) * 16);
}

TEST_F(SeriDocumentTest, InvalidCodingTouchesNoFile)
{
    const auto path = dir.write("x.json", "OLD");
    EXPECT_EQ(sample().writeToFile(path, SeriOption(5)), SdkError::InvalidArgument);
    EXPECT_EQ(sample().writeToFile(dir.file("new.json"), SeriOption(15)), SdkError::InvalidArgument);
    EXPECT_EQ(TempDir::read(path), "OLD");
    EXPECT_FALSE(fs::exists(dir.file("new.json")));
    EXPECT_FALSE(fs::exists(dir.file("x.json.tmp")));
    EXPECT_FALSE(fs::exists(dir.file("new.json.tmp")));
}

TEST_F(SeriDocumentTest, WriteReplacesTargetAndLeavesNoTemporaryFile)
{
    const auto path = dir.write("x.json", "OLD CONTENT THAT IS LONGER THAN THE DOCUMENT ITSELF BY FAR");
    ASSERT_EQ(sample().writeToFile(path, SeriOption()), SdkError::Success);
    SeriDocument back(utils::JsonLoad::instance);
    EXPECT_EQ(back.readFromFile(path), SdkError::Success);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

// A rename that fails used to be reported as success with the target old.
TEST_F(SeriDocumentTest, FailedRenameIsReportedAndCleansUp)
{
    const auto target = dir.file("busy.json");
    fs::create_directories(fs::path(target) / "inside");
    EXPECT_EQ(sample().writeToFile(target, SeriOption()), SdkError::WriteFailed);
    EXPECT_TRUE(fs::is_directory(fs::path(target) / "inside"));
    EXPECT_FALSE(fs::exists(target + ".tmp"));
}

TEST_F(SeriDocumentTest, TemporaryFileThatCannotBeMadeKeepsTarget)
{
    const auto path = dir.write("x.json", "OLD");
    fs::create_directories(dir.file("x.json.tmp/inside")); // the name is taken
    EXPECT_EQ(sample().writeToFile(path, SeriOption()), SdkError::NotOpen);
    EXPECT_EQ(TempDir::read(path), "OLD");
    EXPECT_TRUE(fs::is_directory(dir.file("x.json.tmp/inside")));
    EXPECT_EQ(sample().writeToFile(dir.file("no/such/folder.json"), SeriOption()), SdkError::NotOpen);
}

// Bad files leave the document's members and information as they were.
TEST_F(SeriDocumentTest, BadFilesAreRefused)
{
    using utils::algorithm::base64::encode;
    struct Case {
        const char *what;
        std::string bytes; // null: no file at all
        SdkError rc;
    } cases[] = {
        {"missing", std::string(), SdkError::NotOpen},
        {"empty", std::string("", 0), SdkError::NotOpen},
        {"shorter than the option word", std::string("\0\0\0", 3), SdkError::ParseError},
        {"option word only", le64(0), SdkError::ParseError},
        {"coding 7", le64(7) + encode(std::string("{}")), SdkError::ParseError},
        {"LZMA body of 12 bytes", le64(2) + std::string(12, '\0'), SdkError::ParseError},
        {"LZMA stream that does not decode", le64(2) + std::string(40, 'x'), SdkError::ParseError},
        {"array at the top", le64(0) + encode(std::string("[1]")), SdkError::ParseError},
        {"plain JSON under Base64", le64(0) + R"({"a":1,"b":22})", SdkError::ParseError},
        {"Base64 not a multiple of 4", le64(0) + encode(std::string("{}")) + "A", SdkError::ParseError},
        {"AES body not whole blocks", le64(3) + std::string(17, 'x'), SdkError::ParseError},
        {"XOR garbage", le64(1) + std::string(20, '\x7f'), SdkError::ParseError},
    };
    for (const auto &c : cases) {
        SeriDocument doc(utils::JsonSave::instance, ".keep");
        ASSERT_EQ(doc.parser(R"({"keep":1})"), SdkError::Success);
        const auto path = std::string(c.what) == "missing" ? dir.file("none") : dir.write("bad", c.bytes);
        EXPECT_EQ(doc.readFromFile(path), c.rc) << c.what;
        EXPECT_EQ(doc.stringfy(), R"({"keep":1})") << c.what;
        EXPECT_EQ(doc.info()->extension, ".keep") << c.what;
    }
    // A document made for reading stays usable after a failed read.
    SeriDocument fresh(utils::JsonLoad::instance);
    EXPECT_EQ(fresh.readFromFile(dir.file("none")), SdkError::NotOpen);
    EXPECT_EQ(fresh.stringfy(), "{}");
}

TEST_F(SeriDocumentTest, HeaderCases)
{
    using utils::algorithm::base64::encode;
    auto file = [&](const std::string &json) { return dir.write("h.json", le64(0) + encode(json)); };
    struct Case {
        std::string json;
        SdkError rc;
        const char *version;
    } cases[] = {
        {R"({"a":1})", SdkError::NotFound, "2.0.4758"},
        {R"({"a":1,"__SERIALIZE__INFORMATION__":[]})", SdkError::WrongType, "2.0.4758"},
        {R"({"a":1,"__SERIALIZE__INFORMATION__":{"ver":"0.0.0","os":"W","arch":64,"extension":""}})",
         SdkError::InvalidVersion, "0.0.0"},
        {R"({"a":1,"__SERIALIZE__INFORMATION__":{"ver":"3","os":"W","arch":64,"extension":""}})",
         SdkError::Success, "3.0.4758"},
    };
    for (const auto &c : cases) {
        AbortAnswer answer;
        SeriDocument doc(utils::JsonLoad::instance);
        EXPECT_EQ(doc.readFromFile(file(c.json)), c.rc) << c.json;
        EXPECT_EQ(doc.info()->version.toString(), c.version) << c.json;
        int a = 0;
        EXPECT_EQ(doc.get("a", a), SdkError::Success); // the members are there all the same
        EXPECT_EQ(a, 1);
        // A missing or ill-typed header is returned, not raised.
        if (c.rc == SdkError::NotFound || c.rc == SdkError::WrongType) {
            EXPECT_TRUE(answer.raised.empty());
        }
    }
}

// The header is appended when absent and replaced where it stands.
TEST_F(SeriDocumentTest, HeaderKeepsItsPlace)
{
    SeriDocument doc(utils::JsonSave::instance, ".x");
    ASSERT_EQ(doc.parser(R"({"a":1,"__SERIALIZE__INFORMATION__":{"old":1},"z":2})"), SdkError::Success);
    ASSERT_EQ(doc.writeToFile(dir.file("d.json"), SeriOption()), SdkError::Success);
    EXPECT_EQ(doc.keys(), (std::vector<std::string>{"a", kInfoKey, "z"}));
    EXPECT_EQ(member(doc, kInfoKey), R"({"ver":"2.0.4758","os":"Windows","arch":64,"extension":".x"})");
}

TEST_F(SeriDocumentTest, CopiesAndMovesKeepTheirOwnInformation)
{
    SeriDocument doc(utils::JsonSave::instance, ".a");
    auto copy = doc.clone();
    EXPECT_EQ(copy.info()->extension, ".a");
    SeriDocument moved(std::move(copy));
    EXPECT_EQ(moved.info()->extension, ".a");
    SeriObject child(utils::JsonSave::instance);
    moved.setSeriObject("c", std::move(child));
    SeriObject view(utils::JsonLoad::instance);
    ASSERT_EQ(moved.getSeriObject("c", view), SdkError::Success);
    EXPECT_EQ(view.info(), moved.info());
    SeriDocument target(utils::JsonSave::instance, ".b");
    target = std::move(moved);
    EXPECT_EQ(target.info()->extension, ".a");
    EXPECT_EQ(static_cast<const SeriObject &>(target).info(), target.info());
}

// Every prefix of a good file, under every coding, is refused without
// reading past its end (the sanitizer runs watch the reads).
TEST_F(SeriDocumentTest, TruncatedFilesAreRefused)
{
    for (uint64_t coding = 0; coding < 4; ++coding) {
        const auto path = dir.file("whole.prm");
        ASSERT_EQ(sample().writeToFile(path, SeriOption(coding | 0x40)), SdkError::Success);
        const std::string bytes = TempDir::read(path);
        // LZMA's five closing zero bytes carry nothing the decoder needs.
        const size_t whole = bytes.size() - (coding == 2 ? 5 : 0);
        for (size_t n = 0; n < whole; ++n) {
            SeriDocument doc(utils::JsonLoad::instance);
            EXPECT_NE(doc.readFromFile(dir.write("cut.prm", bytes.substr(0, n))), SdkError::Success)
                << "coding " << coding << ", " << n << " bytes";
        }
    }
}
