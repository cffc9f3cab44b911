#include "param/serirule.h"

#include "param/seriinfo.h"
#include "param/variant.h"
#include "sdk/param/paramtest.h"

#include <string>
#include <vector>

namespace {

SeriObject parse(const std::string &json)
{
    SeriObject o(utils::JsonSave::instance);
    EXPECT_EQ(o.parser(json), SdkError::Success) << json;
    return o;
}

struct Pt {
    double x = 0, y = 0;
};

struct Inner {
    int a = 1;
    SdkError load(const SeriObject &o) { return seri::Reader(o)("a", a); }
    SdkError save(SeriObject &o) const { return seri::Writer(o)("a", a); }
};

// A record of every step kind, with values no JSON below uses.
struct Rec {
    int i = -1;
    bool b = false;
    double d = -1;
    std::string s = "old";
    Inner inner;
    Pt pt{-1, -1};
    float fixed[3] = {-1, -1, -1};
    std::vector<double> list{-1};
    std::vector<Inner> items;

    SdkError load(const SeriObject &o)
    {
        return seri::Reader(o)("i", i)("b", b)("d", d)("s", s)
            .record("inner", inner)
            .point("pt", pt)
            .fixed("fixed", fixed, 3)
            .list("list", list)
            .records("items", items);
    }
    SdkError save(SeriObject &o) const
    {
        return seri::Writer(o)("i", i)("b", b)("d", d)("s", s)
            .record("inner", inner)
            .point("pt", pt)
            .fixed("fixed", fixed, 3)
            .list("list", list)
            .records("items", items);
    }
};

} // namespace

TEST(SeriRule, SaveThenLoadRestoresEveryField)
{
    Rec r;
    r.i = 7;
    r.b = true;
    r.d = 2.5;
    r.s = "new";
    r.inner.a = 9;
    r.pt = {3, 4};
    r.fixed[1] = 5;
    r.list = {1, 2};
    r.items.resize(2);
    r.items[1].a = 8;
    SeriObject o(utils::JsonSave::instance);
    ASSERT_EQ(r.save(o), SdkError::Success);
    EXPECT_EQ(o.stringfy(),
              R"({"i":7,"b":true,"d":2.5E0,"s":"new","inner":{"a":9},"pt":{"x":3E0,"y":4E0},)"
              R"("fixed":[-1E0,5E0,-1E0],"list":[1E0,2E0],"items":[{"a":1},{"a":8}]})");
    Rec back;
    ASSERT_EQ(back.load(o), SdkError::Success);
    EXPECT_EQ(back.i, 7);
    EXPECT_TRUE(back.b);
    EXPECT_EQ(back.s, "new");
    EXPECT_EQ(back.inner.a, 9);
    EXPECT_EQ(back.pt.y, 4);
    EXPECT_EQ(back.fixed[1], 5);
    EXPECT_EQ(back.list, (std::vector<double>{1, 2}));
    ASSERT_EQ(back.items.size(), 2u);
    EXPECT_EQ(back.items[1].a, 8);
}

// The default handler answers Abort: the load stops at the first bad key,
// with the keys before it read and the rest untouched.
TEST(SeriRule, AbortStopsAtTheFirstBadKey)
{
    struct Case {
        const char *json;
        SdkError rc;
    } cases[] = {
        {R"({"i":1,"b":true})", SdkError::NotFound},
        {R"({"i":1,"b":true,"d":"x"})", SdkError::WrongType},
    };
    for (const auto &c : cases) {
        AbortAnswer answer;
        Rec r;
        EXPECT_EQ(r.load(parse(c.json)), c.rc) << c.json;
        EXPECT_EQ(r.i, 1);
        EXPECT_TRUE(r.b);
        EXPECT_EQ(r.d, -1);
        EXPECT_EQ(r.s, "old");
        EXPECT_EQ(answer.raised, std::vector<SdkError>{c.rc});
        EXPECT_EQ(answer.allowedBits, std::vector<unsigned>{3});
    }
}

