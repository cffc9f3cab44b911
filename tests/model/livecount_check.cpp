// A safety net over the whole model test program: whatever a test forgot to
// check, no shape may outlive the run's last test.
#include "model/shapes/shape.h"

#include <gtest/gtest.h>

namespace {

class LiveShapeCountCheck : public ::testing::Environment
{
public:
    void TearDown() override
    {
        EXPECT_EQ(Shape::liveShapeCount, 0) << "shapes left alive after the last test";
        EXPECT_EQ(Shape::derivedShapeCount, 0);
    }
};

const auto *const registered = ::testing::AddGlobalTestEnvironment(new LiveShapeCountCheck);

} // namespace
