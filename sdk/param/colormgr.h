#pragma once

// The colour table: colours by a signed 32-bit index, with a JSON form of a
// colour model ("mode") and one array of components per index ("color").

#include "param/initparam.h"
#include "param/param_global.h"
#include "param/seriobject.h"
#include "utils/color/color.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

class PARAM_API ColorMgr {
public:
    ColorMgr();
    ColorMgr(const ColorMgr &other);
    ColorMgr &operator=(const ColorMgr &other);
    ColorMgr(ColorMgr &&other) noexcept;
    ColorMgr &operator=(ColorMgr &&other) noexcept;
    ~ColorMgr();

    // Empty, after logging the mistake, before param::load and after unload.
    static std::shared_ptr<ColorMgr> instance();

    // "mode" (3 when missing) and "color"; a member that is no array of
    // 0-255 integers is skipped. ParseError for a mode outside 1 to 7.
    SdkError load(const SeriObject &from);
    // Every colour as RGBA, "mode" 3.
    SdkError save(SeriObject &to) const;

    std::shared_ptr<ColorMgr> clone() const;
    void reset();

    // The key is the index's low 32 bits as a signed number. An index
    // without a colour gains transparent white, through the const forms too.
    utils::Color &at(uint64_t index);
    const utils::Color &at(uint64_t index) const;
    utils::Color &operator[](uint64_t index) { return at(index); }
    const utils::Color &operator[](uint64_t index) const { return at(index); }

private:
    friend SdkError param::load(param::InitParam);
    friend void param::unload();

    static SdkError load(param::InitParam param);
    static void unload();

    mutable std::unordered_map<int32_t, utils::Color> m_colors;
};
