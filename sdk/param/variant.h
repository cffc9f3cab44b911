#pragma once

// A free-form JSON object that a record carries under the key "variant" of
// its parent.

#include "param/param_global.h"
#include "param/seriobject.h"

class PARAM_API Variant : public SeriObject {
public:
    Variant();
    Variant(const Variant &other);
    Variant &operator=(const Variant &other);
    Variant(Variant &&other) noexcept;
    Variant &operator=(Variant &&other) noexcept;
    ~Variant() override;

    // Takes a deep copy of the parent's "variant" object; on a failure the
    // variant keeps its value.
    SdkError load(const SeriObject &parent);
    // Stores a deep copy under "variant".
    SdkError save(SeriObject &parent) const;
};
