// JsonObject over a Boost.JSON object: lenient parsing, typed members with
// defaults, base64 raw bytes, and file reads and replace-by-rename writes.

#include "utils/string/jsonobject.h"

#include "utils/algorithm/base64.h"
#include "utils/filesystem/mmfile.h"
#include "utils/filesystem/path.h"
#include "utils/log/logger.h"
#include "utils/string/jsonarray.h"
#include "utils/string/jsonvalue.h"

#include <boost/json/basic_parser_impl.hpp>

#include <atomic>
#include <cmath>
#include <stdexcept>
#include <unistd.h>

namespace utils {

namespace json = boost::json;
using namespace jsonvalue;

const JsonSave JsonSave::instance{};
const JsonLoad JsonLoad::instance{};

namespace {

// Accepts more than strict JSON: comments, trailing commas and bytes that aren't valid UTF-8.
// Nesting beyond 64 levels is a parse error, which also limits how deep allFinite and
// nullNonFinite recurse on a parsed document.
json::parse_options parseOptions()
{
    json::parse_options opt;
    opt.max_depth = 64;
    opt.allow_comments = true;
    opt.allow_trailing_commas = true;
    opt.allow_invalid_utf8 = true;
    return opt;
}

// A number token whose digits before the exponent are all zero.
bool zeroMantissa(json::string_view token)
{
    // The exponent's digits are left out of the test: 0e999 and -0.00E400 stop at the e and are
    // zero, while 10e999 fails at its first character.
    for (char c : token) {
        if (c == 'e' || c == 'E')
            break;
        if (c != '0' && c != '-' && c != '+' && c != '.')
            return false;
    }
    return true;
}

// Builds the document as Boost.JSON's own parser does, but sees each number's
// text: a zero with a huge exponent is zero, not the NaN the conversion gives,
// and a number beyond a double's range is an error rather than an infinity
// that could never be read back once written.
struct CheckedNumberHandler
{
    // basic_parser requires these four limits of its handler. They are the containers' own maxima,
    // so the handler adds no tighter one.
    static constexpr std::size_t max_object_size = json::object::max_size();
    static constexpr std::size_t max_array_size = json::array::max_size();
    static constexpr std::size_t max_key_size = json::string::max_size();
    static constexpr std::size_t max_string_size = json::string::max_size();

    // Values are pushed as they are finished. When a container ends, push_array or push_object
    // takes its n elements off the stack and puts the container in their place, so one value is
    // left at the end of a document.
    json::value_stack st;
    bool outOfRange = false;

