// Configuration of log services from JSON, and LogMgr's start-up and
// plug-in registry.
#include <map>

#include "utils/log/utilslog.h"
#include "utils/initparam.h"
#include "utils/log/logger.h"
#include "utils/log/logtxtfile.h"
#include "utils/string/jsonarray.h"
#include "utils/string/jsonobject.h"
#include "utils/thread/shared_mutex.h"

namespace {

constexpr const char *kSource = "log/logmgr";

struct PluginRegistry {
    utils::SharedMutex mutex;
    std::map<uint8_t, std::shared_ptr<PluginInterface>> plugins;
};

// Never destroyed: services made by plug-ins may outlive static destruction.
PluginRegistry &registry()
{
    static auto *r = new PluginRegistry;
    return *r;
}

[[maybe_unused]] const bool g_registryReady = (registry(), true);

} // namespace

// ---- LogSvc configuration ----

SdkError LogSvc::loadFromJson(const std::string &json)
{
    if (isStart())
        return SdkError::Running;
    utils::JsonObject object(utils::JsonSave::instance);
    const SdkError err = object.parser(json);
    if (err != SdkError::Success)
        return err;

    unsigned char level = 0;
    if (object.get("level", level) == SdkError::Success)
        LogMgr::instance()->setLogLevel(static_cast<LogLevel>(level));
    m_monotonic = object.load("monotonic", true);
    m_timeFormat = object.load("timeFormat", utils::detail::kDefaultTimeFormat);

    std::string signs[4];
    for (int i = 0; i < 4; ++i)
        signs[i] = utils::detail::defaultLevelSigns()[i];
    utils::JsonArray array(utils::JsonLoad::instance);
    bool signsRead = object.getJsonArray("levelSign", array) == SdkError::Success;
    for (size_t i = 0; signsRead && i < array.size() && i < 4; ++i)
        signsRead = array.get(i, signs[i]) == SdkError::Success;
    setLevelSign(signsRead ? signs : utils::detail::defaultLevelSigns());

    loadFromJson(object);
    return SdkError::Success;
}

std::string LogSvc::saveToJson()
{
    utils::JsonObject object(utils::JsonSave::instance);
    object.set("level", static_cast<unsigned char>(LogMgr::instance()->getLogLevel()));
    object.set("monotonic", m_monotonic);
    if (object.set("timeFormat", m_timeFormat) != SdkError::Success)
        return {};
    utils::JsonArray signs(utils::JsonSave::instance);
    for (const std::string &sign : m_levelSign)
        if (signs.add(sign) != SdkError::Success)
            return {};
    if (object.setJsonArray("levelSign", std::move(signs)) != SdkError::Success)
        return {};
    if (saveToJson(object) != SdkError::Success)
        return {};
    return object.stringfy();
}

// ---- LogMgr start-up ----

SdkError LogMgr::load(utils::InitParam param)
{
    std::shared_ptr<LogSvc> service = createService(param.logType, param.logConfig);
    if (!service) {
        UTILS_LOG(LogLevel::Info, kSource).write("using default console logger instead.");
        service = createService(LogType::Console, param.logConfig);
    }
    return Logger::setLogSerivce(std::move(service));
}

std::shared_ptr<LogSvc> LogMgr::createService(LogType type, const std::string &config)
{
    std::shared_ptr<LogSvc> service;
    if (type == LogType::Console) {
        service.reset(new (std::nothrow) LogConsole);
    } else if (type == LogType::TextFile) {
        service.reset(new (std::nothrow) LogTxtFile);
    } else {
        PluginRegistry &r = registry();
        r.mutex.lockShared();
        const auto found = r.plugins.find(static_cast<uint8_t>(type));
        std::shared_ptr<PluginInterface> plugin =
            found != r.plugins.end() ? found->second : nullptr;
        r.mutex.unlockShared();
        if (plugin && plugin->create) {
            LogSvc *made = plugin->create();
            if (made) {
                void (*destroy)(LogSvc *) = plugin->destroy;
                service = std::shared_ptr<LogSvc>(made, [destroy](LogSvc *s) {
                    if (destroy)
                        destroy(s);
                });
            }
        }
    }
    const auto typeNumber = static_cast<unsigned char>(type);
    if (!service) {
        UTILS_LOG(LogLevel::Error, kSource)
            .printf("create log service failed, type = %hhu, not supported or memory not enough",
                    typeNumber);
        return nullptr;
    }
    if (!config.empty()) {
        if (service->loadFromJson(config) != SdkError::Success)
            UTILS_LOG(LogLevel::Warning, kSource)
                .printf("create log service success, type = %hhu, but config failed with config: "
                        "%s, failover to default config",
                        typeNumber, config.c_str());
    } else {
        UTILS_LOG(LogLevel::Warning, kSource)
            .printf("create log service success, type = %hhu, but config is empty, failover to "
                    "default config",
                    typeNumber);
    }
    return service;
}

// ---- LogMgr plug-ins ----

SdkError LogMgr::enablePlugin(std::shared_ptr<PluginInterface> plugin)
{
    if (!plugin || plugin->kind != 1)
        return SdkError::WrongType;
    PluginRegistry &r = registry();
    const auto key = static_cast<uint8_t>(plugin->type);
    r.mutex.lockShared();
    const bool known = r.plugins.count(key) != 0;
    r.mutex.unlockShared();
    if (known)
        return SdkError::AlreadyEnabled;
    UTILS_LOG(LogLevel::Info, kSource)
        .printf("logger plugin: %s enabled", plugin->name ? plugin->name : "");
    r.mutex.lockUpgrade();
    r.mutex.unlockUpgradeAndLock();
    r.plugins[key] = std::move(plugin);
    r.mutex.unlock();
    return SdkError::Success;
}

SdkError LogMgr::disablePlugin(std::shared_ptr<PluginInterface> plugin)
{
    if (!plugin || plugin->kind != 1)
        return SdkError::WrongType;
    PluginRegistry &r = registry();
    const auto key = static_cast<uint8_t>(plugin->type);
    r.mutex.lockShared();
    const bool known = r.plugins.count(key) != 0;
    r.mutex.unlockShared();
    if (!known)
        return SdkError::NotRegistered;
    UTILS_LOG(LogLevel::Debug, kSource)
        .printf("logger plugin: %s disabled", plugin->name ? plugin->name : "");
    r.mutex.lockUpgrade();
    r.mutex.unlockUpgradeAndLock();
    r.plugins.erase(key);
    r.mutex.unlock();
    return SdkError::Success;
}

void LogMgr::disableAllPlugin()
{
    UTILS_LOG(LogLevel::Debug, kSource).write("all logger plugin are disabled");
    PluginRegistry &r = registry();
    r.mutex.lock();
    r.plugins.clear();
    r.mutex.unlock();
}
