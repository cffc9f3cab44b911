#pragma once

// The JSON object and array handles every record loads from and saves to. A
// handle owns its value or is a view into a parent's storage, and carries a
// pointer to the information header of the document it came from.

#include "param/param_global.h"
#include "utils/string/jsonarray.h"
#include "utils/string/jsonobject.h"

#include <cstddef>

class SeriInfo;
class SeriArray;

// Made with JsonLoad the handle is empty until a get makes it a view; made
// with JsonSave it owns a new empty object. A view lives only as long as the
// parent keeps that member.
class PARAM_API SeriObject : public utils::JsonObject {
public:
    explicit SeriObject(utils::JsonLoad tag);
    explicit SeriObject(utils::JsonSave tag);
    SeriObject(const SeriObject &) = delete;
    SeriObject &operator=(const SeriObject &) = delete;
    SeriObject(SeriObject &&other) noexcept;
    SeriObject &operator=(SeriObject &&other) noexcept;
    ~SeriObject() override;

    // An owning deep copy with the same information pointer.
    SeriObject clone() const;
    void swap(SeriObject &other) noexcept;
    const SeriInfo *info() const { return m_info; }

    // The stored handle takes this one's information pointer and hands its
    // value over; it is left without content.
    SdkError setSeriObject(const char *key, SeriObject &&child);
    SdkError setSeriArray(const char *key, SeriArray &&child);
    // NotFound when the key is missing, WrongType when it holds another kind.
    SdkError getSeriObject(const char *key, SeriObject &out) const;
    SdkError getSeriArray(const char *key, SeriArray &out) const;

protected:
    SeriObject(utils::JsonObject &&value, const SeriInfo *info);

    const SeriInfo *m_info = nullptr;

    friend class SeriArray;
};

class PARAM_API SeriArray : public utils::JsonArray {
public:
    explicit SeriArray(utils::JsonLoad tag);
    explicit SeriArray(utils::JsonSave tag);
    SeriArray(const SeriArray &) = delete;
    SeriArray &operator=(const SeriArray &) = delete;
    SeriArray(SeriArray &&other) noexcept;
    SeriArray &operator=(SeriArray &&other) noexcept;
    ~SeriArray() override;

    SeriArray clone() const;
    void swap(SeriArray &other) noexcept;
    const SeriInfo *info() const { return m_info; }

    SdkError addSeriObject(SeriObject &&element);
    SdkError addSeriArray(SeriArray &&element);
    // OutOfRange past the end, WrongType for an element of another kind.
    SdkError getSeriObject(size_t index, SeriObject &out) const;
    SdkError getSeriArray(size_t index, SeriArray &out) const;

private:
    SeriArray(utils::JsonArray &&value, const SeriInfo *info);

    const SeriInfo *m_info = nullptr;

    friend class SeriObject;
};