    bool on_document_begin(boost::system::error_code &) { return true; }
    bool on_document_end(boost::system::error_code &) { return true; }
    bool on_object_begin(boost::system::error_code &) { return true; }
    bool on_object_end(std::size_t n, boost::system::error_code &)
    {
        st.push_object(n);
        return true;
    }
    bool on_array_begin(boost::system::error_code &) { return true; }
    bool on_array_end(std::size_t n, boost::system::error_code &)
    {
        st.push_array(n);
        return true;
    }
    // Long or escaped text can arrive in pieces. push_chars collects them until on_key or
    // on_string hands over the last piece and the stack joins them.
    bool on_key_part(json::string_view s, std::size_t, boost::system::error_code &)
    {
        st.push_chars(s);
        return true;
    }
    bool on_key(json::string_view s, std::size_t, boost::system::error_code &)
    {
        st.push_key(s);
        return true;
    }
    bool on_string_part(json::string_view s, std::size_t, boost::system::error_code &)
    {
        st.push_chars(s);
        return true;
    }
    bool on_string(json::string_view s, std::size_t, boost::system::error_code &)
    {
        st.push_string(s);
        return true;
    }
    // Keeps the digits the parser hands over before the number is complete, as on_double receives
    // the last piece alone.
    bool on_number_part(json::string_view s, boost::system::error_code &)
    {
        numberText.append(s.data(), s.size());
        return true;
    }
    bool on_int64(std::int64_t i, json::string_view, boost::system::error_code &)
    {
        // An integer needs no look at its text, but the collected part must go or it would stand
        // in front of the next number.
        numberText.clear();
        st.push_int64(i);
        return true;
    }
    bool on_uint64(std::uint64_t u, json::string_view, boost::system::error_code &)
    {
        numberText.clear();
        st.push_uint64(u);
        return true;
    }
    bool on_double(double d, json::string_view s, boost::system::error_code &ec)
    {
        numberText.append(s.data(), s.size());
        if (!std::isfinite(d)) {
            if (zeroMantissa(numberText)) {
                // Keeps the sign: -0e999 becomes -0.0.
                d = numberText.front() == '-' ? -0.0 : 0.0;
            } else {
                // 1e400 takes this way: the value is infinite and the mantissa holds a 1. The
                // handler has to set ec when it returns false, as that is how the parser learns
                // why it stopped.
                outOfRange = true;
                ec = json::error::exponent_overflow;
                numberText.clear();
                return false;
            }
        }
        numberText.clear();
        st.push_double(d);
        return true;
    }
    bool on_bool(bool b, boost::system::error_code &)
    {
        st.push_bool(b);
        return true;
    }
    bool on_null(boost::system::error_code &)
    {
        st.push_null();
        return true;
    }
    bool on_comment_part(json::string_view, boost::system::error_code &) { return true; }
    bool on_comment(json::string_view, boost::system::error_code &) { return true; }

private:
    std::string numberText;
};

// The whole text as one JSON value; throws a standard exception on any error.
json::value parseChecked(json::string_view text)
{
    json::basic_parser<CheckedNumberHandler> p(parseOptions());
    p.handler().st.reset();
    boost::system::error_code ec;
    // The false says that no more text follows, so an unfinished document is an error here and not
    // a pause.
    const std::size_t used = p.write_some(false, text.data(), text.size(), ec);
    if (p.handler().outOfRange)
        throw std::runtime_error("number out of range");
    // write_some stops after the first complete value and returns how much it has read. Text left
    // over behind it is refused: for {} x it reads 3 of 4 characters.
    if (!ec && used < text.size())
        ec = json::error::extra_data;
    if (ec)
        throw boost::system::system_error(ec);
    return p.handler().st.release();
}

// Looks for infinities and NaN without changing or copying anything, so stringfy can skip the copy
// for ordinary documents. It returns at the first one found.
bool allFinite(const json::value &v)
{
    switch (v.kind()) {
    case json::kind::double_:
        return std::isfinite(v.get_double());
    case json::kind::array:
        for (const json::value &e : v.get_array())
            if (!allFinite(e))
                return false;
        return true;
    case json::kind::object:
        for (const auto &m : v.get_object())
            if (!allFinite(m.value()))
                return false;
        return true;
    default:
        return true;
    }
}

void logNotFinite(const std::string &where)
{
    Logger(LogLevel::Error, "Utils", "(%s:%d) json number not finite, written as null: %s",
           "string/jsonobject", __LINE__, where.c_str());
}

// Replaces every infinity and NaN by null, naming each member it changes.
void nullNonFinite(json::value &v, const std::string &where)
{
    // The path in where is built up on the way down: if member a holds an object whose member b is
    // [1, NaN], the NaN is logged as a.b[1]. At the root the path is empty, so the first name gets
    // no leading dot.
    switch (v.kind()) {
    case json::kind::double_:
        if (!std::isfinite(v.get_double())) {
            logNotFinite(where);
            v = nullptr;
        }
        break;
    case json::kind::array: {
        std::size_t i = 0;
        for (json::value &e : v.get_array())
            nullNonFinite(e, where + "[" + std::to_string(i++) + "]");
        break;
    }
    case json::kind::object:
        for (auto &m : v.get_object())
            nullNonFinite(m.value(), where.empty() ? std::string(m.key())
                                                   : where + "." + std::string(m.key()));
        break;
    default:
        break;
    }
}

// Looks a member up; a missing key is NotFound, anything thrown while the
// member is read is WrongType.
template <class F>
SdkError withMember(const json::object *obj, const char *key, F &&read)
{
    const json::value *v = obj->if_contains(key);
    if (!v)
        return SdkError::NotFound;
    try {
        return read(*v);
    } catch (...) {
        return SdkError::WrongType;
    }
}

} // namespace

JsonObject::JsonObject(JsonSave) : m_value(new json::object), m_owned(true) {}
// Allocates nothing. parser() gives the wrapper an object and getJsonObject can point it at one;
// the accessors dereference m_value and have to wait for that.
JsonObject::JsonObject(JsonLoad) {}

JsonObject::JsonObject(JsonObject &&other) noexcept
{
    takeValue(m_value, m_owned, other.m_value, other.m_owned);
}

JsonObject &JsonObject::operator=(JsonObject &&other) noexcept
{
    if (this != &other) {
        release();
        takeValue(m_value, m_owned, other.m_value, other.m_owned);
    }
    return *this;
}

JsonObject::~JsonObject()
{
    release();
}
void JsonObject::release()
{
    releaseValue(m_value, m_owned);
}

void JsonObject::swap(JsonObject &other) noexcept
{
    std::swap(m_value, other.m_value);
    std::swap(m_owned, other.m_owned);
}

JsonObject JsonObject::clone() const
{
    return JsonObject(new json::object(*m_value), true);
}
void JsonObject::clear()
{
    m_value->clear();
}

SdkError JsonObject::parser(const char *text, size_t length)
{
    if (!m_owned) {
        // An empty wrapper or a view gets an object of its own; a view's
        // document stays as it was.
        m_value = new json::object;
        m_owned = true;
    }
    try {
        json::value v = parseChecked(json::string_view(text ? text : "", text ? length : 0));
        // A well-formed array or bare value is refused too. The old members are replaced after
        // this test, so a failed parse leaves an owned object's earlier content in place; an empty
        // wrapper or a view is left with a new empty object.
        if (!v.is_object())
            throw std::runtime_error("not an object");
        *m_value = std::move(v.get_object());
        return SdkError::Success;
    } catch (const std::exception &e) {
        Logger(LogLevel::Error, "Utils", "(%s:%d) json parser failed: %s", "string/jsonobject",
               __LINE__, e.what());
        return SdkError::ParseError;
    } catch (...) {
        Logger(LogLevel::Error, "Utils", "(%s:%d) json parser failed", "string/jsonobject",
               __LINE__);
        return SdkError::Failure;
    }
}

SdkError JsonObject::parser(const std::string &text)
{
    return parser(text.data(), text.size());
}

std::string JsonObject::stringfy() const
{
    // The serializer would write NaN and Infinity, which no JSON reader (this
    // one included) takes back; such members are written as null.
    for (const auto &m : *m_value) {
        if (!allFinite(m.value())) {
            // The method is const and the stored numbers stay as they are, so the nulls go into a
            // copy. One such member is enough: nullNonFinite then walks the whole copy and logs
            // the path of each number it replaces.
            json::value copy(*m_value);
            nullNonFinite(copy, std::string());
            return json::serialize(copy);
        }
    }
    return json::serialize(*m_value);
}

SdkError JsonObject::readFromFile(const path &p)
{
    ro_mmfile file;
    file.open(p, 0, 0);
    if (!file.isOpen())
        return SdkError::NotOpen;
    const SdkError rc = parser(file.data(), static_cast<size_t>(file.size()));
    file.close();
    return rc;
}

SdkError JsonObject::writeToFile(const path &p) const
{
    const std::string text = stringfy();
    // Written beside the target and renamed over it, so a failed write leaves
    // the old document whole.
    static std::atomic<unsigned> counter{0};
    path tmp(p);
    // The process id keeps two processes apart, and the counter keeps two threads or calls apart:
    // cfg.json becomes cfg.json.4120-0.tmp, then cfg.json.4120-1.tmp. The name stays beside the
    // target, as a rename doesn't work across file systems.
    tmp.replaceFilename(p.getFileNameW() + L"." + std::to_wstring(::getpid()) + L"-" +
                        std::to_wstring(counter.fetch_add(1)) + L".tmp");
    SdkError rc = SdkError::Success;
    {
        wo_mmfile out;
        out.open(tmp, text.size());
        if (!out.isOpen()) {
            rc = SdkError::NotOpen; // a full disk among others
        } else {
            rc = out.write(text.data(), text.size());
            // Closed even after a failed write. The write's error is the one reported; an error
            // from close counts when the write went well, since stored data can still fail at that
            // point.
            const SdkError closed = out.close();
            if (rc == SdkError::Success)
                rc = closed;
        }
    }
    if (rc != SdkError::Success) {
        if (tmp.isFile())
            tmp.rm();
        return rc;
    }
    // The target hasn't been touched up to here. If the move fails, the temporary file is removed
    // so that it isn't left beside the target.
    if (!path::move(tmp, p)) {
        tmp.rm();
        return SdkError::NotOpen;
    }
    return SdkError::Success;
}

std::vector<std::string> JsonObject::keys() const
{
    std::vector<std::string> out;
    out.reserve(m_value->size());
    for (const auto &kv : *m_value)
        out.emplace_back(kv.key());
    return out;
}

// True for a member holding null, unlike isNull(key), which can't tell such a member from a
// missing one.
bool JsonObject::exist(const char *key) const
{
    return m_value->contains(key);
}
void JsonObject::erase(const char *key)
{
    // A missing key is no error. Boost.JSON fills the gap with the last member, so the order seen
    // by keys() and stringfy() can change: without a, the members a, b, c become c, b.
    m_value->erase(key);
}
bool JsonObject::isNull() const
{
    return m_value->empty();
}

bool JsonObject::isNull(const char *key) const
{
    const json::value *v = m_value->if_contains(key);
    return !v || v->is_null();
}

SdkError JsonObject::setNull(const char *key)
{
    (*m_value)[key] = nullptr;
    return SdkError::Success;
}

// Moves the contents out of child and replaces what the key held. A new key can make the object
// grow and move its members, so views taken earlier from it have to be fetched again.
SdkError JsonObject::setJsonObject(const char *key, JsonObject &&child)
{
    (*m_value)[key] = std::move(*child.m_value);
    return SdkError::Success;
}

SdkError JsonObject::setJsonArray(const char *key, JsonArray &&child)
{
    (*m_value)[key] = std::move(*child.m_value);
    return SdkError::Success;
}

SdkError JsonObject::getJsonObject(const char *key, JsonObject &out) const
{
    json::value *v = m_value->if_contains(key);
    if (!v)
        return SdkError::NotFound;
    // After NotFound out still holds what it had; after WrongType it is empty, as the release
    // comes before the type check.
    out.release();
    if (!v->is_object())
        return SdkError::WrongType;
    // A view into this document, not a copy: changes through out show up in the parent, and the
    // view must not be used once the member is replaced, erased or destroyed with its parent.
    out.m_value = &v->get_object();
    return SdkError::Success;
}

SdkError JsonObject::getJsonArray(const char *key, JsonArray &out) const
{
    json::value *v = m_value->if_contains(key);
    if (!v)
        return SdkError::NotFound;
    out.release();
    if (!v->is_array())
        return SdkError::WrongType;
    out.m_value = &v->get_array();
    return SdkError::Success;
}

// A non-finite number is stored as given, and stringfy writes it as null.
namespace {
template <class T>
void checkFinite(const char *key, T value)
{
    // Integer types and bool skip the test at compile time. The log entry made here names the key
    // at the moment it is set, before the document is written out.
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(value))
            logNotFinite(key ? key : "");
}
} // namespace

