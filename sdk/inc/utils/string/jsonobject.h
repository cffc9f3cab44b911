#pragma once

// JSON objects on Boost.JSON. A wrapper owns its object, is a view into
// another wrapper's document, or is empty; see the class comment.
#include "utils/error/sdkerror.h"
#include "utils/utils_global.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace boost::json {
class object;
class array;
} // namespace boost::json

namespace utils {

class path;
class JsonArray;

// Tags that pick a constructor: JsonSave makes an owning wrapper around a
// new empty container, JsonLoad an empty wrapper to be filled later.
struct UTILS_API JsonSave {
    static const JsonSave instance;
    JsonSave() = default;
    JsonSave(const JsonSave &) = default;
    JsonSave &operator=(const JsonSave &) { return *this; }
};
struct UTILS_API JsonLoad {
    static const JsonLoad instance;
    JsonLoad() = default;
    JsonLoad(const JsonLoad &) = default;
    JsonLoad &operator=(const JsonLoad &) { return *this; }
};

// Views (from getJsonObject / getJsonArray) point into the container that
// holds their target and dangle once that container changes its structure
// or the owning wrapper at the top goes away.
class UTILS_API JsonObject {
public:
    explicit JsonObject(JsonSave);
    explicit JsonObject(JsonLoad);
    JsonObject(const JsonObject &) = delete;
    JsonObject &operator=(const JsonObject &) = delete;
    JsonObject(JsonObject &&other) noexcept;
    JsonObject &operator=(JsonObject &&other) noexcept;
    virtual ~JsonObject();

    void swap(JsonObject &other) noexcept;
    JsonObject clone() const;
    void clear();

    SdkError parser(const char *text, size_t length);
    SdkError parser(const std::string &text);
    std::string stringfy() const;
    SdkError readFromFile(const path &p);
    SdkError writeToFile(const path &p) const;

    std::vector<std::string> keys() const;
    bool exist(const char *key) const;
    void erase(const char *key);
    bool isNull() const; // no members
    bool isNull(const char *key) const;
    SdkError setNull(const char *key);

    SdkError setJsonObject(const char *key, JsonObject &&child);
    SdkError setJsonArray(const char *key, JsonArray &&child);
    SdkError getJsonObject(const char *key, JsonObject &out) const;
    SdkError getJsonArray(const char *key, JsonArray &out) const;

#define VT_JSON_OBJECT_TYPED(T)                                                                    \
    SdkError set(const char *key, T value);                                                        \
    SdkError get(const char *key, T &out) const;                                                   \
    SdkError get(const char *key, T &out, T defaultValue) const;                                   \
    T load(const char *key, T defaultValue) const;
    VT_JSON_OBJECT_TYPED(bool)
    VT_JSON_OBJECT_TYPED(char)
    VT_JSON_OBJECT_TYPED(signed char)
    VT_JSON_OBJECT_TYPED(unsigned char)
    VT_JSON_OBJECT_TYPED(short)
    VT_JSON_OBJECT_TYPED(unsigned short)
    VT_JSON_OBJECT_TYPED(int)
    VT_JSON_OBJECT_TYPED(unsigned int)
    VT_JSON_OBJECT_TYPED(long)
    VT_JSON_OBJECT_TYPED(unsigned long)
    VT_JSON_OBJECT_TYPED(long long)
    VT_JSON_OBJECT_TYPED(unsigned long long)
    VT_JSON_OBJECT_TYPED(float)
    VT_JSON_OBJECT_TYPED(double)
#undef VT_JSON_OBJECT_TYPED

    SdkError get(const char *key, wchar_t &out) const;
    SdkError get(const char *key, wchar_t &out, wchar_t defaultValue) const;

    SdkError set(const char *key, const char *data, size_t length);
    SdkError set(const char *key, const wchar_t *data, size_t length);
    SdkError set(const char *key, const std::string &value);
    SdkError set(const char *key, const std::wstring &value);
    // A bare text would otherwise turn into the boolean true.
    SdkError set(const char *key, const char *text);
    SdkError set(const char *key, const wchar_t *text);
    SdkError get(const char *key, std::string &out) const;
    SdkError get(const char *key, std::string &out, const std::string &defaultValue) const;
    SdkError get(const char *key, std::wstring &out) const;
    SdkError get(const char *key, std::wstring &out, const std::wstring &defaultValue) const;
    std::string load(const char *key, const std::string &defaultValue) const;
    std::string load(const char *key, const char *defaultValue) const;
    std::wstring load(const char *key, const std::wstring &defaultValue) const;
    std::wstring load(const char *key, const wchar_t *defaultValue) const;

    SdkError setRaw(const char *key, const void *data, size_t length);
    SdkError getRaw(const char *key, void *buffer, size_t &size) const;

private:
    friend class JsonArray;
    JsonObject(boost::json::object *value, bool owned) : m_value(value), m_owned(owned) {}
    void release();

    boost::json::object *m_value = nullptr;
    bool m_owned = false;
};

} // namespace utils
