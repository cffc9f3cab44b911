// JsonArray over a Boost.JSON array: indexed typed reads and appends, nested
// objects and arrays, and raw bytes stored as base64 text.

#include "utils/string/jsonarray.h"

#include "utils/algorithm/base64.h"
#include "utils/string/jsonvalue.h"

#include <cstring>
#include <cwchar>

namespace utils {

namespace json = boost::json;
using namespace jsonvalue;

namespace {

// An index past the end is OutOfRange; anything thrown while the element is
// read is WrongType.
template <class F>
SdkError withElement(const json::array *arr, size_t index, F &&read)
{
    // Tested outside the try block, so a bad index keeps its own result code. Valid indexes run
    // from 0 to size - 1; an empty array has none.
    if (index >= arr->size())
        return SdkError::OutOfRange;
    try {
        return read((*arr)[index]);
    } catch (...) {
        return SdkError::WrongType;
    }
}

} // namespace

JsonArray::JsonArray(JsonSave) : m_value(new json::array), m_owned(true) {}
// Allocates nothing. getJsonArray can point such a wrapper at an array; size(), add() and the
// other accessors dereference m_value, so they have to wait for that.
JsonArray::JsonArray(JsonLoad) {}

JsonArray::JsonArray(JsonArray &&other) noexcept
{
    takeValue(m_value, m_owned, other.m_value, other.m_owned);
}

JsonArray &JsonArray::operator=(JsonArray &&other) noexcept
{
    // Without this test a self-move would release the very array it is about to take.
    if (this != &other) {
        release();
        takeValue(m_value, m_owned, other.m_value, other.m_owned);
    }
    return *this;
}

JsonArray::~JsonArray()
{
    release();
}
void JsonArray::release()
{
    releaseValue(m_value, m_owned);
}

void JsonArray::swap(JsonArray &other) noexcept
{
    std::swap(m_value, other.m_value);
    std::swap(m_owned, other.m_owned);
}

// Copies the whole tree into a new owned array, so the clone of a view outlives the document the
// view points into.
JsonArray JsonArray::clone() const
{
    return JsonArray(new json::array(*m_value), true);
}
size_t JsonArray::size() const
{
    return m_value->size();
}
void JsonArray::reserve(size_t n)
{
    m_value->reserve(n);
}
void JsonArray::clear()
{
    m_value->clear();
}

// Moves the contents out of child, which keeps its wrapper but loses its members; if child is a
// view, the document it points into loses them as well. The append may reallocate this array, so
// views taken earlier from its elements must be fetched again.
SdkError JsonArray::addJsonObject(JsonObject &&child)
{
    m_value->emplace_back(std::move(*child.m_value));
    return SdkError::Success;
}

SdkError JsonArray::addJsonArray(JsonArray &&child)
{
    m_value->emplace_back(std::move(*child.m_value));
    return SdkError::Success;
}

SdkError JsonArray::getJsonObject(size_t index, JsonObject &out) const
{
    if (index >= m_value->size())
        return SdkError::OutOfRange;
    // Released before the type check: after WrongType out holds nothing, while after OutOfRange it
    // still holds what it had.
    out.release();
    json::value &v = (*m_value)[index];
    if (!v.is_object())
        return SdkError::WrongType;
    // A view into this array, not a copy. It holds as long as the element stays in place, so
    // growing, clearing or destroying the array ends it. The method is const, yet writes through
    // the view change the document.
    out.m_value = &v.get_object();
    return SdkError::Success;
}

SdkError JsonArray::getJsonArray(size_t index, JsonArray &out) const
{
    if (index >= m_value->size())
        return SdkError::OutOfRange;
    out.release();
    json::value &v = (*m_value)[index];
    if (!v.is_array())
        return SdkError::WrongType;
    out.m_value = &v.get_array();
    return SdkError::Success;
}

// Writes an add and get pair for one number type. The overloads are spelled out per type so that a
// call with a long or an unsigned char finds an exact match instead of an ambiguous conversion.
#define VT_JSON_ARRAY_NUMBER(T)                                                                    \
    SdkError JsonArray::add(T value)                                                               \
    {                                                                                              \
        m_value->push_back(makeNumber<T>(value));                                                  \
        return SdkError::Success;                                                                  \
    }                                                                                              \
    SdkError JsonArray::get(size_t index, T &out) const                                            \
    {                                                                                              \
        return withElement(m_value, index,                                                         \
                           [&](const json::value &v) { return readNumber<T>(v, out); });           \
    }
// signed char and unsigned char are numbers here; plain char is a separate type in C++ and is
// stored as text further down.
VT_JSON_ARRAY_NUMBER(signed char)
VT_JSON_ARRAY_NUMBER(unsigned char)
VT_JSON_ARRAY_NUMBER(short)
VT_JSON_ARRAY_NUMBER(unsigned short)
VT_JSON_ARRAY_NUMBER(int)
VT_JSON_ARRAY_NUMBER(unsigned int)
VT_JSON_ARRAY_NUMBER(long)
VT_JSON_ARRAY_NUMBER(unsigned long)
VT_JSON_ARRAY_NUMBER(long long)
VT_JSON_ARRAY_NUMBER(unsigned long long)
VT_JSON_ARRAY_NUMBER(float)
VT_JSON_ARRAY_NUMBER(double)
#undef VT_JSON_ARRAY_NUMBER

SdkError JsonArray::add(bool value)
{
    m_value->push_back(json::value(value));
    return SdkError::Success;
}

SdkError JsonArray::get(size_t index, bool &out) const
{
    return withElement(m_value, index,
                       [&](const json::value &v) { return readNumber<bool>(v, out); });
}

SdkError JsonArray::add(char value)
{
    m_value->push_back(makeString(&value, 1));
    return SdkError::Success;
}

SdkError JsonArray::add(wchar_t value)
{
    m_value->push_back(makeWString(&value, 1));
    return SdkError::Success;
}

SdkError JsonArray::get(size_t index, char &out) const
{
    // Reads the element as text and takes its first character: abc gives a, an empty string gives
    // NUL. On failure out is unchanged.
    std::string s;
    const SdkError rc = get(index, s);
    if (rc == SdkError::Success)
        out = s.empty() ? '\0' : s[0];
    return rc;
}

SdkError JsonArray::get(size_t index, wchar_t &out) const
{
    std::wstring s;
    const SdkError rc = get(index, s);
    if (rc == SdkError::Success)
        out = s.empty() ? L'\0' : s[0];
    return rc;
}

// A length of 0 means the text ends at its first NUL.
SdkError JsonArray::add(const char *data, size_t length)
{
    if (data && length == 0)
        length = std::strlen(data);
    m_value->push_back(makeString(data, length));
    return SdkError::Success;
}

SdkError JsonArray::add(const wchar_t *data, size_t length)
{
    if (data && length == 0 && data[0] != L'\0')
        length = std::wcslen(data);
    m_value->push_back(makeWString(data, length));
    return SdkError::Success;
}

SdkError JsonArray::add(const std::string &value)
{
    m_value->push_back(makeString(value.data(), value.size()));
    return SdkError::Success;
}

SdkError JsonArray::add(const std::wstring &value)
{
    m_value->push_back(makeWString(value.data(), value.size()));
    return SdkError::Success;
}

SdkError JsonArray::get(size_t index, std::string &out) const
{
    return withElement(m_value, index, [&](const json::value &v) {
        // Read into a temporary and swapped in on success, so a failed read leaves the caller's
        // string as it was.
        std::string tmp;
        const SdkError rc = readString(v, tmp);
        if (rc == SdkError::Success)
            out.swap(tmp);
        return rc;
    });
}

SdkError JsonArray::get(size_t index, std::wstring &out) const
{
    return withElement(m_value, index, [&](const json::value &v) {
        std::wstring tmp;
        const SdkError rc = readWString(v, tmp);
        if (rc == SdkError::Success)
            out.swap(tmp);
        return rc;
    });
}

SdkError JsonArray::addRaw(const void *data, size_t length)
{
    // A null pointer counts as zero bytes whatever length says.
    return add(
        algorithm::base64::encode(static_cast<const unsigned char *>(data), data ? length : 0));
}

SdkError JsonArray::getRaw(size_t index, void *buffer, size_t &size) const
{
    std::string text;
    // The text is fetched first; if that fails, buffer and size haven't been touched.
    const SdkError rc = get(index, text);
    if (rc != SdkError::Success)
        return rc;
    return algorithm::base64::decode(text.data(), text.size(), buffer, size);
}

} // namespace utils
