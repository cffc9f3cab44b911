/*
 * Pins down the JSON object wrapper from single members up to whole files. The tests set or parse
 * members, read them back as several types, and compare the status, the target variable and the
 * serialized text, whose member order and number format are part of what is checked. Others follow
 * ownership through views, moves, clones and swaps, or capture standard output to check logged
 * messages. Several tests feed the output of stringfy back into parser, so a change to the writer
 * can also break tests about reading.
 */
#include "utils/string/jsonobject.h"

#include "utils/filesystem/path.h"
#include "utils/string/jsonarray.h"

#include "sdk/utils/stdoutcapture.h"
#include "sdk/utils/tempdir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

using utils::JsonArray;
using utils::JsonLoad;
using utils::JsonObject;
using utils::JsonSave;

namespace {

// Uses EXPECT because the ASSERT macros need a function returning void. After a failed parse the
// caller still gets an object, and the failure message carries the text.
JsonObject parsed(const std::string &text)
{
    JsonObject o(JsonLoad::instance);
    EXPECT_EQ(o.parser(text), SdkError::Success) << text;
    return o;
}

} // namespace

TEST(JsonObject, NumberRule)
{
    // The values sit on the edges of the target types: 300 is past unsigned char, 1e2 is whole
    // despite its exponent, big is the largest 64-bit unsigned value, and 1e300 is a finite double
    // beyond every integer type here.
    const JsonObject o =
        parsed(R"({"f3":3.0,"f35":3.5,"i300":300,"m1":-1,"one":1,"t":true,"s":"x","n":null,)"
               R"("big":18446744073709551615,"i7":7,"e2":1e2,"huge":1e300})");
    int i = 42;
    EXPECT_EQ(o.get("f3", i), SdkError::Success);
    EXPECT_EQ(i, 3);
    // Each row gives the status of reading one member as five types. Bool and numbers do not mix
    // in either direction: 1 is not a bool and true is not an int. A missing key is NotFound,
    // whatever type is asked for.
    struct Case {
        const char *key;
        SdkError asInt, asUChar, asUInt, asBool, asULL;
    } cases[] = {
        {"f35", SdkError::WrongType, SdkError::WrongType, SdkError::WrongType, SdkError::WrongType,
         SdkError::WrongType},
        {"i300", SdkError::Success, SdkError::WrongType, SdkError::Success, SdkError::WrongType,
         SdkError::Success},
        {"m1", SdkError::Success, SdkError::WrongType, SdkError::WrongType, SdkError::WrongType,
         SdkError::WrongType},
        {"one", SdkError::Success, SdkError::Success, SdkError::Success, SdkError::WrongType,
         SdkError::Success},
        {"t", SdkError::WrongType, SdkError::WrongType, SdkError::WrongType, SdkError::Success,
         SdkError::WrongType},
        {"s", SdkError::WrongType, SdkError::WrongType, SdkError::WrongType, SdkError::WrongType,
         SdkError::WrongType},
        {"n", SdkError::WrongType, SdkError::WrongType, SdkError::WrongType, SdkError::WrongType,
         SdkError::WrongType},
        {"big", SdkError::WrongType, SdkError::WrongType, SdkError::WrongType, SdkError::WrongType,
         SdkError::Success},
        {"e2", SdkError::Success, SdkError::Success, SdkError::Success, SdkError::WrongType,
         SdkError::Success},
        {"huge", SdkError::WrongType, SdkError::WrongType, SdkError::WrongType, SdkError::WrongType,
         SdkError::WrongType},
        {"missing", SdkError::NotFound, SdkError::NotFound, SdkError::NotFound, SdkError::NotFound,
         SdkError::NotFound},
    };
    // The targets are declared inside the loop so that every row starts from fresh marker values,
    // and a write from an earlier row cannot hide a missing one.
    for (const auto &c : cases) {
        int vi = -5;
        unsigned char vc = 9;
        unsigned int vu = 9;
        bool vb = false;
        unsigned long long vl = 9;
        EXPECT_EQ(o.get(c.key, vi), c.asInt) << c.key;
        EXPECT_EQ(o.get(c.key, vc), c.asUChar) << c.key;
        EXPECT_EQ(o.get(c.key, vu), c.asUInt) << c.key;
        EXPECT_EQ(o.get(c.key, vb), c.asBool) << c.key;
        EXPECT_EQ(o.get(c.key, vl), c.asULL) << c.key;
        if (c.asInt != SdkError::Success) {
            EXPECT_EQ(vi, -5) << c.key; // written only on success
        }
    }
    double d = 0;
    EXPECT_EQ(o.get("i7", d), SdkError::Success);
    EXPECT_EQ(d, 7.0);
    EXPECT_EQ(o.get("big", d), SdkError::Success);
    // A double cannot hold this integer exactly. The literal and the stored value round the same
    // way, so comparing with == still works.
    EXPECT_EQ(d, 18446744073709551615.0);
    float f = 0;
    EXPECT_EQ(o.get("huge", f), SdkError::Success); // narrowed without a range check
    EXPECT_TRUE(std::isinf(f));
}

