#pragma once

// The numbered record list: a growable array of T stored as the JSON array
// "params", element i being the object that element i saves. Loading never
// shortens the list: elements past the JSON array stay, JSON elements past
// the list are appended as records that start from their defaults.
//
// T needs its defaults from the default constructor, copy and move, load,
// save, and a const id() giving a 32-bit signed number.

#include "param/seriobject.h"
#include "param/serirule.h"

#include <cstdint>
#include <vector>

template <class T>
class ParamArray : public std::vector<T> {
public:
    ParamArray() = default;
    ParamArray(const ParamArray &) = default;
    ParamArray(ParamArray &&) noexcept = default;
    ParamArray &operator=(const ParamArray &) = default;
    ParamArray &operator=(ParamArray &&) noexcept = default;

    virtual SdkError load(const SeriObject &from)
    {
        return seri::Reader(from).step([&] { return loadElements(from); });
    }

    virtual SdkError save(SeriObject &to) const { return seri::Writer(to).records("params", *this); }

    // The first element whose id equals id (compared as 32-bit values), or -1.
    int32_t indexOf(uint32_t id) const
    {
        for (size_t i = 0; i < this->size(); ++i) {
            if (static_cast<uint32_t>((*this)[i].id()) == id)
                return static_cast<int32_t>(i);
        }
        return -1;
    }

private:
    // Ends at the first element that fails: those before it keep what they
    // read, one loaded in place keeps what it read before failing, and a
    // failed new element is not appended.
    SdkError loadElements(const SeriObject &from)
    {
        SeriArray arr(utils::JsonLoad::instance);
        SdkError rc = from.getSeriArray("params", arr);
        if (rc != SdkError::Success)
            return rc;
        const size_t n = arr.size();
        const size_t held = this->size();
        if (n > held)
            this->reserve(n); // elements that exist in the data, not a count it claims
        for (size_t i = 0; i < n; ++i) {
            SeriObject view(utils::JsonLoad::instance);
            if ((rc = arr.getSeriObject(i, view)) != SdkError::Success)
                return rc;
            if (i < held) {
                rc = (*this)[i].load(view);
            } else {
                T fresh;
                if ((rc = fresh.load(view)) == SdkError::Success)
                    this->push_back(std::move(fresh));
            }
            if (rc != SdkError::Success)
                return rc;
        }
        return SdkError::Success;
    }
};