TEST(SeriRule, IntegersTakeWholeNumbersOnly)
{
    Rec r;
    EXPECT_EQ(r.load(parse(R"({"i":3.0})")), SdkError::NotFound); // "b" missing
    EXPECT_EQ(r.i, 3);
    EXPECT_EQ(r.load(parse(R"({"i":3.5})")), SdkError::WrongType);
    EXPECT_EQ(r.load(parse(R"({"i":3000000000})")), SdkError::WrongType);
    EXPECT_EQ(r.i, 3);
}

// Under Ignore every bad key is skipped and the load reaches its end.
TEST(SeriRule, IgnoreSkipsBadKeysAndReturnsSuccess)
{
    IgnoreAnswer answer;
    Rec r;
    const auto o = parse(R"({"i":"x","b":true,"d":1.5,"inner":{"a":"x"},"pt":{"x":5},)"
                         R"("fixed":[1,"x",3],"list":[1,"x"],"items":[{"a":2},7]})");
    EXPECT_EQ(r.load(o), SdkError::Success);
    EXPECT_EQ(r.i, -1);
    EXPECT_TRUE(r.b);
    EXPECT_EQ(r.d, 1.5);
    EXPECT_EQ(r.inner.a, 1);
    EXPECT_EQ(r.pt.x, -1); // a point is stored only when both coordinates read
    EXPECT_EQ(r.fixed[0], 1);
    EXPECT_EQ(r.fixed[1], -1);
    EXPECT_EQ(r.fixed[2], -1); // the first bad element ends the array
    EXPECT_EQ(r.list, std::vector<double>{-1}); // replaced whole or not at all
    EXPECT_TRUE(r.items.empty());
    const std::vector<SdkError> expected = {
        SdkError::WrongType, // i
        SdkError::NotFound,  // s
        SdkError::WrongType, // inner.a, inside the nested record
        SdkError::NotFound,  // pt.y
        SdkError::WrongType, // fixed[1]
        SdkError::WrongType, // list[1]
        SdkError::WrongType, // items[1] is no object
    };
    EXPECT_EQ(answer.raised, expected);
}

// A failure inside a nested record is raised there and once more by the
// parent, which then stops.
TEST(SeriRule, NestedFailureIsRaisedAtEachLevel)
{
    AbortAnswer answer;
    Rec r;
    EXPECT_EQ(r.load(parse(R"({"i":1,"b":true,"d":1,"s":"","inner":{}})")), SdkError::NotFound);
    EXPECT_EQ(answer.raised, (std::vector<SdkError>{SdkError::NotFound, SdkError::NotFound}));
    EXPECT_EQ(r.pt.x, -1);
}

TEST(SeriRule, ShortAndLongFixedArrays)
{
    float f[3] = {0, 0, 0};
    EXPECT_EQ(seri::Reader(parse(R"({"a":[1]})")).fixed("a", f, 3), SdkError::Success);
    EXPECT_EQ(f[0], 1);
    EXPECT_EQ(f[1], 0);
    EXPECT_EQ(seri::Reader(parse(R"({"a":[4,5,6,7]})")).fixed("a", f, 3), SdkError::Success);
    EXPECT_EQ(f[2], 6);
}

TEST(SeriRule, HandlesCarryTheInformationPointer)
{
    SeriInfo info;
    struct Doc : SeriObject {
        explicit Doc(const SeriInfo *i) : SeriObject(utils::JsonSave::instance) { m_info = i; }
    } doc(&info);
    SeriObject child(utils::JsonSave::instance);
    SeriArray arr(utils::JsonSave::instance);
    arr.addSeriObject(SeriObject(utils::JsonSave::instance));
    child.setSeriArray("arr", std::move(arr));
    doc.setSeriObject("child", std::move(child));

    SeriObject view(utils::JsonLoad::instance);
    ASSERT_EQ(doc.getSeriObject("child", view), SdkError::Success);
    EXPECT_EQ(view.info(), &info);
    SeriArray arrView(utils::JsonLoad::instance);
    ASSERT_EQ(view.getSeriArray("arr", arrView), SdkError::Success);
    SeriObject element(utils::JsonLoad::instance);
    EXPECT_EQ(arrView.getSeriObject(0, element), SdkError::Success);
    EXPECT_EQ(element.info(), &info);
    EXPECT_EQ(arrView.getSeriObject(1, element), SdkError::OutOfRange);
    SeriArray notArray(utils::JsonLoad::instance);
    EXPECT_EQ(arrView.getSeriArray(0, notArray), SdkError::WrongType);
    EXPECT_EQ(doc.getSeriArray("child", arrView), SdkError::WrongType);
    EXPECT_EQ(doc.getSeriObject("none", view), SdkError::NotFound);
    EXPECT_EQ(doc.clone().info(), &info);
}

