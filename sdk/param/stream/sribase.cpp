// Reading registered properties from a stream and skipping the others.

#include "param/stream/sribase.h"

#include "param/stream/srifile.h"

#include <limits>
#include <stdexcept>

namespace {

// A bool's byte from the stream may hold any value, and a bool holding one
// other than 0 or 1 is undefined to read: store whether it is non-zero.
class SriBool : public SriBase
{
public:
    explicit SriBool(bool* target) : m_target(target) {}
    void Read(SriFile& file) override
    {
        // The byte is read into a local even when there is no target, so the stream still moves
        // past the value. On a failed read the target keeps its old value.
        unsigned char byte = 0;
        file.ReadSize(&byte, 1);
        if (m_target && file.IsOk())
            *m_target = byte != 0;
    }

private:
    bool* m_target;
};

} // namespace

SriBase::SriBase() = default;

// With its map empty, the copy calls AddProps on its first Read and so registers its own fields
// instead of the source's.
SriBase::SriBase(const SriBase&) {}

// The assigned object keeps its own registrations, which still point at its own fields.
SriBase& SriBase::operator=(const SriBase&) { return *this; }

SriBase::~SriBase() = default;

void SriBase::AddProps() {}

void SriBase::add(const std::string& name, std::unique_ptr<SriBase> handler)
{
    // emplace would silently keep the old handler for a duplicate name, so the check comes first.
    // The rejected handler is destroyed as the exception leaves.
    if (m_props.count(name))
        throw std::logic_error("name already exists");
    m_props.emplace(name, std::move(handler));
}

void SriBase::AddProp(const std::string& name, bool* value) { add(name, std::make_unique<SriBool>(value)); }
// This overload and the numeric ones below pass their size on to the void pointer overload, so the
// value is copied as raw bytes with no conversion.
void SriBase::AddProp(const std::string& name, char* value) { AddProp(name, value, sizeof(*value)); }
void SriBase::AddProp(const std::string& name, unsigned char* value) { AddProp(name, value, sizeof(*value)); }
void SriBase::AddProp(const std::string& name, short* value) { AddProp(name, value, sizeof(*value)); }
void SriBase::AddProp(const std::string& name, unsigned short* value) { AddProp(name, value, sizeof(*value)); }
void SriBase::AddProp(const std::string& name, int* value) { AddProp(name, value, sizeof(*value)); }
void SriBase::AddProp(const std::string& name, unsigned int* value) { AddProp(name, value, sizeof(*value)); }
void SriBase::AddProp(const std::string& name, float* value) { AddProp(name, value, sizeof(*value)); }
void SriBase::AddProp(const std::string& name, double* value) { AddProp(name, value, sizeof(*value)); }
void SriBase::AddProp(const std::string& name, long long* value) { AddProp(name, value, sizeof(*value)); }
void SriBase::AddProp(const std::string& name, unsigned long long* value) { AddProp(name, value, sizeof(*value)); }

void SriBase::AddProp(const std::string& name, void* value, size_t bytes)
{
    add(name, std::make_unique<SriMemory>(value, bytes));
}

void SriBase::AddProp(const std::string& name, SriBase* target)
{
    // The proxy doesn't own target, so target must outlive this registration.
    add(name, std::make_unique<SriProxy>(target, false));
}

void SriBase::AddPropEx(const std::string& name, std::unique_ptr<SriBase> handler)
{
    add(name, std::move(handler));
}

void SriBase::AddWchar(const std::string& name, char16_t* buffer, size_t count)
{
    add(name, std::make_unique<SriWchar>(buffer, count));
}

bool SriBase::IsPropMapEmpty() const { return m_props.empty(); }

// Dropping the handlers also deletes those the map owns, and makes the next Read call AddProps
// again.
void SriBase::SetEmpty() { m_props.clear(); }

void SriBase::Read(SriFile& file)
{
    // Registration waits until here because a virtual call from the base constructor wouldn't
    // reach the derived class. The emptiness test keeps a second Read from registering the same
    // names again, which would throw.
    if (m_props.empty())
        AddProps();
    file.ReadStart();
    if (!file.IsOk()) {
        file.WriteErr("ReadStart err");
        return;
    }
    // After the start delimiter comes name, value, split, name, value and so on until the end
    // delimiter; a name is expected right after the start.
    for (;;) {
        const std::string name = file.ReadString();
        if (!file.IsOk()) {
            file.WriteErr("strIndex: " + name);
            return;
        }
        const auto it = m_props.find(name);
        if (it != m_props.end()) {
            // The handler must consume exactly its value, because ReadSplit expects a delimiter
            // next. A nested object recurses into Read and consumes its own end delimiter.
            it->second->Read(file);
            if (!file.IsOk()) {
                // Each level adds its entry as the failure unwinds, so the error text runs from
                // the innermost property outwards.
                file.WriteErr("Value: " + name);
                return;
            }
        } else {
            // Skipping stops in front of the delimiter, leaving it for ReadSplit just as a read
            // value would.
            file.MoveToDataEnd();
            if (!file.IsOk()) {
                file.WriteErr("MoveToDataEnd: " + name);
                return;
            }
        }
        switch (file.ReadSplit()) {
        case 1:
            continue;
        case 2:
            return;
        default:
            file.WriteErr("ReadSplit error");
            return;
        }
    }
}

SriMemory::SriMemory(void* target, size_t count) : m_target(target), m_count(count) {}

SriMemory::~SriMemory() = default;

void SriMemory::Read(SriFile& file) { file.ReadSize(m_target, m_count); }

SriWchar::SriWchar(char16_t* buffer, size_t count) : m_buffer(buffer), m_count(count) {}

SriWchar::~SriWchar() = default;

void SriWchar::Read(SriFile& file)
{
    // A null buffer or a zero count consumes nothing from the stream.
    if (!m_buffer || m_count == 0 || !file.IsOk())
        return;
    // A count no stream can hold still reads as a value past the data.
    const size_t bytes = m_count > std::numeric_limits<size_t>::max() / sizeof(char16_t)
        ? std::numeric_limits<size_t>::max()
        : m_count * sizeof(char16_t);
    file.ReadSize(m_buffer, bytes);
}

SriProxy::SriProxy(SriBase* target, bool owns) : m_target(target)
{
    // Reads go through m_target in either case; m_owned only keeps an owned target alive.
    if (owns)
        m_owned.reset(target);
}

SriProxy::~SriProxy() = default;

void SriProxy::Read(SriFile& file)
{
    if (m_target && file.IsOk())
        m_target->Read(file);
}
