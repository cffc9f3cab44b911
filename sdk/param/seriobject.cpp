// The handles pass their document's information pointer on to every value
// stored into them or fetched from them.

#include "param/seriobject.h"

#include <utility>

SeriObject::SeriObject(utils::JsonLoad tag) : utils::JsonObject(tag) {}
SeriObject::SeriObject(utils::JsonSave tag) : utils::JsonObject(tag) {}
SeriObject::SeriObject(utils::JsonObject &&value, const SeriInfo *info)
    : utils::JsonObject(std::move(value)), m_info(info)
{
}

SeriObject::SeriObject(SeriObject &&other) noexcept
    : utils::JsonObject(std::move(other)), m_info(other.m_info)
{
}

SeriObject &SeriObject::operator=(SeriObject &&other) noexcept
{
    if (this != &other) {
        utils::JsonObject::operator=(std::move(other));
        m_info = other.m_info;
    }
    return *this;
}

SeriObject::~SeriObject() = default;

SeriObject SeriObject::clone() const
{
    return SeriObject(utils::JsonObject::clone(), m_info);
}

void SeriObject::swap(SeriObject &other) noexcept
{
    utils::JsonObject::swap(other);
    std::swap(m_info, other.m_info);
}

SdkError SeriObject::setSeriObject(const char *key, SeriObject &&child)
{
    child.m_info = m_info;
    return setJsonObject(key, std::move(child));
}

SdkError SeriObject::setSeriArray(const char *key, SeriArray &&child)
{
    child.m_info = m_info;
    return setJsonArray(key, std::move(child));
}

SdkError SeriObject::getSeriObject(const char *key, SeriObject &out) const
{
    out.m_info = m_info;
    return getJsonObject(key, out);
}

SdkError SeriObject::getSeriArray(const char *key, SeriArray &out) const
{
    out.m_info = m_info;
    return getJsonArray(key, out);
}

SeriArray::SeriArray(utils::JsonLoad tag) : utils::JsonArray(tag) {}
SeriArray::SeriArray(utils::JsonSave tag) : utils::JsonArray(tag) {}
SeriArray::SeriArray(utils::JsonArray &&value, const SeriInfo *info)
    : utils::JsonArray(std::move(value)), m_info(info)
{
}

SeriArray::SeriArray(SeriArray &&other) noexcept
    : utils::JsonArray(std::move(other)), m_info(other.m_info)
{
}

SeriArray &SeriArray::operator=(SeriArray &&other) noexcept
{
    if (this != &other) {
        utils::JsonArray::operator=(std::move(other));
        m_info = other.m_info;
    }
    return *this;
}

SeriArray::~SeriArray() = default;

SeriArray SeriArray::clone() const
{
    return SeriArray(utils::JsonArray::clone(), m_info);
}

void SeriArray::swap(SeriArray &other) noexcept
{
    utils::JsonArray::swap(other);
    std::swap(m_info, other.m_info);
}

SdkError SeriArray::addSeriObject(SeriObject &&element)
{
    element.m_info = m_info;
    return addJsonObject(std::move(element));
}

SdkError SeriArray::addSeriArray(SeriArray &&element)
{
    element.m_info = m_info;
    return addJsonArray(std::move(element));
}

SdkError SeriArray::getSeriObject(size_t index, SeriObject &out) const
{
    out.m_info = m_info;
    return getJsonObject(index, out);
}

SdkError SeriArray::getSeriArray(size_t index, SeriArray &out) const
{
    out.m_info = m_info;
    return getJsonArray(index, out);
}
