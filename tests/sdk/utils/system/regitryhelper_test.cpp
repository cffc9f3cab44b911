#include "utils/system/regitryhelper.h"

#include "../tempdir.h"
#include "../utils_test_access.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct FakeEntry {
    std::wstring name;
    uint32_t type;
    std::vector<uint8_t> data;
};

class FakeKey : public RegitryKey {
public:
    std::vector<std::wstring> keys;
    std::vector<FakeEntry> values;
    int32_t enumKey(uint32_t index, std::wstring &name) const override
    {
        if (index >= keys.size())
            return regitry::NoMoreItems;
        name = keys[index];
        return regitry::Ok;
    }
    int32_t enumValue(uint32_t index, std::wstring &name, uint32_t &type,
                      std::vector<uint8_t> &data) const override
    {
        if (index >= values.size())
            return regitry::NoMoreItems;
        name = values[index].name;
        type = values[index].type;
        data = values[index].data;
        return regitry::Ok;
    }
};

// Hands out a copy of one key for the path L"Soft\\Demo"; refuses others.
class FakeStore : public RegitryStore {
public:
    FakeKey key;
    int32_t openKey(RegitryRoot, const std::wstring &subKey, RegitryAccessType,
                    std::unique_ptr<RegitryKey> &out) override
    {
        if (subKey != L"Soft\\Demo")
            return regitry::FileNotFound;
        out = std::make_unique<FakeKey>(key);
        return regitry::Ok;
    }
};

std::vector<uint8_t> utf16(const std::string &ascii)
{
    std::vector<uint8_t> b;
    for (char c : ascii) {
        b.push_back(static_cast<uint8_t>(c));
        b.push_back(0);
    }
    b.push_back(0);
    b.push_back(0);
    return b;
}

class RegitryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_shared<FakeStore>();
        store->key.keys = {L"Alpha", L"B"};
        store->key.values = {
            {L"LongerName", regitry::SysSz, utf16("abcdef")},
            {L"Path", regitry::SysSz, utf16("x")},
            {L"Count", regitry::SysDword, {1, 0, 0, 0}},
            {L"Big", regitry::SysQword, std::vector<uint8_t>(8, 0)},
            {L"Res", regitry::SysResourceList, {}},
            {L"One", regitry::SysBinary, {7}},
            {L"Huge", regitry::SysBinary, std::vector<uint8_t>(600, 0xAB)},
            {std::wstring(300, L'n'), regitry::SysBinary, {1, 2}},
        };
        RegitryStore::install(store);
    }
    void TearDown() override { RegitryStore::install(nullptr); }
    std::shared_ptr<FakeStore> store;
    RegitryHelper reg;
};

TEST_F(RegitryTest, NoKeyAnswers)
{
    EXPECT_FALSE(reg.isOpen());
    EXPECT_EQ(reg.enumItem([](const RegitryItem &) { return true; }), SdkError::NotOpen);
    EXPECT_EQ(reg.enumValue([](const RegitryValue &) { return true; }), SdkError::NotOpen);
    std::vector<RegitryValue> list;
    EXPECT_EQ(reg.listValue(list), SdkError::NotOpen);
    RegitryValue v;
    EXPECT_FALSE(reg.findValue(L"Path", v));
    EXPECT_EQ(reg.create(), SdkError::Success);
}

TEST_F(RegitryTest, FailedOpenLogsAndKeepsOldKey)
{
    LogCapture log;
    ASSERT_EQ(reg.open(RegitryRoot::CurrentUser, std::string("Soft\\Demo"), RegitryAccessType::Read),
              SdkError::Success);
    EXPECT_EQ(reg.open(RegitryRoot::CurrentUser, L"Soft\\Other", RegitryAccessType::Read),
              SdkError::SystemError);
    EXPECT_NE(log.text().find("Open registry failed: 2, The system cannot find the file specified."),
              std::string::npos);
    EXPECT_TRUE(reg.isOpen());
    EXPECT_EQ(reg.open(static_cast<RegitryRoot>(9), L"Soft\\Demo", RegitryAccessType::Read),
              SdkError::SystemError);
    EXPECT_TRUE(reg.isOpen());
    reg.close();
    EXPECT_FALSE(reg.isOpen());
    reg.close();
}

