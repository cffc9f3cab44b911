#pragma once

// JSON arrays on Boost.JSON, the sibling of JsonObject (same wrapper states).
#include "utils/string/jsonobject.h"

namespace utils {

class UTILS_API JsonArray {
public:
    explicit JsonArray(JsonSave);
    explicit JsonArray(JsonLoad);
    JsonArray(const JsonArray &) = delete;
    JsonArray &operator=(const JsonArray &) = delete;
    JsonArray(JsonArray &&other) noexcept;
    JsonArray &operator=(JsonArray &&other) noexcept;
    virtual ~JsonArray();

    void swap(JsonArray &other) noexcept;
    JsonArray clone() const;
    size_t size() const;
    void reserve(size_t n);
    void clear();

    SdkError addJsonObject(JsonObject &&child);
    SdkError addJsonArray(JsonArray &&child);
    SdkError getJsonObject(size_t index, JsonObject &out) const;
    SdkError getJsonArray(size_t index, JsonArray &out) const;

#define VT_JSON_ARRAY_TYPED(T)                                                                     \
    SdkError add(T value);                                                                         \
    SdkError get(size_t index, T &out) const;
    VT_JSON_ARRAY_TYPED(signed char)
    VT_JSON_ARRAY_TYPED(unsigned char)
    VT_JSON_ARRAY_TYPED(short)
    VT_JSON_ARRAY_TYPED(unsigned short)
    VT_JSON_ARRAY_TYPED(int)
    VT_JSON_ARRAY_TYPED(unsigned int)
    VT_JSON_ARRAY_TYPED(long)
    VT_JSON_ARRAY_TYPED(unsigned long)
    VT_JSON_ARRAY_TYPED(long long)
    VT_JSON_ARRAY_TYPED(unsigned long long)
    VT_JSON_ARRAY_TYPED(float)
    VT_JSON_ARRAY_TYPED(double)
    VT_JSON_ARRAY_TYPED(char)
    VT_JSON_ARRAY_TYPED(wchar_t)
#undef VT_JSON_ARRAY_TYPED

    // A JSON boolean; without it a bool would promote to add(int).
    SdkError add(bool value);
    SdkError get(size_t index, bool &out) const;
    SdkError add(const char *data, size_t length);
    SdkError add(const wchar_t *data, size_t length);
    SdkError add(const std::string &value);
    SdkError add(const std::wstring &value);
    SdkError get(size_t index, std::string &out) const;
    SdkError get(size_t index, std::wstring &out) const;

    SdkError addRaw(const void *data, size_t length);
    SdkError getRaw(size_t index, void *buffer, size_t &size) const;

private:
    friend class JsonObject;
    JsonArray(boost::json::array *value, bool owned) : m_value(value), m_owned(owned) {}
    void release();

    boost::json::array *m_value = nullptr;
    bool m_owned = false;
};

} // namespace utils