TEST(JsonObject, DefaultsAndLoad)
{
    JsonObject o(JsonSave::instance);
    o.set("s", std::string("text"));
    int v = 0;
    // The default stands in for a missing key and counts as success. It does not cover a wrong
    // type: the next read of "s" fails and v stays 1.
    EXPECT_EQ(o.get("missing", v, 7), SdkError::Success);
    EXPECT_EQ(v, 7);
    v = 1;
    EXPECT_EQ(o.get("s", v, 7), SdkError::WrongType);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(o.load("missing", 7), 7);
    // Unlike get, load returns the default for a wrong type as well as for a missing key, so a
    // caller cannot tell the two apart.
    EXPECT_EQ(o.load("s", 7), 7);
    EXPECT_EQ(o.load("s", std::string("d")), "text");
    EXPECT_EQ(o.load("missing", "d"), "d");
    EXPECT_EQ(o.load("s", L"d"), L"text");

    o.set("empty", std::string());
    char c = 'z';
    EXPECT_EQ(o.get("empty", c), SdkError::Success);
    EXPECT_EQ(c, 'z'); // an empty string leaves it
    // With a default given, an empty string does write the target, as a null character. The
    // default 'q' is used just when the key is missing.
    EXPECT_EQ(o.get("empty", c, 'q'), SdkError::Success);
    EXPECT_EQ(c, '\0');
    EXPECT_EQ(o.get("missing", c, 'q'), SdkError::Success);
    EXPECT_EQ(c, 'q');
    EXPECT_EQ(o.load("empty", 'q'), '\0');
    EXPECT_EQ(o.load("missing", 'q'), 'q');
    EXPECT_EQ(o.load("s", 'q'), 't');
    wchar_t w = 0;
    o.set("wide", std::wstring(L"\u4e2dx"));
    EXPECT_EQ(o.get("wide", w), SdkError::Success);
    // A single-character read takes the first letter of a longer string; the string read below
    // returns both letters.
    EXPECT_EQ(w, L'\u4e2d');
    EXPECT_EQ(o.load("wide", std::wstring()), L"\u4e2dx");
}