TEST_F(RegitryTest, EnumerationRules)
{
    ASSERT_EQ(reg.open(RegitryRoot::LocalMachine, L"Soft\\Demo", RegitryAccessType::Read),
              SdkError::Success);
    std::vector<std::wstring> keys;
    EXPECT_EQ(reg.enumItem([&](const RegitryItem &item) {
                  EXPECT_EQ(item.nameLength, 255u);
                  keys.emplace_back(item.name);
                  return true;
              }),
              SdkError::Success);
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"Alpha", L"B"}));
    // The reused record keeps the tail of the longer first name.
    int calls = 0;
    EXPECT_EQ(reg.enumItem([&](const RegitryItem &item) {
                  if (++calls == 2) {
                      EXPECT_EQ(std::wstring(item.name + 2), L"pha");
                  }
                  return true;
              }),
              SdkError::Success);

    calls = 0;
    EXPECT_EQ(reg.enumValue([&](const RegitryValue &) { return ++calls > 1; }), SdkError::Aborted);
    EXPECT_EQ(calls, 1);

    std::vector<RegitryValue> list;
    ASSERT_EQ(reg.listValue(list), SdkError::Success);
    ASSERT_EQ(reg.listValue(list), SdkError::Success);
    ASSERT_EQ(list.size(), 16u);
    const RegitryValue &path = list[1];
    EXPECT_EQ(path.nameLength, 4u);
    EXPECT_EQ(path.dataLength, 1u);
    EXPECT_EQ(path.data[0], u'x');
    EXPECT_EQ(path.data[2], u'c'); // left over from "abcdef"
    EXPECT_EQ(list[2].dataLength, 1u);
    EXPECT_EQ(list[2].type, RegitryValueType::Dword);
    EXPECT_EQ(list[3].type, RegitryValueType::Qword);
    EXPECT_EQ(list[4].type, RegitryValueType::Other);
    // Lengths never wrap or pass the buffers.
    EXPECT_EQ(list[4].dataLength, 0u);
    EXPECT_EQ(list[5].dataLength, 0u);
    EXPECT_EQ(list[6].dataLength, 254u);
    EXPECT_EQ(list[7].nameLength, 254u);
    EXPECT_EQ(list[7].name[254], L'\0');
}

TEST_F(RegitryTest, FindValueIsCaseSensitive)
{
    ASSERT_EQ(reg.open(RegitryRoot::LocalMachine, L"Soft\\Demo", RegitryAccessType::Read),
              SdkError::Success);
    RegitryValue v(42);
    EXPECT_FALSE(reg.findValue(L"path", v));
    EXPECT_EQ(v.tag, 42u);
    EXPECT_FALSE(reg.findValue(L"Pat", v));
    ASSERT_TRUE(reg.findValue(L"Path", v));
    EXPECT_EQ(std::wstring(v.name), L"Path");
    EXPECT_EQ(v.tag, 0u); // the whole record is copied
}

TEST(RegitryIniStore, ReadsKeysAndValues)
{
    TempDir dir;
    dir.write("CurrentUser.ini",
              "; test keys\n"
              "[Software\\Vantor]\n"
              "Name=sz:Laser\n"
              "Count=dword:0000002a\n"
              "Blob=hex:01,02,03\n"
              "broken line\n"
              "[Software\\Vantor\\Zeta]\n"
              "[software\\vantor\\Alpha\\Deep]\n");
    ::setenv("VT_REGISTRY_DIR", dir.str().c_str(), 1);
    RegitryHelper reg;
    ASSERT_EQ(reg.open(RegitryRoot::CurrentUser, L"SOFTWARE\\Vantor", RegitryAccessType::Read),
              SdkError::Success);
    std::vector<std::wstring> keys;
    reg.enumItem([&](const RegitryItem &i) {
        keys.emplace_back(i.name);
        return true;
    });
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"Alpha", L"Zeta"}));
    std::vector<RegitryValue> values;
    ASSERT_EQ(reg.listValue(values), SdkError::Success);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].dataLength, 5u);
    EXPECT_EQ(values[0].data[4], u'r');
    EXPECT_EQ(values[1].data[0], 0x2a);
    EXPECT_EQ(values[2].type, RegitryValueType::Binary);
    EXPECT_EQ(reg.open(RegitryRoot::LocalMachine, L"Software", RegitryAccessType::Read),
              SdkError::SystemError);
    ::unsetenv("VT_REGISTRY_DIR");
}

} // namespace
