// The error handler exists for the whole run, as utils::load would leave it.

#include "sdk/param/paramtest.h"

namespace {

struct ErrorHandleEnv : testing::Environment {
    void SetUp() override { UtilsTestAccess::loadErrorHandle(); }
    void TearDown() override { UtilsTestAccess::unloadErrorHandle(); }
};

const auto *const kEnv = testing::AddGlobalTestEnvironment(new ErrorHandleEnv);

} // namespace