TEST(JsonObject, SetFormsAndSerializer)
{
    JsonObject o(JsonSave::instance);
    // The float is widened to double before it is written, which exposes its rounding error as
    // 1.0000000149011612E-1. The double 0.1 on the next line comes out as 1E-1.
    o.set("f", 0.1f);
    o.set("d", 0.1);
    o.set("h", 100.0);
    o.set("x", 1.5);
    o.set("q", 0.25);
    o.set("z", 0.0);
    o.set("nz", -0.0);
    o.set("i", -3);
    o.set("u", 3u);
    o.set("b", true);
    o.set("c", 'A');
    // A length of 0 stores an empty string here, whereas the array's add takes the whole literal
    // for the same arguments.
    o.set("p", "abc", 0);
    o.set("lit", "lit");
    o.setNull("nil");
    o.set("esc", std::string("\"\\\b\t\n\f\r\x01\x1f/\xC3\xA9", 12));
    // Doubles are written in exponent form, so 100.0 becomes 1E2 and negative zero keeps its sign,
    // while integers stay plain digits. Files and comparisons elsewhere in these tests rely on
    // this exact form.
    EXPECT_EQ(
        o.stringfy(),
        R"({"f":1.0000000149011612E-1,"d":1E-1,"h":1E2,"x":1.5E0,"q":2.5E-1,"z":0E0,"nz":-0E0,)"
        R"("i":-3,"u":3,"b":true,"c":"A","p":"","lit":"lit","nil":null,)"
        "\"esc\":\"\\\"\\\\\\b\\t\\n\\f\\r\\u0001\\u001f/\xC3\xA9\"}");


    // Replacing keeps the member's place; erasing moves the last one into the hole.
    JsonObject abc(JsonSave::instance);
    abc.set("a", 1);
    abc.set("b", 2);
    abc.set("c", 3);
    // The value changes from a number to a string here, and the key still stays first.
    abc.set("a", std::string("one"));
    EXPECT_EQ(abc.keys(), (std::vector<std::string>{"a", "b", "c"}));
    abc.erase("a");
    EXPECT_EQ(abc.keys(), (std::vector<std::string>{"c", "b"}));
}

// What is saved must load again: numbers a double cannot hold never reach
// the text as NaN or Infinity.
TEST(JsonObject, NumbersOutOfRangeNeverBreakTheRoundTrip)
{
    {
        JsonObject o(JsonLoad::instance);
        StdoutCapture log;
        // The visible text has 11 characters, so a length of 12 also takes in the literal's
        // terminating null.
        const std::string text("{\"\":1e3003}", 12);
        EXPECT_EQ(o.parser(text), SdkError::ParseError);
        EXPECT_NE(log.text().find("json parser failed: number out of range"), std::string::npos);
        EXPECT_TRUE(o.isNull());
        // One number out of range, even nested in an array, fails the whole document.
        EXPECT_EQ(JsonObject(JsonLoad::instance).parser("{\"a\":[1,-2e400]}"), SdkError::ParseError);
    }
    // A zero mantissa is accepted with any of these exponents, and 1e-400 underflows to zero
    // instead of failing. Only a result too large for a double is an error.
    const struct { const char *text; double value; bool negative; } zeros[] = {
        {"{\"\":0e400}", 0.0, false},
        {"{\"\":-0.000e99999}", 0.0, true},
        {"{\"\":0E+400}", 0.0, false},
        {"{\"\":1e-400}", 0.0, false},
    };
    for (const auto &z : zeros) {
        JsonObject o(JsonLoad::instance);
        ASSERT_EQ(o.parser(z.text), SdkError::Success) << z.text;
        // Starting from 1.0 proves that the zero was really read. The load further down uses 1.0
        // as its default for the same reason.
        double d = 1.0;
        ASSERT_EQ(o.get("", d), SdkError::Success) << z.text;
        EXPECT_EQ(d, z.value) << z.text;
        // 0.0 and -0.0 compare equal, so the sign has to be checked separately.
        EXPECT_EQ(std::signbit(d), z.negative) << z.text;
        JsonObject back(JsonLoad::instance);
        ASSERT_EQ(back.parser(o.stringfy()), SdkError::Success) << o.stringfy();
        EXPECT_EQ(back.load("", 1.0), 0.0);
    }
    // Large but finite numbers stay as they were.
    JsonObject big = parsed("{\"m\":1.7976931348623157e308,\"n\":-1e308}");
    EXPECT_EQ(big.load("m", 0.0), std::numeric_limits<double>::max());
}

