// The colour table singleton and the table's JSON form.

#include "param/colormgr.h"

#include "param/paramlog.h"
#include "param/serirule.h"

#include <climits>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>

namespace {

constexpr const char *kSource = "colormgr";

struct Slot {
    std::mutex mutex;
    std::shared_ptr<ColorMgr> mgr;
};

Slot &slot()
{
    static Slot *s = new Slot; // outlives every user at exit
    return *s;
}

// Numbers a colour array supplies, by mode 1 to 7.
constexpr size_t kComponents[8] = {0, 1, 3, 4, 3, 4, 4, 4};

// The leading decimal number of a member name, 0 when there is none, held
// to the 32-bit range instead of overflowing.
int32_t indexOf(const std::string &name)
{
    const long long v = std::strtoll(name.c_str(), nullptr, 10);
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

utils::Color makeColor(uint8_t mode, const uint8_t (&b)[4])
{
    using utils::color_modes;
    switch (static_cast<color_modes>(mode)) {
    case color_modes::gray:
        return utils::Color(color_modes::gray, utils::color_values(b[0]));
    case color_modes::rgb:
        return utils::Color(color_modes::rgb, utils::rgb_t(b[0], b[1], b[2]));
    case color_modes::rgba:
        return utils::Color(color_modes::rgba, utils::rgba_t(b[0], b[1], b[2], b[3]));
    case color_modes::cmy:
        return utils::Color(color_modes::cmy, utils::cmy_t(b[0], b[1], b[2]));
    case color_modes::cmyk:
        return utils::Color(color_modes::cmyk, utils::cmyk_t(b[0], b[1], b[2], b[3]));
    case color_modes::hsl: // hue low byte first
        return utils::Color(color_modes::hsl, utils::hsl_t(uint16_t(b[0] | b[1] << 8), b[2], b[3]));
    default:
        return utils::Color(color_modes::hsv, utils::hsv_t(uint16_t(b[0] | b[1] << 8), b[2], b[3]));
    }
}

} // namespace

ColorMgr::ColorMgr() = default;
ColorMgr::ColorMgr(const ColorMgr &other) = default;
ColorMgr &ColorMgr::operator=(const ColorMgr &other) = default;
ColorMgr::ColorMgr(ColorMgr &&other) noexcept : m_colors(std::move(other.m_colors))
{
    other.m_colors.clear();
}
ColorMgr &ColorMgr::operator=(ColorMgr &&other) noexcept
{
    if (this != &other) {
        m_colors = std::move(other.m_colors);
        other.m_colors.clear();
    }
    return *this;
}
ColorMgr::~ColorMgr() = default;

std::shared_ptr<ColorMgr> ColorMgr::instance()
{
    std::shared_ptr<ColorMgr> mgr;
    {
        std::lock_guard<std::mutex> lock(slot().mutex);
        mgr = slot().mgr;
    }
    if (!mgr)
        PARAM_LOG(LogLevel::Error, kSource).write("please call ColorMgr::load() first");
    return mgr;
}

SdkError ColorMgr::load(param::InitParam)
{
    {
        std::lock_guard<std::mutex> lock(slot().mutex);
        if (!slot().mgr) {
            slot().mgr = std::shared_ptr<ColorMgr>(new (std::nothrow) ColorMgr);
            if (!slot().mgr) {
                PARAM_LOG(LogLevel::Error, kSource).write("not enough memory to initialize colorMgr");
                return SdkError::NoSpace;
            }
        }
    }
    PARAM_LOG(LogLevel::Debug, kSource).write("colorMgr loaded.");
    return SdkError::Success;
}

void ColorMgr::unload()
{
    {
        std::lock_guard<std::mutex> lock(slot().mutex);
        slot().mgr.reset();
    }
    PARAM_LOG(LogLevel::Debug, kSource).write("colorMgr unloaded.");
}

SdkError ColorMgr::load(const SeriObject &from)
{
    const uint8_t mode = from.load("mode", static_cast<unsigned char>(3));
    SeriObject colors(utils::JsonLoad::instance);
    const SdkError rc = from.getSeriObject("color", colors);
    if (rc != SdkError::Success)
        return seri::stops(rc) ? rc : SdkError::Success;
    if (mode < 1 || mode > 7) {
        PARAM_LOG(LogLevel::Warning, kSource).write("error color mode: ").write(unsigned(mode));
        return SdkError::ParseError;
    }

    std::unordered_map<int32_t, utils::Color> table;
    for (const std::string &name : colors.keys()) {
        SeriArray arr(utils::JsonLoad::instance);
        if (colors.getSeriArray(name.c_str(), arr) != SdkError::Success)
            continue;
        uint8_t b[4] = {0, 0, 0, static_cast<uint8_t>(mode == 3 ? 100 : 0)};
        bool ok = true;
        for (size_t i = 0; ok && i < kComponents[mode] && i < arr.size(); ++i)
            ok = arr.get(i, b[i]) == SdkError::Success;
        if (ok)
            table.insert_or_assign(indexOf(name), makeColor(mode, b));
    }
    m_colors.swap(table);
    return SdkError::Success;
}

SdkError ColorMgr::save(SeriObject &to) const
{
    SeriObject colors(utils::JsonSave::instance);
    for (const auto &[index, color] : m_colors) {
        const utils::rgba_t c = color.rgbaValue();
        SeriArray arr(utils::JsonSave::instance);
        arr.add(c.red);
        arr.add(c.green);
        arr.add(c.blue);
        arr.add(c.opacity);
        colors.setSeriArray(std::to_string(index).c_str(), std::move(arr));
    }
    return seri::Writer(to)
        .step([&] { return to.setSeriObject("color", std::move(colors)); })("mode",
                                                                             static_cast<uint8_t>(3));
}

std::shared_ptr<ColorMgr> ColorMgr::clone() const
{
    return std::make_shared<ColorMgr>(*this);
}

void ColorMgr::reset()
{
    m_colors.clear();
}

utils::Color &ColorMgr::at(uint64_t index)
{
    const auto key = static_cast<int32_t>(static_cast<uint32_t>(index));
    return m_colors.try_emplace(key, utils::Color::Transparent).first->second;
}

const utils::Color &ColorMgr::at(uint64_t index) const
{
    const auto key = static_cast<int32_t>(static_cast<uint32_t>(index));
    return m_colors.try_emplace(key, utils::Color::Transparent).first->second;
}
