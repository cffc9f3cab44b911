/*
 * Checks how objects built on SriBase fill their fields from a property stream. Each test writes a
 * stream with StreamBuilder, opens it with SriFile::readFromStream and hands the file to Read,
 * which matches names in the stream to registered targets, descends into nested objects and passes
 * over unknown names. Fields are registered either by an AddProps override or by direct AddProp
 * calls made before Read. A bad stream shows up as the file's error state and error text, while
 * registering a name twice throws.
 */
#include "param/stream/sribase.h"

#include "param/stream/srifile.h"
#include "param/stream/velwstring.h"
#include "sdk/param/stream/streambuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace {

// No test calls AddProps itself: the override supplies the names when the object is read, both at
// the top level and as a nested property.
struct Point : SriBase {
    int x = 0;
    int y = 0;
    void AddProps() override
    {
        AddProp("x", &x);
        AddProp("y", &y);
    }
};

struct Outer : SriBase {
    int a = 0;
    Point inner;
    void AddProps() override
    {
        AddProp("a", &a);
        AddProp("inner", &inner);
    }
};

// a = 7, then an unregistered b holding an object of two properties, then c.
std::string skipStream(int8_t version)
{
    // The skipped object has a split of its own between p and q, so a skip that stopped at the
    // first split would resume inside b and lose c. The numbers matter in version 1, where
    // delimiters are single characters: no byte of 1, 2.0 or the name lengths equals '{', ',' or
    // '}', which a bytewise skip would take for a delimiter.
    StreamBuilder s(version);
    s.start().name("a").value<int32_t>(7).split();
    s.name("b").start().name("p").value<int32_t>(1).split().name("q").value<double>(2).end();
    s.split().name("c").value<int32_t>(3).end();
    return s.bytes();
}

TEST(SriBase, RegisteredPropertiesReadAndOthersAreSkipped)
{
    for (int8_t version : {int8_t(1), int8_t(2)}) {
        SCOPED_TRACE(static_cast<int>(version));
        const std::string bytes = skipStream(version);
        SriFile file;
        ASSERT_TRUE(file.readFromStream(bytes.data(), bytes.size()));
        struct : SriBase {
            int a = 0;
            int c = 0;
        } object;
        // This struct has no AddProps override, so these two calls make up its whole map. With no
        // entry for b, Read has to skip it.
        object.AddProp("a", &object.a);
        object.AddProp("c", &object.c);
        object.Read(file);
        EXPECT_TRUE(file.IsOk()) << file.GetError();
        EXPECT_EQ(object.a, 7);
        EXPECT_EQ(object.c, 3);
        // GetPos counts from the end of the 256-byte header, so this equality means that Read
        // consumed the last end delimiter and left nothing over.
        EXPECT_EQ(file.GetPos(), bytes.size() - 256);
    }
}