TEST(JsonObject, NonFiniteValuesAreWrittenAsNull)
{
    JsonObject special(JsonSave::instance);
    // Capturing starts before the first non-finite set, because set itself already logs a message.
    StdoutCapture log;
    special.set("nan", std::numeric_limits<double>::quiet_NaN());
    special.set("inf", std::numeric_limits<double>::infinity());
    special.set("ninf", -std::numeric_limits<float>::infinity());
    special.set("ok", 2.0);
    {
        JsonArray list(JsonSave::instance);
        list.add(1.0);
        list.add(std::numeric_limits<double>::infinity());
        // Nesting the list makes the writer name the bad element by its path, here list[1].
        special.setJsonArray("list", std::move(list));
    }
    const std::string text = special.stringfy();
    EXPECT_EQ(text, R"({"nan":null,"inf":null,"ninf":null,"ok":2E0,"list":[1E0,null]})");
    // Read after stringfy, so the records hold the messages from both the set calls and the
    // writer.
    const std::string records = log.text();
    // Once when set, once when written.
    const std::string inf = "json number not finite, written as null: inf\n";
    ASSERT_NE(records.find(inf), std::string::npos);
    // The search resumes one character past the first hit, so it succeeds only if a second record
    // has the same text.
    EXPECT_NE(records.find(inf, records.find(inf) + 1), std::string::npos);
    EXPECT_NE(records.find("written as null: list[1]\n"), std::string::npos);
    JsonObject back(JsonLoad::instance);
    EXPECT_EQ(back.parser(text), SdkError::Success);
    // The object itself keeps what it was given.
    double d = 0.0;
    EXPECT_EQ(special.get("inf", d), SdkError::Success);
    EXPECT_TRUE(std::isinf(d));
}

TEST(JsonObject, IntegerKindsFromText)
{
    // The values step across the 64-bit limits: a is the largest signed value, b is one more and
    // needs unsigned, c is the smallest signed value, and d is 2^64, which fits neither kind and
    // so becomes a double, losing its last digits in the text.
    const JsonObject o =
        parsed(R"({"a":9223372036854775807,"b":9223372036854775808,"c":-9223372036854775808,)"
               R"("d":18446744073709551616,"e":1.0})");
    EXPECT_EQ(o.stringfy(),
              R"({"a":9223372036854775807,"b":9223372036854775808,"c":-9223372036854775808,)"
              R"("d":1.8446744073709552E19,"e":1E0})");
    long long ll = 0;
    EXPECT_EQ(o.get("b", ll), SdkError::WrongType);
    unsigned long long ull = 0;
    EXPECT_EQ(o.get("b", ull), SdkError::Success);
    EXPECT_EQ(ull, 9223372036854775808ull);
}

TEST(JsonObject, ParserOptionsAndFailures)
{
    // One document covers the leniencies together: a trailing comma in an array and in the object,
    // both comment styles, and bytes that are not UTF-8. The line break before the closing brace
    // matters, since the line comment would otherwise swallow it.
    JsonObject o = parsed("{\"a\":[1,2,],/* c */\"b\":\"\xFF\xFE\", // line\n}");
    EXPECT_EQ(o.load("b", std::string()), "\xFF\xFE"); // invalid UTF-8 kept as it is

    JsonObject load(JsonLoad::instance);
    {
        StdoutCapture log;
        // An array is valid JSON, but the wrapper accepts only an object at the top level.
        EXPECT_EQ(load.parser("[1,2]"), SdkError::ParseError);
        EXPECT_NE(log.text().find("json parser failed: not an object\n"), std::string::npos);
    }
    EXPECT_TRUE(load.isNull()); // left owning an empty object
    {
        StdoutCapture log;
        EXPECT_EQ(load.parser(""), SdkError::ParseError);
        EXPECT_NE(log.text().find("json parser failed: "), std::string::npos);
    }
    {
        StdoutCapture log;
        EXPECT_EQ(o.parser("{\"x\":"), SdkError::ParseError);
    }
    EXPECT_TRUE(o.exist("a")); // an owning wrapper keeps its old members

    std::string deep(64, '[');
    // All brackets are closed, so nesting depth is the only reason for this document to fail.
    std::string deepObj = "{\"k\":" + deep + std::string(64, ']') + "}";
    StdoutCapture log;
    EXPECT_EQ(JsonObject(JsonLoad::instance).parser(deepObj), SdkError::ParseError); // 65 levels
    // The object counts as a level too: 1 + 63 arrays makes 64, which still parses, so the two
    // documents sit on either side of the limit.
    deepObj = "{\"k\":" + std::string(63, '[') + std::string(63, ']') + "}";
    EXPECT_EQ(JsonObject(JsonLoad::instance).parser(deepObj), SdkError::Success);
}

