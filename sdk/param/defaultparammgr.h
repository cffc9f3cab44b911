#pragma once

// The default-parameter document: a parameter document read at start-up in
// which some records look up values that replace their built-in defaults
// when they are constructed.

#include "param/initparam.h"
#include "param/param_global.h"
#include "param/seridocument.h"

#include <memory>
#include <string>

class PARAM_API DefaultParamMgr : public SeriDocument {
public:
    ~DefaultParamMgr() override;

    // Empty, after logging the mistake, before param::load and after unload.
    static std::shared_ptr<DefaultParamMgr> instance();

    // A record's constructor, after setting its built-in defaults, runs
    // rec.load on the object stored under key ("struct " and the record's
    // type name). Without a document or such an object the built-in defaults
    // stay; the load's result is dropped, since a constructor reports nothing.
    template <class R>
    static void loadDefaults(const char *key, R &rec)
    {
        const auto mgr = instance();
        if (!mgr)
            return;
        SeriObject view(utils::JsonLoad::instance);
        if (mgr->getDefaultValue(key, view) == SdkError::Success)
            rec.load(view);
    }

    SdkError load(const utils::path &source);
    // Base64 body (option word 0).
    SdkError save(const utils::path &target) const;

protected:
    explicit DefaultParamMgr(const std::string &extension = std::string());

    // Stores value under key and writes the whole document to the
    // default-parameter path; the store's failure, else the write's.
    SdkError setDefaultValue(const char *key, SeriObject &&value);
    SdkError getDefaultValue(const char *key, SeriObject &out) const;

private:
    friend SdkError param::load(param::InitParam);
    friend void param::unload();
    friend struct ParamTestAccess;

    static SdkError load(param::InitParam param);
    static void unload();
};