// Writes the four members for one type. The defaulted get puts the default in for a missing key
// and still reports WrongType; load has no result code, so it returns the default for every
// failure. It returns defaultValue itself then, not out, so nothing half read gets through.
#define VT_JSON_OBJECT_NUMBER(T)                                                                   \
    SdkError JsonObject::set(const char *key, T value)                                             \
    {                                                                                              \
        checkFinite(key, value);                                                                   \
        (*m_value)[key] = makeNumber<T>(value);                                                    \
        return SdkError::Success;                                                                  \
    }                                                                                              \
    SdkError JsonObject::get(const char *key, T &out) const                                        \
    {                                                                                              \
        return withMember(m_value, key,                                                            \
                          [&](const json::value &v) { return readNumber<T>(v, out); });            \
    }                                                                                              \
    SdkError JsonObject::get(const char *key, T &out, T defaultValue) const                        \
    {                                                                                              \
        const SdkError rc = get(key, out);                                                         \
        if (rc == SdkError::NotFound) {                                                            \
            out = defaultValue;                                                                    \
            return SdkError::Success;                                                              \
        }                                                                                          \
        return rc;                                                                                 \
    }                                                                                              \
    T JsonObject::load(const char *key, T defaultValue) const                                      \
    {                                                                                              \
        T out = defaultValue;                                                                      \
        return get(key, out) == SdkError::Success ? out : defaultValue;                            \
    }