TEST(SriBase, EveryPropertyKindReads)
{
    struct Record : SriBase {
        bool b = false;
        char c = 0;
        unsigned char uc = 0;
        short s = 0;
        unsigned short us = 0;
        int i = 0;
        unsigned int ui = 0;
        float f = 0;
        double d = 0;
        long long ll = 0;
        unsigned long long ull = 0;
        char raw[3] = {};
        char16_t units[3] = {u'-', u'-', u'-'};
        // This pointer and owned below only observe. Ownership goes to record through AddPropEx,
        // so they are valid only while record keeps those entries.
        VelWString* text = nullptr;
        Point shared;
        Point* owned = nullptr;
        void AddProps() override
        {
            AddProp("b", &b);
            AddProp("c", &c);
            AddProp("uc", &uc);
            AddProp("s", &s);
            AddProp("us", &us);
            AddProp("i", &i);
            AddProp("ui", &ui);
            AddProp("f", &f);
            AddProp("d", &d);
            AddProp("ll", &ll);
            AddProp("ull", &ull);
            // Raw bytes have no length word in the stream, so the size registered here decides how
            // many are read.
            AddProp("raw", raw, sizeof(raw));
            // The count is in units, not bytes: 2 units take 4 stream bytes. The third element
            // must stay '-', which shows that no terminator is written behind them.
            AddWchar("units", units, 2);
            auto t = std::make_unique<VelWString>();
            // The pointer has to be taken before the move, which leaves t empty.
            text = t.get();
            AddPropEx("text", std::move(t));
            AddProp("shared", &shared);
            auto o = std::make_unique<Point>();
            owned = o.get();
            AddPropEx("owned", std::move(o));
        }
    } record;

    StreamBuilder s;
    s.start();
    s.name("b").value<bool>(true).split();
    s.name("c").value<char>('q').split();
    // Several values lie outside the range of a neighbouring type, so a wrong width or sign shows
    // up: 200 does not fit a signed char, 60000 a short, -70000 any 16-bit type, and
    // 18000000000000000000 a signed 64-bit integer, whose limit is about 9.22e18.
    s.name("uc").value<uint8_t>(200).split();
    s.name("s").value<int16_t>(-3).split();
    s.name("us").value<uint16_t>(60000).split();
    s.name("i").value<int32_t>(-70000).split();
    s.name("ui").value<uint32_t>(4000000000u).split();
    s.name("f").value<float>(1.5f).split();
    s.name("d").value<double>(-2.25).split();
    s.name("ll").value<int64_t>(-5000000000LL).split();
    s.name("ull").value<uint64_t>(18000000000000000000ULL).split();
    s.name("raw").raw("xyz").split();
    s.name("units").raw(std::string("H\0i\0", 4)).split();
    s.name("text").wide(u"Gr\u00fc\u00df").split();
    // y comes before x here although Point registers x first, so values must be matched by name
    // and not by order.
    s.name("shared").start().name("y").value<int32_t>(4).split().name("x").value<int32_t>(3).end().split();
    s.name("owned").start().name("x").value<int32_t>(5).end();
    s.end();
    const std::string bytes = s.bytes();
    SriFile file;
    ASSERT_TRUE(file.readFromStream(bytes.data(), bytes.size()));
    record.Read(file);
    ASSERT_TRUE(file.IsOk()) << file.GetError();
    EXPECT_TRUE(record.b);
    EXPECT_EQ(record.c, 'q');
    EXPECT_EQ(record.uc, 200);
    EXPECT_EQ(record.s, -3);
    EXPECT_EQ(record.us, 60000);
    EXPECT_EQ(record.i, -70000);
    EXPECT_EQ(record.ui, 4000000000u);
    // 1.5 and -2.25 have exact binary forms, so comparing with plain equality is sound.
    EXPECT_EQ(record.f, 1.5f);
    EXPECT_EQ(record.d, -2.25);
    EXPECT_EQ(record.ll, -5000000000LL);
    EXPECT_EQ(record.ull, 18000000000000000000ULL);
    EXPECT_EQ(std::string(record.raw, 3), "xyz");
    EXPECT_EQ(std::u16string(record.units, 3), u"Hi-");
    EXPECT_TRUE(*record.text == VelWString(u"Gr\u00fc\u00df"));
    EXPECT_EQ(record.shared.x, 3);
    EXPECT_EQ(record.shared.y, 4);
    EXPECT_EQ(record.owned->x, 5);
}

