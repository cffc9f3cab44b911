/*
 * Checks how LogMgr makes services by type, falls back when a type or config is unusable, and
 * manages plug-ins that add types. The test plug-in counts creations and deletions in globals,
 * which shows when a service is really destroyed. LogCapture collects the manager's own messages
 * for the text checks.
 */
#include <gtest/gtest.h>

#include "sdk/utils/utils_test_access.h"
#include "utils/log/logger.h"
#include "utils/log/logtxtfile.h"

namespace {

// Neither counter is ever reset, and the checks expect exact values, so another test that creates
// a plug-in service would shift them.
int g_created = 0;
int g_destroyed = 0;

struct PluginSvc : LogConsole {};
LogSvc *createPlugin()
{
    ++g_created;
    return new PluginSvc;
}
void destroyPlugin(LogSvc *svc)
{
    // The counterpart of createPlugin, which used new; the manager hands the service back here
    // instead of deleting it itself.
    ++g_destroyed;
    delete svc;
}

std::shared_ptr<PluginInterface> plugin(uint32_t kind, uint8_t type)
{
    // Each call builds a new object, so the registry has to match plug-ins by their contents, not
    // by address.
    auto p = std::make_shared<PluginInterface>();
    p->kind = kind;
    p->type = static_cast<LogType>(type);
    p->name = "demo";
    p->create = &createPlugin;
    p->destroy = &destroyPlugin;
    return p;
}

TEST(LogMgrService, CreateServiceTexts)
{
    LogCapture capture;
    EXPECT_FALSE(UtilsTestAccess::createService(static_cast<LogType>(7), "{}"));
    EXPECT_NE(capture.text().find(
                  "create log service failed, type = 7, not supported or memory not enough"),
              std::string::npos)
        << capture.text();

    // An empty config still yields a service, with defaults and a message saying so.
    auto txt = UtilsTestAccess::createService(LogType::TextFile, "");
    ASSERT_TRUE(txt);
    EXPECT_EQ(txt->type(), LogType::TextFile);
    EXPECT_NE(capture.text().find("create log service success, type = 2, but config is empty, "
                                  "failover to default config"),
              std::string::npos);

    auto console = UtilsTestAccess::createService(LogType::Console, R"({"level":3})");
    ASSERT_TRUE(console); // returned although the console refuses the config
    EXPECT_NE(capture.text().find("create log service success, type = 1, but config failed with "
                                  "config: {\"level\":3}, failover to default config"),
              std::string::npos)
        << capture.text();
    // The refused config has no effect: its level 3 was not applied.
    EXPECT_EQ(LogMgr::instance()->getLogLevel(), LogLevel::Debug);
    EXPECT_EQ(capture.levels().back(), static_cast<int>(LogLevel::Warning));
}

TEST(LogMgrService, LoadFallsBackToTheConsole)
{
    LogCapture capture;
    utils::InitParam param;
    // No service has this type, yet loading succeeds because the console takes its place.
    param.logType = static_cast<LogType>(9);
    EXPECT_EQ(UtilsTestAccess::loadLogMgr(param), SdkError::Success);
    EXPECT_NE(capture.text().find("using default console logger instead."), std::string::npos);
}

TEST(LogMgrPlugin, RegistryCodesAndLifecycle)
{
    LogCapture capture;
    // Kind 0 is refused by both calls; the remaining steps use kind 1.
    EXPECT_EQ(LogMgr::enablePlugin(plugin(0, 5)), SdkError::WrongType);
    EXPECT_EQ(LogMgr::disablePlugin(plugin(0, 5)), SdkError::WrongType);
    EXPECT_EQ(LogMgr::disablePlugin(plugin(1, 5)), SdkError::NotRegistered);
    EXPECT_EQ(LogMgr::enablePlugin(plugin(1, 5)), SdkError::Success);
    EXPECT_NE(capture.text().find("logger plugin: demo enabled"), std::string::npos);
    // Another object with the same kind and type counts as already enabled.
    EXPECT_EQ(LogMgr::enablePlugin(plugin(1, 5)), SdkError::AlreadyEnabled);

    {
        auto svc = UtilsTestAccess::createService(static_cast<LogType>(5), "");
        ASSERT_TRUE(svc);
        EXPECT_NE(dynamic_cast<PluginSvc *>(svc.get()), nullptr);
        EXPECT_EQ(g_created, 1);
        EXPECT_EQ(LogMgr::disablePlugin(plugin(1, 5)), SdkError::Success);
        EXPECT_NE(capture.text().find("logger plugin: demo disabled"), std::string::npos);
        // svc still holds the service, so the plug-in's destroy function has to stay callable
        // after disabling. It runs when svc goes out of scope at the end of this block.
        EXPECT_EQ(g_destroyed, 0); // a made service outlives its plug-in
    }
    EXPECT_EQ(g_destroyed, 1);
    // With the plug-in gone, its type is unknown again.
    EXPECT_FALSE(UtilsTestAccess::createService(static_cast<LogType>(5), ""));

    LogMgr::enablePlugin(plugin(1, 6));
    LogMgr::enablePlugin(plugin(1, 8));
    LogMgr::disableAllPlugin();
    EXPECT_NE(capture.text().find("all logger plugin are disabled"), std::string::npos);
    EXPECT_EQ(LogMgr::disablePlugin(plugin(1, 6)), SdkError::NotRegistered);
}

} // namespace
