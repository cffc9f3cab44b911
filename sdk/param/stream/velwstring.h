#pragma once

// A wide text of 16-bit code units that reads itself from a property stream
// as a length-prefixed value.

#include "param/param_global.h"
#include "param/stream/sribase.h"

#include <cstddef>
#include <string>

class PARAM_API VelWString : public SriBase
{
public:
    VelWString();
    VelWString(const char16_t* text);
    VelWString(char16_t c);
    // Copies the text; the registrations start empty.
    VelWString(const VelWString& other);
    VelWString& operator=(const VelWString& other);
    ~VelWString() override;

    VelWString& operator+=(const VelWString& other);
    bool operator==(const VelWString& other) const;
    bool operator!=(const VelWString& other) const;
    // By code-unit value; a proper prefix is smaller.
    bool operator<(const VelWString& other) const;
    bool operator>(const VelWString& other) const;

    const char16_t* c_str() const;
    size_t size() const;
    void clear();
    bool empty() const;

    // The next length-prefixed value, up to its first zero unit.
    void Read(SriFile& file) override;

private:
    std::u16string m_text;
};
