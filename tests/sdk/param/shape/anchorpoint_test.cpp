/*
 * Checks that an anchor's type compares exactly and its coordinates with a small tolerance, and
 * that default construction takes its values from a loaded parameter document. The second test
 * follows one document from JSON text to a file, through param::load into a new object, and out
 * again by save and load.
 */
#include "param/shape/anchorpoint.h"

#include "sdk/param/paramtest.h"
#include "sdk/utils/tempdir.h"

#include "param/seridocument.h"

namespace {

AnchorPoint at(uint8_t type, double x, double y)
{
    AnchorPoint a;
    a.type = type;
    a.point = {x, y};
    return a;
}

using AnchorDefaults = ParamStartup;

} // namespace

TEST(AnchorPoint, EqualityWithinATenThousandth)
{
    EXPECT_EQ(at(4, 1, 1), at(4, 1.00005, 0.99995));
    EXPECT_NE(at(4, 1, 1), at(4, 1.0002, 1));
    EXPECT_NE(at(4, 1, 1), at(3, 1, 1));
}

TEST_F(AnchorDefaults, BuiltInThenFromTheDocument)
{
    // Must be built ahead of param::load: the same default construction gives type 2 at (1.5, -2)
    // afterwards.
    const AnchorPoint before;
    EXPECT_EQ(before.type, 4);
    EXPECT_EQ(before.point, (Point2d{0, 0}));

    TempDir dir;
    SeriDocument file(utils::JsonSave::instance, "");
    ASSERT_EQ(file.parser(R"({"struct AnchorPoint":{"type":2,"point":{"x":1.5,"y":-2}}})"),
              SdkError::Success);
    ASSERT_EQ(file.writeToFile(dir.file("d.prm"), SeriOption()), SdkError::Success);
    param::InitParam init;
    init.defaultParamPath = dir.file("d.prm");
    ASSERT_EQ(param::load(init), SdkError::Success);
    const AnchorPoint after;
    EXPECT_EQ(after, at(2, 1.5, -2));

    SeriObject o(utils::JsonSave::instance);
    ASSERT_EQ(after.save(o), SdkError::Success);
    EXPECT_EQ(o.stringfy(), R"({"type":2,"point":{"x":1.5E0,"y":-2E0}})");
    AnchorPoint back = at(0, 0, 0);
    ASSERT_EQ(back.load(o), SdkError::Success);
    EXPECT_EQ(back, after);
}