VT_JSON_OBJECT_NUMBER(bool)
VT_JSON_OBJECT_NUMBER(signed char)
VT_JSON_OBJECT_NUMBER(unsigned char)
VT_JSON_OBJECT_NUMBER(short)
VT_JSON_OBJECT_NUMBER(unsigned short)
VT_JSON_OBJECT_NUMBER(int)
VT_JSON_OBJECT_NUMBER(unsigned int)
VT_JSON_OBJECT_NUMBER(long)
VT_JSON_OBJECT_NUMBER(unsigned long)
VT_JSON_OBJECT_NUMBER(long long)
VT_JSON_OBJECT_NUMBER(unsigned long long)
VT_JSON_OBJECT_NUMBER(float)
VT_JSON_OBJECT_NUMBER(double)
#undef VT_JSON_OBJECT_NUMBER

// Characters are one-byte strings.
SdkError JsonObject::set(const char *key, char value)
{
    return set(key, &value, 1);
}

SdkError JsonObject::get(const char *key, char &out) const
{
    std::string s;
    const SdkError rc = get(key, s);
    // An empty string reports Success and leaves out as it was, so the caller should give out a
    // value first; the defaulted form below stores NUL instead.
    if (rc == SdkError::Success && !s.empty())
        out = s[0];
    return rc;
}

