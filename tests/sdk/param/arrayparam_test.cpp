/*
 * Checks how array settings are saved, restored, compared and given their defaults. The
 * rectangular and circular parts are tested both alone and inside the parameter that holds them,
 * where the enabled flag and the type decide which differences matter. Loading goes through JSON
 * text, and a rejected value must leave the old one in place. Defaults of the rectangular part can
 * come from a default document that is in force only while its scope object lives.
 */
#include "param/arrayparam.h"

#include "sdk/param/paramtest.h"
#include "sdk/param/recordtest.h"

namespace {

const char *const kRect = R"({"flags":0,"rowCount":2,"colCount":2,"rowDistIncrease":10.0,"colDistIncrease":10.0})";
const char *const kCircular =
    R"({"count":1,"radius":10.0,"clockwise":false,"startAngle":90.0,"angleIncrease":30.0})";

TEST(ArrayParam, DefaultSaveAndRestore)
{
    const std::string json =
        canonical(std::string(R"({"enabled":false,"type":0,"disableSeriChange":false,"rect":)") + kRect
                  + R"(,"circular":)" + kCircular + "}");
    EXPECT_EQ(savedJson(ArrayParam()), json);
    ArrayParam a;
    a.enabled = true;
    a.type = 1;
    a.rect.flags.detail.bit3 = 1;
    a.rect.colDistIncrease = 1;
    a.circular.count = 9;
    a.circular.clockwise = true;
    // The fields changed above must all be overwritten by the load; one that is not read would
    // show up in the saved text.
    ASSERT_EQ(loadJson(a, json), SdkError::Success);
    EXPECT_EQ(savedJson(a), json);

    RectArrayParam r;
    r.flags.detail.bit0 = 1;
    r.flags.detail.bit4 = 1;
    // bit0 and bit4 share storage with raw: 1 + 16 = 0x11.
    EXPECT_EQ(r.flags.raw, 0x11);
    // 6 is binary 110, so the load sets bit1 and bit2 and clears the bits set before.
    ASSERT_EQ(loadJson(r, replaced(kRect, "\"flags\":0", "\"flags\":6")), SdkError::Success);
    EXPECT_EQ(r.flags.detail.bit1 + r.flags.detail.bit2, 2);
    // 256 needs a ninth bit; the load refuses it and raw keeps the 6 from the previous load.
    EXPECT_EQ(loadJson(r, replaced(kRect, "\"flags\":0", "\"flags\":256")), SdkError::WrongType);
    EXPECT_EQ(r.flags.raw, 6);
}

TEST(ArrayParam, Comparisons)
{
    // Strictly below 1e-4 (from 0, so the difference is the value itself).
    RectArrayParam r1, r2;
    r1.rowDistIncrease = 0;
    r2.rowDistIncrease = 0.00005;
    EXPECT_TRUE(r1 == r2);
    r2.rowDistIncrease = 0.0001;
    EXPECT_FALSE(r1 == r2);
    r2 = r1;
    r2.flags.detail.bit2 = 1;
    EXPECT_FALSE(r1 == r2);

    CircularArrayParam c1, c2;
    // The radius gets no tolerance: a difference of 1e-12 is enough, while the start angle below
    // may be off by 0.00009.
    c2.radius = 10.0 + 1e-12;
    EXPECT_FALSE(c1 == c2);
    c2 = c1;
    c2.startAngle = 90.00009;
    EXPECT_TRUE(c1 == c2);

    // Disabled arrays match whatever they hold. Enabled ones need equal types and equal contents,
    // and type 2 does not match even itself.
    struct Case {
        const char *what;
        bool enabled1, enabled2;
        uint8_t type1, type2;
        bool sameArrays;
        bool same;
    } cases[] = {
        {"both disabled, different arrays", false, false, 0, 1, false, true},
        {"one enabled", true, false, 0, 0, true, false},
        {"types differ", true, true, 0, 1, true, false},
        {"type 2", true, true, 2, 2, true, false},
        {"type 0 alike", true, true, 0, 0, true, true},
        {"type 0 rect differs", true, true, 0, 0, false, false},
        {"type 1 alike", true, true, 1, 1, true, true},
        {"type 1 circle differs", true, true, 1, 1, false, false},
    };
    for (const Case &c : cases) {
        ArrayParam a, b;
        a.enabled = c.enabled1;
        b.enabled = c.enabled2;
        a.type = c.type1;
        b.type = c.type2;
        // Both shapes are changed, so the same switch serves the type 0 and the type 1 rows.
        if (!c.sameArrays) {
            b.rect.rowCount = 5;
            b.circular.count = 5;
        }
        EXPECT_EQ(a.isSameEffect(b), c.same) << c.what;
    }
}

TEST(ArrayParam, RectangularDefaultsComeFromTheDefaultDocument)
{
    {
        const DefaultDocumentScope defaults(R"({"struct RectArrayParam":{"flags":1,"rowCount":4,"colCount":5,)"
                                            R"("rowDistIncrease":2.5,"colDistIncrease":3.5}})");
        const RectArrayParam r;
        EXPECT_EQ(r.rowCount, 4);
        EXPECT_EQ(r.flags.raw, 1);
        const ArrayParam a;
        // The nested rectangle picks up the document's values too; the circular part has no entry
        // there and keeps its count of 1.
        EXPECT_EQ(a.rect.colDistIncrease, 3.5);
        EXPECT_EQ(a.circular.count, 1);
    }
    // The scope has ended, so a new object is back to the built-in row count.
    const RectArrayParam plain;
    EXPECT_EQ(plain.rowCount, 2);
}

} // namespace
