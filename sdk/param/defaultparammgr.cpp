// The default-parameter singleton and the path it was read from.

#include "param/defaultparammgr.h"

#include "param/paramlog.h"

#include <mutex>
#include <new>

namespace {

constexpr const char *kSource = "defaultparammgr";

struct Slot {
    std::mutex mutex;
    std::shared_ptr<DefaultParamMgr> mgr;
    // Kept after unload: the last path a first-time load set.
    utils::path path;
};

Slot &slot()
{
    static Slot *s = new Slot; // outlives every record built at exit
    return *s;
}

} // namespace

DefaultParamMgr::DefaultParamMgr(const std::string &extension)
    : SeriDocument(utils::JsonSave::instance, extension)
{
}

DefaultParamMgr::~DefaultParamMgr() = default;

std::shared_ptr<DefaultParamMgr> DefaultParamMgr::instance()
{
    std::shared_ptr<DefaultParamMgr> mgr;
    {
        std::lock_guard<std::mutex> lock(slot().mutex);
        mgr = slot().mgr;
    }
    if (!mgr)
        PARAM_LOG(LogLevel::Error, kSource).write("please call DefaultParamMgr::load() first");
    return mgr;
}

SdkError DefaultParamMgr::load(param::InitParam param)
{
    std::unique_lock<std::mutex> lock(slot().mutex);
    if (!slot().mgr) {
        std::shared_ptr<DefaultParamMgr> mgr;
        try {
            mgr.reset(new DefaultParamMgr());
        } catch (const std::bad_alloc &) {
            lock.unlock();
            PARAM_LOG(LogLevel::Error, kSource).write("not enough memory to initialize defaultParamMgr");
            return SdkError::NoSpace;
        }
        slot().mgr = mgr;
        slot().path = param.defaultParamPath;
        lock.unlock();
        const SdkError rc = mgr->readFromFile(param.defaultParamPath);
        if (rc != SdkError::Success)
            PARAM_LOG(LogLevel::Error, kSource)
                .write("load default param from ")
                .write(param.defaultParamPath)
                .write(" failed, ")
                .write(rc);
    } else {
        lock.unlock();
    }
    PARAM_LOG(LogLevel::Debug, kSource).write("defaultParamMgr loaded.");
    return SdkError::Success;
}

void DefaultParamMgr::unload()
{
    {
        std::lock_guard<std::mutex> lock(slot().mutex);
        slot().mgr.reset();
    }
    PARAM_LOG(LogLevel::Debug, kSource).write("defaultParamMgr unloaded.");
}

SdkError DefaultParamMgr::load(const utils::path &source)
{
    return readFromFile(source);
}

SdkError DefaultParamMgr::save(const utils::path &target) const
{
    return writeToFile(target, SeriOption());
}

SdkError DefaultParamMgr::setDefaultValue(const char *key, SeriObject &&value)
{
    const SdkError rc = setSeriObject(key, std::move(value));
    if (rc != SdkError::Success)
        return rc;
    utils::path target;
    {
        std::lock_guard<std::mutex> lock(slot().mutex);
        target = slot().path;
    }
    // A default that is not on disk would be lost at the next start.
    return save(target);
}

SdkError DefaultParamMgr::getDefaultValue(const char *key, SeriObject &out) const
{
    return getSeriObject(key, out);
}