TEST(Variant, LoadCopiesAndKeepsItsValueOnFailure)
{
    Variant v;
    auto parent = parse(R"({"variant":{"k":[1,2]}})");
    ASSERT_EQ(v.load(parent), SdkError::Success);
    parent.erase("variant"); // the variant holds its own copy
    EXPECT_EQ(v.stringfy(), R"({"k":[1,2]})");

    EXPECT_EQ(v.load(parse(R"({"variant":5})")), SdkError::WrongType);
    EXPECT_EQ(v.load(parse(R"({})")), SdkError::NotFound);
    {
        IgnoreAnswer answer;
        EXPECT_EQ(v.load(parse(R"({"variant":5})")), SdkError::Success);
    }
    EXPECT_EQ(v.stringfy(), R"({"k":[1,2]})");

    Variant copy(v);
    copy = copy;
    SeriObject out(utils::JsonSave::instance);
    ASSERT_EQ(copy.save(out), SdkError::Success);
    EXPECT_EQ(out.stringfy(), R"({"variant":{"k":[1,2]}})");
    EXPECT_EQ(v.stringfy(), R"({"k":[1,2]})");
}

TEST(SeriInfo, SaveForm)
{
    SeriObject o(utils::JsonSave::instance);
    ASSERT_EQ(SeriInfo(".json").save(o), SdkError::Success);
    EXPECT_EQ(o.stringfy(), R"({"ver":"2.0.4758","os":"Windows","arch":64,"extension":".json"})");
}

TEST(SeriInfo, LoadCases)
{
    using A = utils::ErrorResponseType;
    const auto other = static_cast<A>(3); // neither Abort nor Ignore
    struct Case {
        const char *json;
        A answer;
        SdkError rc;
        const char *version; // afterwards
        const char *os;
    } cases[] = {
        {R"({"ver":"1.2.3","os":"L","arch":32,"extension":".x"})", A::Abort, SdkError::Success, "1.2.3", "L"},
        {R"({"ver":"3","os":"L","arch":1,"extension":""})", A::Abort, SdkError::Success, "3.0.4758", "L"},
        {R"({"ver":"0.0.0","os":"L"})", A::Abort, SdkError::InvalidVersion, "0.0.0", "Windows"},
        {R"({"ver":"0.0.0","os":"L","arch":1,"extension":""})", A::Ignore, SdkError::Success, "0.0.0", "L"},
        {R"({"ver":1,"os":"L","arch":1,"extension":""})", A::Abort, SdkError::WrongType, "2.0.4758", "Windows"},
        {R"({"ver":1,"os":"L","arch":1,"extension":""})", other, SdkError::Success, "2.0.4758", "L"},
        // The three later keys go on only under an explicit Ignore.
        {R"({"ver":"1.0.0","arch":1,"extension":""})", other, SdkError::NotFound, "1.0.0", "Windows"},
        {R"({"ver":"1.0.0","arch":1,"extension":""})", A::Ignore, SdkError::Success, "1.0.0", "Windows"},
        {R"({"ver":"1.0.0","os":"L","arch":300,"extension":""})", other, SdkError::WrongType, "1.0.0", "L"},
    };
    for (const auto &c : cases) {
        ErrorAnswer answer(c.answer);
        SeriInfo info;
        EXPECT_EQ(info.load(parse(c.json)), c.rc) << c.json;
        EXPECT_EQ(info.version.toString(), c.version) << c.json;
        EXPECT_EQ(info.os, c.os) << c.json;
    }
}