TEST(SriBase, FailuresLeaveATrail)
{
    // state says why reading stopped and trail says where. The trail grows from the inside out:
    // when x is cut short inside inner, x adds "Value: x::" first and the enclosing read then adds
    // "Value: inner::". A name that could not be read appears empty, as in "strIndex: ::". Two
    // cases share the text "ReadSplit error::" and differ in state: four wrong bytes give
    // BadSplit, no bytes at all give EndOfData.
    struct Case {
        const char* what;
        std::string bytes;
        int32_t state;
        std::string trail;
    } cases[] = {
        {"negative name length",
         StreamBuilder().start().length(-1).bytes(), SriFile::BadFormat, "strIndex: ::"},
        {"neither split nor end",
         StreamBuilder().start().name("a").value<int32_t>(1).raw("????").bytes(),
         SriFile::BadSplit, "ReadSplit error::"},
        {"bad start",
         StreamBuilder().raw("{:*k").bytes(), SriFile::BadFormat, "ReadStart err::"},
        {"bad magic",
         StreamBuilder(2, 1).start().bytes(), SriFile::BadFormat, "ReadStart err::"},
        {"nested value cut short",
         StreamBuilder().start().name("inner").start().name("x").raw(std::string("\x01\x00", 2)).bytes(),
         SriFile::EndOfData, "Value: x::Value: inner::"},
        {"nested name too long",
         StreamBuilder().start().name("inner").start().length(100).raw("x").bytes(),
         SriFile::EndOfData, "strIndex: ::Value: inner::"},
        {"skipped value never closed",
         StreamBuilder().start().name("zz").start().name("p").bytes(),
         SriFile::EndOfData, "MoveToDataEnd: zz::"},
        {"no end after the last property",
         StreamBuilder().start().name("a").value<int32_t>(1).bytes(),
         SriFile::EndOfData, "ReadSplit error::"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ExactCopy copy(c.bytes, c.bytes.size());
        SriFile file;
        // The result is not checked, because the bad magic case fails here already and must still
        // go through Read to get its trail.
        file.readFromStream(copy.data.get(), copy.size);
        Outer outer;
        outer.Read(file);
        EXPECT_FALSE(file.IsOk());
        EXPECT_EQ(SriFileTestAccess::state(file), c.state);
        EXPECT_EQ(file.GetError(), c.trail);
    }
}

// Every cut of a good stream and every length word overwritten with a
// hostile value ends in an error state, never past the data.
TEST(SriBase, HostileStreamsStayInsideTheData)
{
    StreamBuilder s;
    s.start().name("a").value<int32_t>(7).split();
    s.name("inner").start().name("x").value<int32_t>(1).split().name("y").value<int32_t>(2).end();
    s.split().name("skip").start().name("deep").start().name("k").value<int32_t>(0).end().end();
    s.end();
    const std::string good = s.bytes();

    // The first 256 cuts lack a full header, the later ones break off inside the properties. Even
    // the longest cut must fail, since it leaves only three of the four bytes of the last end
    // delimiter.
    for (size_t n = 0; n < good.size(); ++n) {
        const ExactCopy copy(good, n);
        SriFile file;
        file.readFromStream(copy.data.get(), copy.size);
        Outer outer;
        outer.Read(file);
        EXPECT_FALSE(file.IsOk()) << n;
    }

    // The last two lengths lie inside the skipped value, whose bytes are
    // never taken as lengths: those reads only have to stay in bounds.
    const std::vector<size_t>& lengths = s.lengthOffsets();
    // In stream order these are the names a, inner, x, y, skip, deep and k. The length of skip
    // counts among the first five because an unknown name must itself be read before its value can
    // be skipped.
    ASSERT_EQ(lengths.size(), 7u);
    for (size_t i = 0; i < lengths.size(); ++i) {
        const size_t at = lengths[i];
        // Two of these are negative and two are larger than the whole stream, so none can be a
        // valid length.
        for (int32_t length : {-1, 0x7FFFFFFF, static_cast<int32_t>(0x80000000), 100000}) {
            std::string bytes = good;
            std::memcpy(bytes.data() + at, &length, 4);
            const ExactCopy copy(bytes, bytes.size());
            SriFile file;
            file.readFromStream(copy.data.get(), copy.size);
            Outer outer;
            outer.Read(file);
            if (i < 5) {
                EXPECT_FALSE(file.IsOk()) << at << " " << length;
            }
            EXPECT_EQ(SriFileTestAccess::textBytes(file), SriFile::kInitialTextBytes);
        }
    }

    // The unchanged stream must read without error, otherwise the failures above would prove
    // nothing about the changes.
    const ExactCopy copy(good, good.size());
    SriFile file;
    file.readFromStream(copy.data.get(), copy.size);
    Outer outer;
    outer.Read(file);
    EXPECT_TRUE(file.IsOk()) << file.GetError();
    EXPECT_EQ(outer.a, 7);
    EXPECT_EQ(outer.inner.y, 2);
}

TEST(SriBase, DuplicateNameThrowsAndKeepsTheFirst)
{
    struct : SriBase {
        int first = 0;
        int second = 0;
    } object;
    object.AddProp("a", &object.first);
    // EXPECT_THROW does not look at the message, hence the try block; FAIL covers the case in
    // which nothing is thrown.
    try {
        object.AddProp("a", &object.second);
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "name already exists");
    }
    EXPECT_THROW(object.AddPropEx("a", std::make_unique<VelWString>()), std::logic_error);

    // bytes() returns a reference into the temporary builder, which dies at the end of this
    // statement, so the result has to be copied into a string and not bound to a reference.
    const std::string bytes = StreamBuilder().start().name("a").value<int32_t>(9).end().bytes();
    SriFile file;
    ASSERT_TRUE(file.readFromStream(bytes.data(), bytes.size()));
    object.Read(file);
    EXPECT_EQ(object.first, 9);
    EXPECT_EQ(object.second, 0);

    // Clearing the map frees the name, so "a" can be registered again without throwing.
    object.SetEmpty();
    EXPECT_TRUE(object.IsPropMapEmpty());
    object.AddProp("a", &object.second);
    EXPECT_FALSE(object.IsPropMapEmpty());
}

