/*
 * Exercises the JSON array wrapper: the text each kind of added value becomes, which reads succeed
 * on which elements, and who holds a value after it is moved, nested or cloned. Arrays are either
 * built with the save tag or taken from a parsed object, and then checked through status codes or
 * serialized text. The text helper moves its array into an object, so a test must finish
 * inspecting an array before passing it there.
 */
#include "utils/string/jsonarray.h"

#include <gtest/gtest.h>

using utils::JsonArray;
using utils::JsonLoad;
using utils::JsonObject;
using utils::JsonSave;

namespace {

// Arrays have no text form of their own; show one through an object.
std::string text(JsonArray &&a)
{
    JsonObject o(JsonSave::instance);
    o.setJsonArray("a", std::move(a));
    return o.stringfy();
}

} // namespace

TEST(JsonArray, AddForms)
{
    JsonArray a(JsonSave::instance);
    a.add("abc", 0);
    a.add("", 0);
    // A length of 1 keeps just "a", while the zero lengths above take the whole literal.
    a.add("ab", 1);
    a.add('\0');
    a.add(L"\u00e9\u4e2d", 0);
    a.add(L'\u00e9');
    a.add(std::wstring(L"w"));
    a.add(0.5f);
    a.add(static_cast<unsigned char>(200));
    a.add(-7ll);
    a.addRaw("\x01\x02", 2);
    EXPECT_EQ(a.size(), 11u);
    EXPECT_EQ(text(std::move(a)),
              "{\"a\":[\"abc\",\"\",\"a\",\"\\u0000\",\"\xC3\xA9\xE4\xB8\xAD\",\"\xC3\xA9\",\"w\","
              "5E-1,200,-7,\"AQI=\"]}");
}

// A bool used to promote to add(int) and then failed to read back as a bool.
TEST(JsonArray, BooleansRoundTrip)
{
    JsonArray a(JsonSave::instance);
    a.add(true);
    a.add(false);
    JsonObject o(JsonSave::instance);
    o.setJsonArray("a", std::move(a));
    EXPECT_EQ(o.stringfy(), "{\"a\":[true,false]}");
    JsonArray view(JsonLoad::instance);
    ASSERT_EQ(o.getJsonArray("a", view), SdkError::Success);
    // Both flags start with the opposite of the expected value, so a get that succeeds without
    // writing would show.
    bool first = false, second = true;
    EXPECT_EQ(view.get(0, first), SdkError::Success);
    EXPECT_EQ(view.get(1, second), SdkError::Success);
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
}

TEST(JsonArray, Reads)
{
    JsonObject doc(JsonLoad::instance);
    ASSERT_EQ(doc.parser(R"({"a":[2.0,"",true,{"k":1},[3],"\u00e9x",-1]})"), SdkError::Success);
    JsonArray a(JsonLoad::instance);
    ASSERT_EQ(doc.getJsonArray("a", a), SdkError::Success);

    int i = 0;
    // 2.0 has no fractional part, so it reads as an int.
    EXPECT_EQ(a.get(0, i), SdkError::Success);
    EXPECT_EQ(i, 2);
    char c = 'z';
    EXPECT_EQ(a.get(1, c), SdkError::Success);
    EXPECT_EQ(c, '\0'); // always written for arrays
    bool b = false;
    EXPECT_EQ(a.get(2, b), SdkError::Success);
    EXPECT_TRUE(b);
    EXPECT_EQ(a.get(2, i), SdkError::WrongType);
    wchar_t w = 0;
    EXPECT_EQ(a.get(5, w), SdkError::Success);
    EXPECT_EQ(w, L'\u00e9');
    unsigned u = 5;
    // -1 does not fit an unsigned target, and the failed read leaves the 5 in place.
    EXPECT_EQ(a.get(6, u), SdkError::WrongType);
    EXPECT_EQ(u, 5u);

    i = 9;
    EXPECT_EQ(a.get(7, i), SdkError::OutOfRange);
    EXPECT_EQ(i, 9);
    JsonObject obj(JsonSave::instance);
    obj.set("mine", 1);
    // A bad index leaves the target wrapper as it was; the successful read below replaces its
    // contents.
    EXPECT_EQ(a.getJsonObject(7, obj), SdkError::OutOfRange);
    EXPECT_TRUE(obj.exist("mine"));
    ASSERT_EQ(a.getJsonObject(3, obj), SdkError::Success);
    EXPECT_EQ(obj.load("k", 0), 1);
    JsonArray inner(JsonSave::instance);
    EXPECT_EQ(a.getJsonArray(3, inner), SdkError::WrongType);
    ASSERT_EQ(a.getJsonArray(4, inner), SdkError::Success);
    EXPECT_EQ(inner.size(), 1u);

    JsonArray f(JsonSave::instance);
    f.add(0.5f);
    double d = 0;
    EXPECT_EQ(f.get(0, d), SdkError::Success);
    EXPECT_EQ(d, 0.5);
}

TEST(JsonArray, NestingAndOwnership)
{
    JsonArray a(JsonSave::instance);
    a.reserve(100);
    EXPECT_EQ(a.size(), 0u);
    JsonObject child(JsonSave::instance);
    child.set("x", 1);
    a.addJsonObject(std::move(child));
    EXPECT_TRUE(child.isNull());
    JsonArray sub(JsonSave::instance);
    sub.add(1);
    a.addJsonArray(std::move(sub));
    EXPECT_EQ(sub.size(), 0u);
    JsonArray copy = a.clone();
    a.clear();
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(copy.size(), 2u);
    EXPECT_EQ(text(std::move(copy)), R"({"a":[{"x":1},[1]]})");

    // Raw data is held as Base64 text, so a plain string "AQI=" reads back as the bytes 1 and 2.
    std::string raw = "AQI=";
    JsonArray r(JsonSave::instance);
    r.add(raw);
    unsigned char buf[4];
    size_t size = sizeof(buf);
    ASSERT_EQ(r.getRaw(0, buf, size), SdkError::Success);
    EXPECT_EQ(buf[0], 1);
    EXPECT_EQ(buf[1], 2);
    EXPECT_EQ(r.getRaw(1, buf, size), SdkError::OutOfRange);
}
