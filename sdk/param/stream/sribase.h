#pragma once

// Property registration for stream readers: a class names its fields on a
// SriBase, each with a handler that knows where the value goes and how many
// bytes it takes, and SriBase::Read fills them from a SriFile. Properties the
// stream holds but the class did not name are skipped.

#include "param/param_global.h"
#include "param/stream/wcharadapter.h"

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

class SriFile;

class PARAM_API SriBase
{
public:
    SriBase();
    // A copy names nothing: its registrations point into the source.
    SriBase(const SriBase& other);
    SriBase& operator=(const SriBase& other);
    virtual ~SriBase();

    virtual void Read(SriFile& file);
    // Registers the class's properties; called by Read when none are.
    virtual void AddProps();

    // Each add throws std::logic_error("name already exists") for a name
    // already registered, and registers nothing then.
    void AddProp(const std::string& name, bool* value);
    void AddProp(const std::string& name, char* value);
    void AddProp(const std::string& name, unsigned char* value);
    void AddProp(const std::string& name, short* value);
    void AddProp(const std::string& name, unsigned short* value);
    void AddProp(const std::string& name, int* value);
    void AddProp(const std::string& name, unsigned int* value);
    void AddProp(const std::string& name, float* value);
    void AddProp(const std::string& name, double* value);
    void AddProp(const std::string& name, long long* value);
    void AddProp(const std::string& name, unsigned long long* value);
    void AddProp(const std::string& name, void* value, size_t bytes);
    // A nested object read by target, which stays the caller's.
    void AddProp(const std::string& name, SriBase* target);
    // A nested object or value read by handler, which the map now owns.
    void AddPropEx(const std::string& name, std::unique_ptr<SriBase> handler);
    // count 16-bit units copied into buffer as they stand.
    void AddWchar(const std::string& name, char16_t* buffer, size_t count);

    bool IsPropMapEmpty() const;
    void SetEmpty();

private:
    void add(const std::string& name, std::unique_ptr<SriBase> handler);

    std::unordered_map<std::string, std::unique_ptr<SriBase>> m_props;
};

// count bytes copied to target.
class PARAM_API SriMemory : public SriBase
{
public:
    SriMemory(void* target, size_t count);
    ~SriMemory() override;
    void Read(SriFile& file) override;

private:
    void* m_target;
    size_t m_count;
};

// count 16-bit units copied to buffer, with no terminator added.
class PARAM_API SriWchar : public SriBase
{
public:
    SriWchar(char16_t* buffer, size_t count);
    ~SriWchar() override;
    void Read(SriFile& file) override;

private:
    char16_t* m_buffer;
    size_t m_count;
    WcharAdapter m_adapter; // for callers' wide text; the units are copied as they stand
};

// A nested object read by target. An owning proxy shares its target with
// its copies, so the last of them deletes it.
class PARAM_API SriProxy : public SriBase
{
public:
    SriProxy(SriBase* target, bool owns);
    ~SriProxy() override;
    void Read(SriFile& file) override;

private:
    SriBase* m_target;
    std::shared_ptr<SriBase> m_owned;
};