SdkError JsonObject::get(const char *key, char &out, char defaultValue) const
{
    std::string s;
    // A default of NUL is passed as empty text and turned back into NUL below. A member that
    // exists but is empty gives NUL as well, not the default.
    const SdkError rc = get(key, s, defaultValue ? std::string(1, defaultValue) : std::string());
    if (rc == SdkError::Success)
        out = s.empty() ? '\0' : s[0];
    return rc;
}

char JsonObject::load(const char *key, char defaultValue) const
{
    const std::string s = load(key, defaultValue ? std::string(1, defaultValue) : std::string());
    return s.empty() ? '\0' : s[0];
}

SdkError JsonObject::get(const char *key, wchar_t &out) const
{
    std::wstring s;
    const SdkError rc = get(key, s);
    if (rc == SdkError::Success && !s.empty())
        out = s[0];
    return rc;
}

SdkError JsonObject::get(const char *key, wchar_t &out, wchar_t defaultValue) const
{
    std::wstring s;
    const SdkError rc = get(key, s, defaultValue ? std::wstring(1, defaultValue) : std::wstring());
    if (rc == SdkError::Success)
        out = s.empty() ? L'\0' : s[0];
    return rc;
}

// The length is taken as it stands: 0 isn't a request to measure the text, as it is in
// JsonArray::add.
SdkError JsonObject::set(const char *key, const char *data, size_t length)
{
    (*m_value)[key] = makeString(data, length);
    return SdkError::Success;
}