TEST(SriBase, OwningProxyCopiesShareTheirTarget)
{
    auto* target = new Point;
    auto original = std::make_unique<SriProxy>(target, true);
    SriProxy copy(*original);
    // From here on copy alone keeps target alive. If copies did not share ownership, the read
    // below would write to freed memory.
    original.reset();

    const std::string bytes = StreamBuilder().start().name("x").value<int32_t>(11).end().bytes();
    SriFile file;
    ASSERT_TRUE(file.readFromStream(bytes.data(), bytes.size()));
    copy.Read(file);
    EXPECT_TRUE(file.IsOk());
    EXPECT_EQ(target->x, 11);
}

// A bool takes any non-zero byte as true, so a stream cannot leave it
// holding a value other than true or false.
TEST(SriBase, BoolPropertyTakesAnyByte)
{
    // Only the first element spells out std::pair; the element type is deduced from it and the
    // other braces convert to it.
    for (const auto& [byte, expect] : {std::pair{0x00, false}, {0x01, true}, {0x07, true}, {0xFF, true}}) {
        struct : SriBase {
            bool flag = false;
            int after = 0;
        } object;
        // Starting from the opposite value makes a read that leaves flag untouched fail the check.
        object.flag = !expect;
        object.AddProp("f", &object.flag);
        object.AddProp("n", &object.after);
        const std::string bytes = StreamBuilder()
                                      .start().name("f").value<uint8_t>(static_cast<uint8_t>(byte))
                                      .split().name("n").value<int32_t>(5).end().bytes();
        SriFile file;
        ASSERT_TRUE(file.readFromStream(bytes.data(), bytes.size()));
        object.Read(file);
        EXPECT_TRUE(file.IsOk());
        // The byte is inspected through memcpy because a bool holding, say, 7 could still compare
        // as true. A stream byte of 0x07 must be stored as 1.
        unsigned char stored;
        std::memcpy(&stored, &object.flag, 1);
        EXPECT_EQ(stored, expect ? 1 : 0) << byte;
        // after reads correctly only if the bool took exactly one byte from the stream.
        EXPECT_EQ(object.after, 5);
    }
}

} // namespace
