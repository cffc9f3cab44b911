// Coding, writing and reading parameter document files.

#include "param/seridocument.h"

#include "param/documentkeys.h"
#include "utils/algorithm/aes.h"
#include "utils/algorithm/base64.h"
#include "utils/algorithm/lzma.h"
#include "utils/algorithm/xor.h"
#include "utils/filesystem/mmfile.h"

#include <utility>

namespace {

constexpr const char *kInfoKey = "__SERIALIZE__INFORMATION__";
constexpr size_t kOptionSize = 8;

// aesKind -> the AES service's variant.
constexpr utils::algorithm::aes::AESAlgorithm kAesKinds[4] = {
    utils::algorithm::aes::CBC_128,
    utils::algorithm::aes::CBC_192,
    utils::algorithm::aes::ECB_128,
    utils::algorithm::aes::ECB_192,
};

const unsigned char *bytes(const std::string &s)
{
    return reinterpret_cast<const unsigned char *>(s.data());
}

const char *keyText(SeriOption option)
{
    return reinterpret_cast<const char *>(seri::documentKey(option.detail.keyIndex));
}

bool encodeBody(const std::string &text, SeriOption option, std::string &body)
{
    switch (option.detail.coding) {
    case 0:
        body = utils::algorithm::base64::encode(text);
        return true;
    case 1:
        body = utils::algorithm::XOR::encode(text, keyText(option), seri::kDocumentKeyLength);
        return true;
    case 2:
        body = utils::algorithm::lzma::compress(bytes(text), text.size());
        return true;
    case 3: {
        const auto out = utils::algorithm::aes::encrypt(
            kAesKinds[option.detail.aesKind], bytes(text), text.size(),
            seri::documentKey(option.detail.keyIndex), seri::kDocumentKeyLength);
        body.assign(out.begin(), out.end());
        return true;
    }
    default:
        return false;
    }
}

bool decodeBody(const char *data, size_t n, SeriOption option, std::string &text)
{
    const auto *u = reinterpret_cast<const unsigned char *>(data);
    switch (option.detail.coding) {
    case 0:
        text = utils::algorithm::base64::decode(data, n);
        return true;
    case 1:
        text = utils::algorithm::XOR::decode(data, n, keyText(option), seri::kDocumentKeyLength);
        return true;
    case 2:
        text = n > 12 ? utils::algorithm::lzma::decompress(u, n) : std::string();
        return true;
    case 3: {
        const auto out = utils::algorithm::aes::decrypt(kAesKinds[option.detail.aesKind], u, n,
                                                        seri::documentKey(option.detail.keyIndex),
                                                        seri::kDocumentKeyLength);
        text.assign(out.begin(), out.end());
        return true;
    }
    default:
        return false;
    }
}

} // namespace

SeriDocument::SeriDocument(utils::JsonLoad) : SeriObject(utils::JsonSave::instance)
{
    m_info = &m_information;
}

SeriDocument::SeriDocument(utils::JsonSave tag, const std::string &extension)
    : SeriObject(tag), m_information(extension)
{
    m_info = &m_information;
}

SeriDocument::SeriDocument(SeriObject &&value, const SeriInfo *information)
    : SeriObject(std::move(value)), m_information(information ? *information : SeriInfo())
{
    m_info = &m_information;
}

SeriDocument::SeriDocument(SeriDocument &&other) noexcept
    : SeriObject(std::move(other)), m_information(std::move(other.m_information))
{
    m_info = &m_information;
}

SeriDocument &SeriDocument::operator=(SeriDocument &&other) noexcept
{
    if (this != &other) {
        SeriObject::operator=(std::move(other));
        m_information = std::move(other.m_information);
        m_info = &m_information;
    }
    return *this;
}

SeriDocument::~SeriDocument() = default;

SeriDocument SeriDocument::clone() const
{
    return SeriDocument(SeriObject::clone(), &m_information);
}

SdkError SeriDocument::writeToFile(const utils::path &target, SeriOption option) const
{
    if (m_information.extension.empty())
        m_information.extension = target.getExtensionA();

    auto *self = const_cast<SeriDocument *>(this);
    {
        SeriObject header(utils::JsonSave::instance);
        m_information.save(header);
        self->setSeriObject(kInfoKey, std::move(header));
    }

    std::string body;
    if (!encodeBody(stringfy(), option, body))
        return SdkError::InvalidArgument;

    utils::path tmp(target);
    tmp.replaceFilename(target.getFileNameW() + L".tmp");
    SdkError rc = SdkError::Success;
    {
        utils::wo_mmfile out;
        out.open(tmp, body.size() + kOptionSize);
        if (!out.isOpen()) {
            if (tmp.isFile())
                tmp.rm();
            return SdkError::NotOpen;
        }
        unsigned char word[kOptionSize];
        for (size_t i = 0; i < kOptionSize; ++i)
            word[i] = static_cast<unsigned char>(option.value >> (8 * i));
        rc = out.write(word, kOptionSize, 0);
        if (rc == SdkError::Success && !body.empty())
            rc = out.write(body.data(), body.size(), kOptionSize);
        const SdkError closed = out.close();
        if (rc == SdkError::Success)
            rc = closed;
    }
    // A failed write or rename leaves the target whole and no temporary file.
    if (rc == SdkError::Success && !tmp.rename(target.getFileNameW()))
        rc = SdkError::WriteFailed;
    if (rc != SdkError::Success && tmp.isFile())
        tmp.rm();
    return rc;
}

SdkError SeriDocument::readFromFile(const utils::path &source)
{
    std::string text;
    {
        utils::ro_mmfile in(source);
        if (!in.isOpen())
            return SdkError::NotOpen;
        if (in.size() < kOptionSize)
            return SdkError::ParseError;
        const auto *data = reinterpret_cast<const unsigned char *>(in.data());
        uint64_t word = 0;
        for (size_t i = 0; i < kOptionSize; ++i)
            word |= uint64_t(data[i]) << (8 * i);
        if (!decodeBody(in.data() + kOptionSize, static_cast<size_t>(in.size() - kOptionSize),
                        SeriOption(word), text))
            return SdkError::ParseError;
    }

    // The JSON layer logs why; to the caller every failure is a bad body.
    if (parser(text.data(), text.size()) != SdkError::Success)
        return SdkError::ParseError;

    // Not raised: the header's absence is the reader's news, not a key error.
    SeriObject header(utils::JsonLoad::instance);
    const SdkError got = getSeriObject(kInfoKey, header);
    if (got != SdkError::Success)
        return got;
    return m_information.load(header);
}
