// RegitryHelper over a replaceable store; the default one reads the keys of
// each root from an INI file in the user's configuration folder.

#include "utils/system/regitryhelper.h"

#include "utils/log/utilslog.h"
#include "utils/string/codec.h"
#include "utils/string/stringutils.h"

#include <boost/locale/encoding_utf.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <mutex>

namespace {

const char *const kSource = "system/regitryHelper";

// Cuts leave room for the terminator, as the system's buffers do.
constexpr size_t kNameChars = 255;
constexpr size_t kDataBytes = 510;

std::wstring lowered(std::wstring text)
{
    for (wchar_t &c : text)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}

// Key paths split at '\' (and '/'); empty parts dropped.
std::vector<std::wstring> splitKey(const std::wstring &key)
{
    std::vector<std::wstring> parts;
    std::wstring part;
    for (wchar_t c : key) {
        if (c == L'\\' || c == L'/') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

std::wstring trimmed(const std::wstring &s)
{
    const size_t b = s.find_first_not_of(L" \t\r");
    if (b == std::wstring::npos)
        return {};
    const size_t e = s.find_last_not_of(L" \t\r");
    return s.substr(b, e - b + 1);
}

std::vector<uint8_t> utf16Bytes(const std::wstring &text)
{
    const std::u16string u = boost::locale::conv::utf_to_utf<char16_t>(text);
    std::vector<uint8_t> bytes;
    for (char16_t c : u) {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

bool parseHexBytes(const std::wstring &text, std::vector<uint8_t> &out)
{
    std::wstring digits;
    auto flush = [&]() {
        if (digits.empty())
            return true;
        if (digits.size() > 2)
            return false;
        out.push_back(static_cast<uint8_t>(std::wcstoul(digits.c_str(), nullptr, 16)));
        digits.clear();
        return true;
    };
    for (wchar_t c : text) {
        if (std::iswxdigit(static_cast<wint_t>(c)))
            digits += c;
        else if (c == L',' || c == L' ' || c == L'\t') {
            if (!flush())
                return false;
        } else
            return false;
    }
    return flush();
}

bool parseNumber(const std::wstring &text, uint64_t max, uint64_t &out)
{
    if (text.empty() || text.size() > 16)
        return false;
    for (wchar_t c : text)
        if (!std::iswxdigit(static_cast<wint_t>(c)))
            return false;
    out = std::wcstoull(text.c_str(), nullptr, 16);
    return out <= max;
}

// "sz:text", "expand_sz:text", "dword:0000002a", "qword:...", "hex:01,02" or
// "hex(N):..." for a value of system type N. false for anything else.
bool parseValue(const std::wstring &text, uint32_t &type, std::vector<uint8_t> &data)
{
    const size_t colon = text.find(L':');
    if (colon == std::wstring::npos)
        return false;
    const std::wstring kind = lowered(text.substr(0, colon));
    const std::wstring body = text.substr(colon + 1);
    data.clear();
    if (kind == L"sz" || kind == L"expand_sz") {
        type = kind == L"sz" ? regitry::SysSz : regitry::SysExpandSz;
        data = utf16Bytes(body);
        return true;
    }
    if (kind == L"dword" || kind == L"qword") {
        const bool dword = kind == L"dword";
        uint64_t v = 0;
        if (!parseNumber(body, dword ? 0xFFFFFFFFull : ~0ull, v))
            return false;
        type = dword ? regitry::SysDword : regitry::SysQword;
        for (int i = 0; i < (dword ? 4 : 8); ++i)
            data.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return true;
    }
    if (kind == L"hex") {
        type = regitry::SysBinary;
        return parseHexBytes(body, data);
    }
    if (kind.size() > 5 && kind.compare(0, 4, L"hex(") == 0 && kind.back() == L')') {
        uint64_t t = 0;
        if (!parseNumber(kind.substr(4, kind.size() - 5), 0xFFFFFFFFull, t))
            return false;
        type = static_cast<uint32_t>(t);
        return parseHexBytes(body, data);
    }
    return false;
}

struct IniValue {
    std::wstring name;
    uint32_t type;
    std::vector<uint8_t> data;
};

class IniKey : public RegitryKey {
public:
    std::vector<std::wstring> subKeys;
    std::vector<IniValue> values;

    int32_t enumKey(uint32_t index, std::wstring &name) const override
    {
        if (index >= subKeys.size())
            return regitry::NoMoreItems;
        name = subKeys[index];
        return regitry::Ok;
    }
    int32_t enumValue(uint32_t index, std::wstring &name, uint32_t &type,
                      std::vector<uint8_t> &data) const override
    {
        if (index >= values.size())
            return regitry::NoMoreItems;
        name = values[index].name;
        type = values[index].type;
        data = values[index].data;
        return regitry::Ok;
    }
};

// One INI file per root: sections are key paths ("[Software\Vendor]"), lines
// are values. Key names compare ignoring case, as the registry's do.
class IniStore : public RegitryStore {
public:
    int32_t openKey(RegitryRoot root, const std::wstring &subKey, RegitryAccessType,
                    std::unique_ptr<RegitryKey> &key) override
    {
        const char *file = root == RegitryRoot::LocalMachine ? "LocalMachine.ini" : "CurrentUser.ini";
        std::ifstream in(folder() + "/" + file, std::ios::binary);
        const std::vector<std::wstring> wanted = splitKey(lowered(subKey));
        auto result = std::make_unique<IniKey>();
        bool exists = wanted.empty();
        bool inKey = false;
        std::string line;
        while (std::getline(in, line)) {
            const std::wstring text = trimmed(utils::codec::utf82Unicode(line));
            if (text.empty() || text[0] == L';' || text[0] == L'#')
                continue;
            if (text.front() == L'[' && text.back() == L']') {
                const std::wstring section = text.substr(1, text.size() - 2);
                const std::vector<std::wstring> parts = splitKey(section);
                std::vector<std::wstring> low;
                for (const auto &p : parts)
                    low.push_back(lowered(p));
                inKey = low == wanted;
                const bool below = low.size() > wanted.size() &&
                                   std::equal(wanted.begin(), wanted.end(), low.begin());
                if (inKey || below)
                    exists = true;
                if (below) {
                    const std::wstring &child = parts[wanted.size()];
                    const bool known = std::any_of(
                        result->subKeys.begin(), result->subKeys.end(),
                        [&](const std::wstring &k) { return lowered(k) == lowered(child); });
                    if (!known)
                        result->subKeys.push_back(child);
                }
                continue;
            }
            if (!inKey)
                continue;
            const size_t eq = text.find(L'=');
            IniValue value;
            if (eq == std::wstring::npos || !parseValue(trimmed(text.substr(eq + 1)), value.type, value.data))
                continue; // a line we cannot read is not a value
            value.name = trimmed(text.substr(0, eq));
            if (value.name == L"@")
                value.name.clear();
            result->values.push_back(std::move(value));
        }
        if (!exists)
            return regitry::FileNotFound;
        std::sort(result->subKeys.begin(), result->subKeys.end(),
                  [](const std::wstring &a, const std::wstring &b) { return lowered(a) < lowered(b); });
        key = std::move(result);
        return regitry::Ok;
    }

private:
    static std::string folder()
    {
        if (const char *dir = std::getenv("VT_REGISTRY_DIR"); dir && *dir)
            return dir;
        if (const char *xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
            return std::string(xdg) + "/Vantor/registry";
        const char *home = std::getenv("HOME");
        return std::string(home ? home : ".") + "/.config/Vantor/registry";
    }
};

std::mutex g_storeLock;
std::shared_ptr<RegitryStore> &storeSlot()
{
    static std::shared_ptr<RegitryStore> store = std::make_shared<IniStore>();
    return store;
}

const wchar_t *statusText(int32_t status)
{
    switch (status) {
    case regitry::FileNotFound:
        return L"The system cannot find the file specified.";
    case regitry::AccessDenied:
        return L"Access is denied.";
    case regitry::InvalidParameter:
        return L"The parameter is incorrect.";
    default:
        return nullptr;
    }
}

RegitryValueType typeCode(uint32_t systemType)
{
    if (systemType <= regitry::SysMultiSz)
        return static_cast<RegitryValueType>(systemType);
    if (systemType == regitry::SysQword)
        return RegitryValueType::Qword;
    return RegitryValueType::Other;
}

// Copies at most capacity - 1 characters and a terminator; the rest of the
// buffer keeps what an earlier entry left there.
size_t putName(wchar_t (&buffer)[kNameChars], const std::wstring &name)
{
    const size_t n = std::min(name.size(), kNameChars - 1);
    std::copy_n(name.data(), n, buffer);
    buffer[n] = L'\0';
    return n;
}

} // namespace

const uint64_t RegitryItem::g_maxLen = 255;

RegitryItem::RegitryItem(uint64_t t) : tag(t), type(RegitryValueType::String), name{}, nameLength(0) {}

RegitryValue::RegitryValue(uint64_t t)
    : tag(t), type(RegitryValueType::String), name{}, nameLength(0), data{}, dataLength(0)
{
}

RegitryKey::~RegitryKey() = default;
RegitryStore::~RegitryStore() = default;

void RegitryStore::install(std::shared_ptr<RegitryStore> store)
{
    std::lock_guard<std::mutex> lock(g_storeLock);
    storeSlot() = store ? std::move(store) : std::make_shared<IniStore>();
}

std::shared_ptr<RegitryStore> RegitryStore::current()
{
    std::lock_guard<std::mutex> lock(g_storeLock);
    return storeSlot();
}

RegitryHelper::RegitryHelper() : m_key(nullptr) {}

RegitryHelper::~RegitryHelper()
{
    close();
}

SdkError RegitryHelper::create()
{
    return SdkError::Success;
}

SdkError RegitryHelper::open(RegitryRoot root, const std::wstring &subKey, RegitryAccessType access)
{
    std::unique_ptr<RegitryKey> key;
    int32_t status = regitry::InvalidParameter; // roots and rights outside the tables
    if (static_cast<uint8_t>(root) <= 1 && static_cast<uint8_t>(access) <= 3) {
        const std::shared_ptr<RegitryStore> store = RegitryStore::current();
        status = store->openKey(root, subKey, access, key);
    }
    if (status != regitry::Ok || !key) {
        if (status == regitry::Ok)
            status = regitry::FileNotFound;
        Logger log = UTILS_LOG(LogLevel::Error, kSource);
        log.write("Open registry failed: ").printf("%d", status);
        if (const wchar_t *text = statusText(status))
            log.write(", ").write(text);
        return SdkError::SystemError;
    }
    close();
    m_key = key.release();
    return SdkError::Success;
}

SdkError RegitryHelper::open(RegitryRoot root, const std::string &subKey, RegitryAccessType access)
{
    return open(root, utils::codec::utf82Unicode(subKey), access);
}

void RegitryHelper::close()
{
    delete m_key;
    m_key = nullptr;
}

bool RegitryHelper::isOpen() const
{
    return m_key != nullptr;
}

SdkError RegitryHelper::enumItem(std::function<bool(const RegitryItem &)> &&callback)
{
    if (!m_key)
        return SdkError::NotOpen;
    RegitryItem record(0);
    std::wstring name;
    for (uint32_t index = 0;; ++index) {
        if (m_key->enumKey(index, name) != regitry::Ok)
            return SdkError::Success;
        putName(record.name, name);
        record.nameLength = RegitryItem::g_maxLen; // the buffer's capacity, as reported
        if (!callback || !callback(record))
            return SdkError::Aborted;
    }
}

SdkError RegitryHelper::enumValue(std::function<bool(const RegitryValue &)> &&callback)
{
    if (!m_key)
        return SdkError::NotOpen;
    RegitryValue record(0);
    std::wstring name;
    uint32_t type = 0;
    std::vector<uint8_t> data;
    for (uint32_t index = 0;; ++index) {
        if (m_key->enumValue(index, name, type, data) != regitry::Ok)
            return SdkError::Success;
        record.nameLength = putName(record.name, name);
        // Longer data is cut to the record; fewer than 2 bytes count as 0
        // characters instead of wrapping below zero.
        const size_t bytes = std::min(data.size(), kDataBytes);
        std::memcpy(record.data, data.data(), bytes);
        record.dataLength = bytes < 2 ? 0 : bytes / 2 - 1;
        record.type = typeCode(type);
        if (!callback || !callback(record))
            return SdkError::Aborted;
    }
}

SdkError RegitryHelper::listValue(std::vector<RegitryValue> &values)
{
    return enumValue([&values](const RegitryValue &v) {
        values.push_back(v);
        return true;
    });
}

bool RegitryHelper::findValue(const wchar_t *name, RegitryValue &value)
{
    if (!name)
        return false;
    const size_t length = std::wcslen(name);
    return enumValue([&](const RegitryValue &v) {
               if (v.nameLength == length && std::wmemcmp(v.name, name, length) == 0) {
                   value = v;
                   return false;
               }
               return true;
           }) == SdkError::Aborted;
}
