#pragma once

// Registry access for SDK users, kept at global scope under its historical
// spelling. On Linux the keys live in a small INI-backed store (one file per
// root); another store can be installed, which the tests use.
#include "utils/error/sdkerror.h"
#include "utils/utils_global.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

enum class RegitryRoot : uint8_t { LocalMachine = 0, CurrentUser = 1 };

enum class RegitryAccessType : uint8_t { Read = 0, Write = 1, Execute = 2, AllAccess = 3 };

// Type codes carried in the records; 9 stands for every other system type.
enum class RegitryValueType : uint8_t {
    None = 0,
    String = 1,
    ExpandString = 2,
    Binary = 3,
    Dword = 4,
    DwordBigEndian = 5,
    Link = 6,
    MultiString = 7,
    Qword = 8,
    Other = 9,
};

struct UTILS_API RegitryItem {
    static const uint64_t g_maxLen; // 255: capacity of the name in characters

    RegitryItem() : RegitryItem(0) {}
    explicit RegitryItem(uint64_t t);
    RegitryItem(const RegitryItem &) = default;
    RegitryItem(RegitryItem &&) = default;
    RegitryItem &operator=(const RegitryItem &) = default;
    RegitryItem &operator=(RegitryItem &&) = default;

    uint64_t tag;
    RegitryValueType type;
    wchar_t name[255];
    uint64_t nameLength;
};

struct UTILS_API RegitryValue {
    RegitryValue() : RegitryValue(0) {}
    explicit RegitryValue(uint64_t t);
    RegitryValue(const RegitryValue &) = default;
    RegitryValue(RegitryValue &&) = default;
    RegitryValue &operator=(const RegitryValue &) = default;
    RegitryValue &operator=(RegitryValue &&) = default;

    uint64_t tag;
    RegitryValueType type;
    wchar_t name[255];
    uint64_t nameLength;
    char16_t data[255];  // the value's raw bytes, 510 at most
    uint64_t dataLength; // in 16-bit units without a terminating NUL; never wraps
};

// Statuses a store answers with (the system's numbering).
namespace regitry {
constexpr int32_t Ok = 0;
constexpr int32_t FileNotFound = 2;
constexpr int32_t AccessDenied = 5;
constexpr int32_t InvalidParameter = 87;
constexpr int32_t NoMoreItems = 259;

// System type numbers of the values a store hands out.
constexpr uint32_t SysNone = 0, SysSz = 1, SysExpandSz = 2, SysBinary = 3, SysDword = 4,
                   SysDwordBigEndian = 5, SysLink = 6, SysMultiSz = 7, SysResourceList = 8,
                   SysQword = 11;
} // namespace regitry

// One open key of a store.
class UTILS_API RegitryKey {
public:
    virtual ~RegitryKey();
    // Ok with the index-th sub-key's name, or NoMoreItems.
    virtual int32_t enumKey(uint32_t index, std::wstring &name) const = 0;
    // Ok with the index-th value (system type number, raw bytes), or NoMoreItems.
    virtual int32_t enumValue(uint32_t index, std::wstring &name, uint32_t &type,
                              std::vector<uint8_t> &data) const = 0;
};

class UTILS_API RegitryStore {
public:
    virtual ~RegitryStore();
    virtual int32_t openKey(RegitryRoot root, const std::wstring &subKey, RegitryAccessType access,
                            std::unique_ptr<RegitryKey> &key) = 0;

    // The store RegitryHelper::open uses; null puts the INI store back.
    static void install(std::shared_ptr<RegitryStore> store);
    static std::shared_ptr<RegitryStore> current();
};

class UTILS_API RegitryHelper {
public:
    RegitryHelper();
    ~RegitryHelper();
    // Owns its key alone.
    RegitryHelper(const RegitryHelper &) = delete;
    RegitryHelper &operator=(const RegitryHelper &) = delete;

    SdkError create();
    // A failing open keeps the key that was open before.
    SdkError open(RegitryRoot root, const std::wstring &subKey, RegitryAccessType access);
    SdkError open(RegitryRoot root, const std::string &subKey, RegitryAccessType access);
    void close();
    bool isOpen() const;

    // One record is reused for every entry: bytes of a longer earlier entry
    // stay behind the terminator of a shorter one.
    SdkError enumItem(std::function<bool(const RegitryItem &)> &&callback);
    SdkError enumValue(std::function<bool(const RegitryValue &)> &&callback);
    SdkError listValue(std::vector<RegitryValue> &values); // appends
    bool findValue(const wchar_t *name, RegitryValue &value); // case-sensitive

private:
    RegitryKey *m_key; // owned
};
