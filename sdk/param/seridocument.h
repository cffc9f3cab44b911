#pragma once

// The parameter document: a JSON object with its information header, kept
// in a file as the 8-byte option word followed by the coded JSON text.
//
// File (little-endian): bytes 0-7 the SeriOption word as written, then the
// body to the end of the file: the compact JSON text of the top-level object
// coded by `coding` (0 Base64, 1 XOR with the selected key, 2 LZMA, 3 AES
// with the selected key). There is no magic, length or checksum. The XOR and
// AES codings only obscure the text: every build shares the keys.

#include "param/param_global.h"
#include "param/seriinfo.h"
#include "param/seriobject.h"
#include "utils/filesystem/path.h"

#include <cstdint>
#include <string>

union SeriOption {
    SeriOption() : value(0) {}
    explicit SeriOption(uint64_t word) : value(word) {}
    SeriOption(const SeriOption &other) : value(other.value) {}
    SeriOption &operator=(const SeriOption &other)
    {
        value = other.value;
        return *this;
    }

    uint64_t value;
    struct {
        uint64_t coding : 4;   // 0 Base64, 1 XOR, 2 LZMA, 3 AES; 4-15 invalid
        uint64_t aesKind : 2;  // 0 CBC-128, 1 CBC-192, 2 ECB-128, 3 ECB-192
        uint64_t keyIndex : 2; // built-in key slot for XOR and AES
        uint64_t rest : 56;    // written as it stands, ignored on reading
    } detail;
};
static_assert(sizeof(SeriOption) == 8);

class PARAM_API SeriDocument : public SeriObject {
public:
    // Owns an empty object (an empty handle would crash its first use after
    // a read that failed); readFromFile fills it.
    explicit SeriDocument(utils::JsonLoad tag);
    SeriDocument(utils::JsonSave tag, const std::string &extension);
    SeriDocument(SeriDocument &&other) noexcept;
    SeriDocument &operator=(SeriDocument &&other) noexcept;
    ~SeriDocument() override;

    SeriDocument clone() const;
    const SeriInfo *info() const { return &m_information; }

    // Sets an empty extension from the target's, stores the header, writes
    // "<name>.tmp" beside the target and renames it over the target.
    // InvalidArgument for a coding above 3 (nothing touched), NotOpen when the
    // temporary file cannot be made, WriteFailed when the rename fails. On
    // any failure the target stays as it was and the temporary file is gone.
    SdkError writeToFile(const utils::path &target, SeriOption option) const;

    // NotOpen for a missing, empty or unreadable file; ParseError for a file
    // shorter than the option word, an invalid coding or a body that is no
    // JSON object (the document keeps its content); then NotFound or
    // WrongType for a missing or ill-typed header, or the header's load.
    SdkError readFromFile(const utils::path &source);

protected:
    SeriDocument(SeriObject &&value, const SeriInfo *information);

private:
    // writeToFile is const to its callers but stamps the header.
    mutable SeriInfo m_information;
};