TEST(JsonObject, ViewsAndOwnership)
{
    JsonObject root = parsed(R"({"child":{"v":1},"list":[1],"n":null})");
    JsonObject view(JsonLoad::instance);
    ASSERT_EQ(root.getJsonObject("child", view), SdkError::Success);
    // The view shares the child with root rather than copying it, so the new member shows up in
    // root's text.
    view.set("w", 2);
    EXPECT_EQ(root.stringfy(), R"({"child":{"v":1,"w":2},"list":[1],"n":null})");

    // Parsing into a view detaches it and leaves the document alone.
    ASSERT_EQ(view.parser(R"({"other":true})"), SdkError::Success);
    EXPECT_EQ(root.stringfy(), R"({"child":{"v":1,"w":2},"list":[1],"n":null})");
    EXPECT_EQ(view.stringfy(), R"({"other":true})");

    // An owned value is freed when the wrapper is filled; a wrong kind leaves it empty.
    EXPECT_EQ(root.getJsonObject("list", view), SdkError::WrongType);
    JsonObject keep(JsonSave::instance);
    keep.set("k", 1);
    // A missing key, unlike a wrong kind, leaves the target and its members alone.
    EXPECT_EQ(root.getJsonObject("missing", keep), SdkError::NotFound);
    EXPECT_TRUE(keep.exist("k"));
    JsonArray arr(JsonLoad::instance);
    EXPECT_EQ(root.getJsonArray("child", arr), SdkError::WrongType);
    EXPECT_EQ(root.getJsonArray("list", arr), SdkError::Success);
    EXPECT_EQ(arr.size(), 1u);

    JsonObject child(JsonSave::instance);
    child.set("x", 1);
    EXPECT_EQ(root.setJsonObject("moved", std::move(child)), SdkError::Success);
    EXPECT_TRUE(child.isNull()); // still holds an empty object of its own
    // Loading an object as a string falls back to the default, just as a wrong scalar type does.
    EXPECT_EQ(root.load("moved", std::string("not an object")), "not an object");
    JsonObject moved(JsonLoad::instance);
    ASSERT_EQ(root.getJsonObject("moved", moved), SdkError::Success);
    EXPECT_EQ(moved.load("x", 0), 1);

    EXPECT_TRUE(JsonObject(JsonSave::instance).isNull());
    // With a key, isNull is true both for a null member and for a missing one; exist is what
    // separates them. Without a key, it is true for a wrapper around an empty object.
    EXPECT_TRUE(root.isNull("n"));
    EXPECT_TRUE(root.isNull("missing"));
    EXPECT_TRUE(root.exist("n"));

    JsonObject copy = root.clone();
    // The clone is independent, so the member added to it must not appear in root.
    copy.set("extra", 1);
    EXPECT_FALSE(root.exist("extra"));
    JsonObject other(JsonSave::instance);
    // Swapping hands over the contents both ways: copy ends up with the empty object that other
    // held, until the move assignment brings the members back.
    other.swap(copy);
    EXPECT_TRUE(other.exist("extra"));
    EXPECT_TRUE(copy.isNull());
    copy = std::move(other);
    EXPECT_TRUE(copy.exist("extra"));
}

TEST(JsonObject, RawData)
{
    JsonObject o(JsonSave::instance);
    const unsigned char bytes[] = {0, 1, 2, 0xFF, 0x10};
    o.setRaw("raw", bytes, sizeof(bytes));
    // The bytes are stored as an ordinary Base64 string: 00 01 02 gives AAEC, and FF 10 gives /xA=
    // with padding.
    EXPECT_EQ(o.load("raw", std::string()), "AAEC/xA=");
    size_t size = 0;
    // A null buffer turns the call into a size query, which reports the 5 decoded bytes through
    // size.
    EXPECT_EQ(o.getRaw("raw", nullptr, size), SdkError::Success);
    EXPECT_EQ(size, sizeof(bytes));
    unsigned char small[2];
    // On input, size is the capacity of the buffer; 2 is less than the 5 bytes needed, hence
    // NoSpace.
    size = sizeof(small);
    EXPECT_EQ(o.getRaw("raw", small, size), SdkError::NoSpace);
    unsigned char out[8] = {};
    size = sizeof(out);
    ASSERT_EQ(o.getRaw("raw", out, size), SdkError::Success);
    EXPECT_EQ(size, sizeof(out)); // the decoder leaves the size as given
    // Only the first 5 of the 8 bytes are compared. As size still says 8 after the read, a caller
    // who needs the real length must ask for it with a null buffer.
    EXPECT_EQ(std::vector<unsigned char>(out, out + sizeof(bytes)),
              std::vector<unsigned char>(bytes, bytes + sizeof(bytes)));
    EXPECT_EQ(o.getRaw("missing", out, size), SdkError::NotFound);
}

