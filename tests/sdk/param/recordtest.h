#pragma once

// Shared by the record tests: JSON text in and out of records, and the
// member names of a saved object in their stored order.

#include "param/seriobject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline SeriObject parsed(const std::string &json)
{
    SeriObject o(utils::JsonSave::instance);
    EXPECT_EQ(o.parser(json), SdkError::Success) << json;
    return o;
}

// The compact form the JSON layer writes: numbers written with a fraction
// stay doubles ("5.0" -> 5E0), whole ones integers.
inline std::string canonical(const std::string &json) { return parsed(json).stringfy(); }

template <class R>
std::string savedJson(const R &record)
{
    SeriObject o(utils::JsonSave::instance);
    EXPECT_EQ(record.save(o), SdkError::Success);
    return o.stringfy();
}

template <class R>
SdkError loadJson(R &record, const std::string &json)
{
    return record.load(parsed(json));
}

// json with its first `from` replaced by `to`.
inline std::string replaced(std::string json, const std::string &from, const std::string &to)
{
    const size_t at = json.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        json.replace(at, from.size(), to);
    return json;
}

// The keys of the object under key (the top level when key is empty).
inline std::vector<std::string> keysOf(const std::string &json, const char *key = "")
{
    const SeriObject top = parsed(json);
    if (!*key)
        return top.keys();
    SeriObject view(utils::JsonLoad::instance);
    EXPECT_EQ(top.getSeriObject(key, view), SdkError::Success) << key;
    return view.keys();
}

#include "param/defaultparammgr.h"
#include "param/initparam.h"
#include "param/seridocument.h"
#include "sdk/utils/tempdir.h"

// While it lives, param is loaded with a default-parameter document holding
// the given members.
class DefaultDocumentScope {
public:
    explicit DefaultDocumentScope(const std::string &members)
    {
        SeriDocument doc(utils::JsonSave::instance, "");
        EXPECT_EQ(doc.parser(members), SdkError::Success) << members;
        param::InitParam init;
        init.defaultParamPath = m_dir.file("defaults.prm");
        EXPECT_EQ(doc.writeToFile(init.defaultParamPath, SeriOption()), SdkError::Success);
        EXPECT_EQ(param::load(init), SdkError::Success);
    }
    ~DefaultDocumentScope() { param::unload(); }

private:
    TempDir m_dir;
};
