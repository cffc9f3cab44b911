#pragma once

// A per-object identity for SDK classes to derive from (hence the virtual
// destructor), as text in the usual 8-4-4-4-12 form.

#include "utils/utils_global.h"

#include <array>
#include <memory>
#include <string>

namespace utils {

// A random (version 4) UUID, drawn from the system's cryptographic source on
// first use. Copies do not share the value: a copy draws its own.
class UTILS_API Uuid
{
public:
    Uuid();
    Uuid(const Uuid& other);
    Uuid(Uuid&& other) noexcept;
    virtual ~Uuid();

    // Keeps this object's own value.
    Uuid& operator=(const Uuid& other);
    Uuid& operator=(Uuid&& other) noexcept;

    void swap(Uuid& other) noexcept;

    // 8-4-4-4-12 lower-case hexadecimal text; the same for the object's life.
    std::string uuid() const;

protected:
    // Exactly the 36-character form (either case); anything else throws
    // boost::bad_lexical_cast and leaves the value as it was.
    void assignUUID(const std::string& text);

private:
    using Value = std::array<unsigned char, 16>;
    void ensureValue() const;

    mutable std::unique_ptr<Value> m_value;
};

} // namespace utils
