// Wide text values of property streams.

#include "param/stream/velwstring.h"

#include "param/stream/srifile.h"

VelWString::VelWString() = default;

VelWString::VelWString(const char16_t* text) : m_text(text ? text : u"") {}

VelWString::VelWString(char16_t c) : m_text(1, c) {}

VelWString::VelWString(const VelWString& other) : SriBase(), m_text(other.m_text) {}

VelWString& VelWString::operator=(const VelWString& other)
{
    m_text = other.m_text;
    return *this;
}

VelWString::~VelWString() = default;

VelWString& VelWString::operator+=(const VelWString& other)
{
    m_text += other.m_text;
    return *this;
}

bool VelWString::operator==(const VelWString& other) const { return m_text == other.m_text; }
bool VelWString::operator!=(const VelWString& other) const { return m_text != other.m_text; }
bool VelWString::operator<(const VelWString& other) const { return m_text < other.m_text; }
bool VelWString::operator>(const VelWString& other) const { return m_text > other.m_text; }

const char16_t* VelWString::c_str() const { return m_text.c_str(); }
size_t VelWString::size() const { return m_text.size(); }
void VelWString::clear() { m_text.clear(); }
bool VelWString::empty() const { return m_text.empty(); }

void VelWString::Read(SriFile& file)
{
    if (!file.IsOk())
        return;
    const char16_t* text = file.ReadWString();
    if (file.IsOk())
        m_text = text;
}