SdkError JsonObject::set(const char *key, const wchar_t *data, size_t length)
{
    (*m_value)[key] = makeWString(data, length);
    return SdkError::Success;
}

SdkError JsonObject::set(const char *key, const std::string &value)
{
    return set(key, value.data(), value.size());
}
SdkError JsonObject::set(const char *key, const std::wstring &value)
{
    return set(key, value.data(), value.size());
}
// Needed beside the std::string overload: a pointer converts to bool by a built-in conversion,
// which C++ prefers, so without this form a literal could be stored as true.
SdkError JsonObject::set(const char *key, const char *text)
{
    return set(key, text, text ? std::strlen(text) : 0);
}
SdkError JsonObject::set(const char *key, const wchar_t *text)
{
    return set(key, text, text ? std::wcslen(text) : 0);
}

SdkError JsonObject::get(const char *key, std::string &out) const
{
    return withMember(m_value, key, [&](const json::value &v) {
        std::string tmp;
        const SdkError rc = readString(v, tmp);
        if (rc == SdkError::Success)
            out.swap(tmp);
        return rc;
    });
}

SdkError JsonObject::get(const char *key, std::string &out, const std::string &defaultValue) const
{
    const SdkError rc = get(key, out);
    // The default covers a missing key alone; a member of the wrong type is still reported, with
    // out unchanged.
    if (rc != SdkError::NotFound)
        return rc;
    out = defaultValue;
    return SdkError::Success;
}

SdkError JsonObject::get(const char *key, std::wstring &out) const
{
    return withMember(m_value, key, [&](const json::value &v) {
        std::wstring tmp;
        const SdkError rc = readWString(v, tmp);
        if (rc == SdkError::Success)
            out.swap(tmp);
        return rc;
    });
}

SdkError JsonObject::get(const char *key, std::wstring &out, const std::wstring &defaultValue) const
{
    const SdkError rc = get(key, out);
    if (rc != SdkError::NotFound)
        return rc;
    out = defaultValue;
    return SdkError::Success;
}

std::string JsonObject::load(const char *key, const std::string &defaultValue) const
{
    std::string out;
    // Here the default stands in for a wrong type as well as for a missing key, so a caller who
    // must tell them apart uses get.
    return get(key, out) == SdkError::Success ? out : defaultValue;
}

// Keeps a literal default from converting to bool and choosing that load overload. A null default
// counts as empty text.
std::string JsonObject::load(const char *key, const char *defaultValue) const
{
    return load(key, std::string(defaultValue ? defaultValue : ""));
}

std::wstring JsonObject::load(const char *key, const std::wstring &defaultValue) const
{
    std::wstring out;
    return get(key, out) == SdkError::Success ? out : defaultValue;
}

std::wstring JsonObject::load(const char *key, const wchar_t *defaultValue) const
{
    return load(key, std::wstring(defaultValue ? defaultValue : L""));
}

SdkError JsonObject::setRaw(const char *key, const void *data, size_t length)
{
    return set(key, algorithm::base64::encode(static_cast<const unsigned char *>(data),
                                              data ? length : 0));
}

SdkError JsonObject::getRaw(const char *key, void *buffer, size_t &size) const
{
    std::string text;
    // buffer and size are left alone unless the member was read; from there on decode receives
    // them and gives the result code.
    const SdkError rc = get(key, text);
    if (rc != SdkError::Success)
        return rc;
    return algorithm::base64::decode(text.data(), text.size(), buffer, size);
}

} // namespace utils
