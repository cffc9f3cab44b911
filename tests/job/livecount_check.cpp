// A safety net over the whole job test program: no shape and no order-graph
// node may outlive the run's last test.

#include "geometry/order/cutordergraph.h"
#include "model/shapes/shape.h"

#include <gtest/gtest.h>

namespace {

class JobLiveCountCheck : public ::testing::Environment
{
public:
    void TearDown() override
    {
        EXPECT_EQ(Shape::liveShapeCount, 0) << "shapes left alive after the last test";
        EXPECT_EQ(Shape::derivedShapeCount, 0);
        EXPECT_EQ(CutOrderGraph::liveNodeCount, 0);
    }
};

const auto *const registered = ::testing::AddGlobalTestEnvironment(new JobLiveCountCheck);

} // namespace
