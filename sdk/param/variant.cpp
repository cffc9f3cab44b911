// Variant copies its object in and out whole; the parent never shares it.

#include "param/variant.h"

#include "param/serirule.h"

#include <utility>

Variant::Variant() : SeriObject(utils::JsonSave::instance) {}

Variant::Variant(const Variant &other) : SeriObject(other.clone()) {}

Variant &Variant::operator=(const Variant &other)
{
    if (this != &other) {
        SeriObject copy = other.clone();
        swap(copy);
    }
    return *this;
}

Variant::Variant(Variant &&other) noexcept : SeriObject(std::move(other)) {}

Variant &Variant::operator=(Variant &&other) noexcept
{
    SeriObject::operator=(std::move(other));
    return *this;
}

Variant::~Variant() = default;

SdkError Variant::load(const SeriObject &parent)
{
    SeriObject view(utils::JsonLoad::instance);
    const SdkError rc = parent.getSeriObject("variant", view);
    if (rc != SdkError::Success)
        return seri::stops(rc) ? rc : SdkError::Success;
    SeriObject copy = view.clone();
    swap(copy);
    return SdkError::Success;
}

SdkError Variant::save(SeriObject &parent) const
{
    return seri::Writer(parent).step([&] { return parent.setSeriObject("variant", clone()); });
}