TEST(JsonObject, FilesRoundTripAndPythonReadsThem)
{
    TempDir tmp;
    const utils::path p(tmp.file("doc.json"));
    JsonObject o(JsonSave::instance);
    o.set("name", std::wstring(L"caf\u00e9 \"quoted\"\n\t"));
    o.set("ctl", std::string("\x01\x1f", 2));
    o.set("f", 0.1f);
    o.set("big", 18446744073709551615ull);
    // The smallest long long cannot be written as one negated literal, because its positive part
    // is already out of range, so it is built by subtraction.
    o.set("neg", -9223372036854775807ll - 1);
    o.set("e", 1e-300);
    JsonArray list(JsonSave::instance);
    list.add(1.5);
    list.add(std::string("s"));
    o.setJsonArray("list", std::move(list));
    o.setNull("nil");

    // The target already exists, so writeToFile has to replace its contents completely.
    tmp.write("doc.json", "an older, longer document that must go away");
    ASSERT_EQ(o.writeToFile(p), SdkError::Success);
    const std::string text = o.stringfy();
    EXPECT_EQ(TempDir::read(p.getPathA()), text); // no BOM, no final line break
    // This count must come before check.py is written to the same folder, or it would find two
    // entries.
    EXPECT_EQ(utils::path(tmp.str()).getChildrenPaths("*").size(), 1u); // no temporary left

    JsonObject back(JsonLoad::instance);
    ASSERT_EQ(back.readFromFile(p), SdkError::Success);
    // Equal text means that the member order, the number kinds and the escapes all survived the
    // trip through the file.
    EXPECT_EQ(back.stringfy(), text);

    // An independent parser checks the file, so a mistake shared by the writer and reader here
    // would still show. The doubled backslashes leave the escapes for Python to interpret.
    const std::string script =
        tmp.write("check.py", "import json, sys\n"
                              "d = json.load(open(sys.argv[1], encoding='utf-8'))\n"
                              "assert d['name'] == 'caf\\u00e9 \"quoted\"\\n\\t', d['name']\n"
                              "assert d['ctl'] == '\\x01\\x1f'\n"
                              "assert d['f'] == 0.10000000149011612\n"
                              "assert d['big'] == 18446744073709551615\n"
                              "assert d['neg'] == -9223372036854775808\n"
                              "assert d['e'] == 1e-300\n"
                              "assert d['list'] == [1.5, 's'] and d['nil'] is None\n");
    // A failed assert makes Python exit with a nonzero status, so 0 means that every check passed.
    // The test needs python3 on the search path.
    EXPECT_EQ(std::system(("python3 " + script + " " + p.getPathA()).c_str()), 0);

    // An empty file gives the same status as a missing one, and not ParseError.
    EXPECT_EQ(back.readFromFile(utils::path(tmp.write("empty.json", ""))), SdkError::NotOpen);
    EXPECT_EQ(back.readFromFile(utils::path(tmp.file("missing.json"))), SdkError::NotOpen);
    {
        StdoutCapture log;
        EXPECT_EQ(back.readFromFile(utils::path(tmp.write("bad.json", "{\"a\":"))),
                  SdkError::ParseError);
    }
    // Missing parent folders are not created; the write fails instead.
    EXPECT_EQ(o.writeToFile(utils::path(tmp.file("no/folder/doc.json"))), SdkError::NotOpen);
}
