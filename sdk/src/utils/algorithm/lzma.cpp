// The container through liblzma's raw LZMA1 coder: a small dictionary for
// speed, and output grown only as fast as the stream really delivers.

#include "utils/algorithm/lzma.h"

#include "utils/log/logger.h"

#include <lzma.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace utils::algorithm::lzma {

namespace {

constexpr size_t kHeaderSize = 13;
constexpr size_t kTrailerSize = 5;
constexpr uint32_t kDictSize = 4096;

// The header's size is not trusted for one allocation: a damaged or hostile
// header could claim up to 2^64 bytes. The first allocation is bounded by
// what a stream of that length can plausibly hold (LZMA rarely passes 1:1000
// even on uniform data), and the output only grows further, doubling, while
// the stream really produces bytes.
constexpr size_t kFirstChunk = size_t(1) << 20;
constexpr size_t kPlausibleRatio = 1024;

// The header's dictionary size is not trusted either: a dictionary larger
// than the whole output is never used, so it is cut to the output size, and
// a decoder that would still need more than this is refused.
constexpr uint64_t kMaxDecoderMemory = uint64_t(1) << 30;
constexpr uint32_t kMinDictSize = 4096;

bool fastOptions(lzma_options_lzma& opt)
{
    if (lzma_lzma_preset(&opt, 0))
        return false;
    opt.dict_size = kDictSize;
    opt.lc = 3;
    opt.lp = 0;
    opt.pb = 2;
    opt.nice_len = 32;
    opt.ext_flags = 0; // no end marker: the header carries the size
    return true;
}

} // namespace

std::string compress(const unsigned char* data, size_t size)
{
    if (!data)
        size = 0;
    lzma_options_lzma opt {};
    if (!fastOptions(opt))
        return {};
    lzma_set_ext_size(opt, uint64_t(size));
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &opt}, {LZMA_VLI_UNKNOWN, nullptr}};

    std::string out;
    try {
        const size_t space = size + size / 3 + 128;
        out.assign(kHeaderSize + space, '\0');
        size_t written = 0;
        auto* dst = reinterpret_cast<uint8_t*>(out.data());
        if (lzma_raw_buffer_encode(filters, nullptr, data, size, dst + kHeaderSize, &written, space)
            != LZMA_OK)
            return {};

        // Properties as LzmaLib writes them: (pb * 5 + lp) * 9 + lc, then the
        // dictionary size.
        dst[0] = static_cast<uint8_t>((opt.pb * 5 + opt.lp) * 9 + opt.lc);
        for (int i = 0; i < 4; ++i)
            dst[1 + i] = static_cast<uint8_t>(opt.dict_size >> (8 * i));
        for (int i = 0; i < 8; ++i)
            dst[5 + i] = static_cast<uint8_t>(uint64_t(size) >> (8 * i));
        out.resize(kHeaderSize + written + kTrailerSize, '\0');
        std::fill(out.end() - kTrailerSize, out.end(), '\0');
        out.shrink_to_fit();
    } catch (const std::bad_alloc&) {
        return {};
    }
    return out;
}

std::string decompress(const unsigned char* data, size_t size)
{
    if (!data || size < kHeaderSize)
        return {};
    uint64_t expected = 0;
    for (int i = 0; i < 8; ++i)
        expected |= uint64_t(data[5 + i]) << (8 * i);
    if (expected == 0 || expected > std::string().max_size())
        return {};

    lzma_filter props {LZMA_FILTER_LZMA1EXT, nullptr};
    if (lzma_properties_decode(&props, nullptr, data, 5) != LZMA_OK)
        return {};
    auto* opt = static_cast<lzma_options_lzma*>(props.options);
    opt->ext_flags = 0;
    lzma_set_ext_size(*opt, expected);
    const uint32_t headerDict = opt->dict_size;
    if (opt->dict_size > expected)
        opt->dict_size = std::max<uint32_t>(kMinDictSize, static_cast<uint32_t>(expected));
    lzma_filter filters[2] = {props, {LZMA_VLI_UNKNOWN, nullptr}};
    const uint64_t memory = lzma_raw_decoder_memusage(filters);
    if (memory == UINT64_MAX || memory > kMaxDecoderMemory) {
        free(props.options);
        Logger(LogLevel::Error, "Utils",
               "(%s:%d) lzma decompress failed: a dictionary of %u bytes is too large",
               "algorithm/lzma", __LINE__, headerDict);
        return {};
    }

    lzma_stream strm = LZMA_STREAM_INIT;
    lzma_ret ret = lzma_raw_decoder(&strm, filters);
    free(props.options); // the decoder keeps its own copy
    if (ret != LZMA_OK)
        return {};

    std::string out;
    bool ok = false;
    try {
        const size_t total = static_cast<size_t>(expected);
        const size_t streamLen = size - kHeaderSize;
        const size_t plausible = streamLen > (SIZE_MAX - kFirstChunk) / kPlausibleRatio
            ? SIZE_MAX
            : kFirstChunk + streamLen * kPlausibleRatio;
        out.resize(std::min(total, plausible));
        strm.next_in = data + kHeaderSize;
        strm.avail_in = streamLen;
        for (;;) {
            const size_t produced = static_cast<size_t>(strm.total_out);
            if (produced == out.size() && produced < total)
                out.resize(std::min(total, std::max(out.size() * 2, kFirstChunk)));
            strm.next_out = reinterpret_cast<uint8_t*>(out.data()) + produced;
            strm.avail_out = out.size() - produced;
            ret = lzma_code(&strm, LZMA_FINISH);
            if (strm.total_out == total && (ret == LZMA_OK || ret == LZMA_STREAM_END)) {
                ok = true;
                break;
            }
            // A stream that ends before the promised size stops with
            // LZMA_BUF_ERROR once no progress is possible.
            if (ret != LZMA_OK)
                break;
        }
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    lzma_end(&strm);
    if (!ok)
        return {};
    out.resize(static_cast<size_t>(expected));
    return out;
}

} // namespace utils::algorithm::lzma
