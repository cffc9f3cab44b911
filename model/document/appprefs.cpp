// The preferences as one JSON object, for the support-data text that start-up
// builds once the main window exists, and the values the current device
// keeps in its own settings.

#include "model/document/appprefs.h"

#include "app/core/jsonnumber.h"
#include "model/layers/layerpalette.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QJsonValue>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <type_traits>

namespace {

// Null means the input method is asked.
InputDirectionReader g_inputDirectionReader = nullptr;

LaserDevice *currentDevice()
{
    return appState().device;
}

// The device's answer for key when it has one of the right type; it then
// becomes the preference.
template <class T>
T deviceFirst(const char *key, T &field)
{
    if (LaserDevice *device = currentDevice()) {
        // Read into a local first, so a failed lookup cannot disturb the preference.
        T value{};
        bool found = false;
        if constexpr (std::is_same_v<T, bool>)
            found = device->getSettingBool(key, value);
        else if constexpr (std::is_same_v<T, int32_t>)
            found = device->getSettingInt(key, value);
        else
            found = device->getSettingFloat(key, value);
        // The preference therefore follows the last device that answered. If one device gives a
        // GridSnap of 2 and the next current device has no such key, the getter still returns 2.
        // Unlike units(), nothing is written to the device that lacks the key.
        if (found)
            field = value;
    }
    return field;
}

// Field and value share one template type, so a setter's argument must match its member exactly.
// The preference is stored before the device is looked up and so takes effect without one.
template <class T>
void storeBoth(const char *key, T &field, T value)
{
    field = value;
    LaserDevice *device = currentDevice();
    if (!device)
        return;
    if constexpr (std::is_same_v<T, bool>)
        device->setSettingBool(key, value);
    else if constexpr (std::is_same_v<T, int32_t>)
        device->setSettingInt(key, value);
    else
        device->setSettingFloat(key, value);
}

} // namespace

// defaultThemeName copies themeName, which works because themeName is declared first in the class;
// members are initialised in declaration order, not in the order of this list.
AppPrefs::AppPrefs()
    : themeName(tr("System Theme", "Match Operating System color theme / palette")),
      defaultThemeName(themeName)
{
}

// Works on a full copy of the source, puts this record's run-time fields back into it, then moves
// the result in. A new run-time field has to be added to the list below, or reading a file will
// reset it.
AppPrefs &AppPrefs::operator=(const AppPrefs &other)
{
    if (this == &other)
        return *this;
    AppPrefs copy(other);
    // Run-time state of this record that a file's record must not replace.
    copy.highDpi = highDpi;
    copy.toolButtonStepMinHDPI = toolButtonStepMinHDPI;
    copy.toolButtonStepMaxHDPI = toolButtonStepMaxHDPI;
    copy.fontStepMinHDPI = fontStepMinHDPI;
    copy.fontStepMaxHDPI = fontStepMaxHDPI;
    copy.themeNameList = themeNameList;
    copy.themePaths = themePaths;
    copy.defaultThemeName = defaultThemeName;
    copy.themeChanged = themeChanged;
    copy.calibrationAxis = calibrationAxis;
    copy.calibrationValues = calibrationValues;
    copy.useImageCache = useImageCache;
    copy.axisReversedX = axisReversedX;
    copy.axisReversedY = axisReversedY;
    copy.nestServiceUrl = nestServiceUrl;
    // A source that does not store the handle flags has nothing to say about them, so the ones in
    // use are kept.
    if (!other.saveDragHandleStates) {
        copy.showScaleHandles = showScaleHandles;
        copy.showMoveHandles = showMoveHandles;
        copy.showRotateHandles = showRotateHandles;
        copy.showShearHandles = showShearHandles;
    }
    // The move hands this record's old devices to copy, which frees them.
    *this = std::move(copy);
    // The palette holds its own switch, which the member-wise move does not touch. It has to be
    // set after the move, when looseColorMatch has its new value.
    setPaletteLooseColorMatch(looseColorMatch);
    return *this;
}

void setInputDirectionReader(InputDirectionReader reader)
{
    g_inputDirectionReader = reader;
}

bool inputLocaleIsRightToLeft()
{
    // Asked before the application check, so an installed reader also answers when no
    // QGuiApplication exists.
    if (g_inputDirectionReader)
        return g_inputDirectionReader();
    if (!qGuiApp)
        return false;
    return QGuiApplication::inputMethod()->locale().textDirection() == Qt::RightToLeft;
}

// The current device is looked up on every call, so a change of device shows at the next read.
// Each key must be spelled as in the matching setter below.
int32_t AppPrefs::alignH() const { return deviceFirst("AlignH", m_alignH); }
int32_t AppPrefs::alignV() const { return deviceFirst("AlignV", m_alignV); }
int32_t AppPrefs::cutOrigin() const { return deviceFirst("CutOrigin", m_cutOrigin); }
int32_t AppPrefs::gridShade() const { return deviceFirst("GridShade", m_gridShade); }
float AppPrefs::gridSpacing() const { return deviceFirst("GridSpacing", m_gridSpacing); }
float AppPrefs::gridSnap() const { return deviceFirst("GridSnap", m_gridSnap); }
bool AppPrefs::gridSnapEnabled() const { return deviceFirst("GridSnapEnabled", m_gridSnapEnabled); }
float AppPrefs::objSnap() const { return deviceFirst("ObjSnap", m_objSnap); }
bool AppPrefs::objSnapEnabled() const { return deviceFirst("ObjSnapEnabled", m_objSnapEnabled); }
float AppPrefs::clickSelTolerance() const { return deviceFirst("ClickSelTolerance", m_clickSelTolerance); }
float AppPrefs::supportHeight() const { return deviceFirst("SupportHeight", m_supportHeight); }

void AppPrefs::setAlignH(int32_t v) { storeBoth("AlignH", m_alignH, v); }
void AppPrefs::setAlignV(int32_t v) { storeBoth("AlignV", m_alignV, v); }
void AppPrefs::setCutOrigin(int32_t v) { storeBoth("CutOrigin", m_cutOrigin, v); }
void AppPrefs::setGridShade(int32_t v) { storeBoth("GridShade", m_gridShade, v); }
void AppPrefs::setGridSpacing(float v) { storeBoth("GridSpacing", m_gridSpacing, v); }
void AppPrefs::setGridSnap(float v) { storeBoth("GridSnap", m_gridSnap, v); }
void AppPrefs::setGridSnapEnabled(bool v) { storeBoth("GridSnapEnabled", m_gridSnapEnabled, v); }
void AppPrefs::setObjSnap(float v) { storeBoth("ObjSnap", m_objSnap, v); }
void AppPrefs::setObjSnapEnabled(bool v) { storeBoth("ObjSnapEnabled", m_objSnapEnabled, v); }
void AppPrefs::setClickSelTolerance(float v) { storeBoth("ClickSelTolerance", m_clickSelTolerance, v); }
void AppPrefs::setSupportHeight(float v) { storeBoth("SupportHeight", m_supportHeight, v); }

// A device without "Units" is given the default and answers for itself from then on, so a later
// setDefaultUnits no longer changes what it shows.
int32_t AppPrefs::units() const
{
    LaserDevice *device = currentDevice();
    int32_t mode = 0;
    if (device && device->getSettingInt("Units", mode)) {
        m_currentUnits = mode;
    } else {
        m_currentUnits = m_defaultUnits;
        if (device)
            device->setSettingInt("Units", m_currentUnits);
    }
    return m_currentUnits;
}

// The default units are left alone. With no device the mode lasts until the next units() call,
// which goes back to the default.
void AppPrefs::setUnits(int32_t mode)
{
    m_currentUnits = mode;
    if (LaserDevice *device = currentDevice())
        device->setSettingInt("Units", mode);
}

void AppPrefs::mirrorAnchors(int32_t &h, int32_t &v) const
{
    // Code 1, the centre, is its own mirror image and passes through, as does any other value.
    // Swapping twice restores the original code, so codes must be mirrored exactly once.
    auto swap = [](int32_t &code) {
        if (code == 0)
            code = 2;
        else if (code == 2)
            code = 0;
    };
    if (mirrorX)
        swap(h);
    if (mirrorY)
        swap(v);
}

Point2 AppPrefs::anchorPoint(const Rect2 &rect) const
{
    return anchorPoint(rect, alignH(), alignV());
}

// Takes unmirrored codes, since it mirrors them itself; h and v are copies, so the caller's stay
// as they were. With mirrorX set, codes 0 and 1 pick the point for 2 and 1.
Point2 AppPrefs::anchorPoint(const Rect2 &rect, int32_t h, int32_t v) const
{
    // Mirroring an offset from the centre is choosing the opposite side.
    mirrorAnchors(h, v);
    return rect.anchorPoint(h, v);
}

void AppPrefs::snapToGrid(Point2 &p) const
{
    // Fetched once, so both axes use the same step. A step of 0 must leave here, because dividing
    // by it would give no usable coordinate.
    const float step = gridSnap();
    if (step == 0.0f || !gridSnapEnabled())
        return;
    // With a step of 2.5, 3.8 is 1.52 steps and goes to 5, while 3.7 is 1.48 steps and goes to
    // 2.5.
    p.x = std::round(p.x / step) * step;
    p.y = std::round(p.y / step) * step;
}

// Meant to run on top of existing values: a missing key changes nothing, so a partial object works
// as an overlay.
void AppPrefs::readWindowKeys(const QJsonObject &json)
{
    // A state text with anything but hex digit pairs would restore as
    // noise; it reads as no state, which keeps the form's arrangement.
    const QJsonValue state = json.value(QLatin1String("WindowState"));
    if (state.isString()) {
        const QByteArray hex = state.toString().toLatin1();
        // QByteArray::fromHex skips characters that are not hex digits instead of failing, so the
        // text has to be checked beforehand.
        const bool valid = hex.size() % 2 == 0 && std::all_of(hex.cbegin(), hex.cend(), [](char c) {
                               // isxdigit is undefined for negative values, which a plain char
                               // above 127 can be.
                               return std::isxdigit(static_cast<unsigned char>(c));
                           });
        windowState = valid ? QByteArray::fromHex(hex) : QByteArray();
    } else if (!state.isUndefined() && !state.isNull()) {
        // A value of another type, such as a number, drops the stored state; an absent or null key
        // keeps it.
        windowState.clear();
    }
    const std::pair<const char *, float *> numbers[] = {
        {"WindowPosX", &windowPosX}, {"WindowPosY", &windowPosY},
        {"WindowSizeX", &windowSizeX}, {"WindowSizeY", &windowSizeY}};
    for (const auto &[key, field] : numbers)
        readJsonNumber(json.value(QLatin1String(key)), QLatin1String(key), *field);
    const QJsonValue maximised = json.value(QLatin1String("WindowIsMaximized"));
    if (maximised.isBool())
        windowIsMaximized = maximised.toBool();
}

QJsonObject AppPrefs::toJson() const
{
    QJsonObject o;
    auto &self = const_cast<AppPrefs &>(*this); // the rows hand out fields; nothing is changed
    for (const auto &k : boolKeys())
        o.insert(QLatin1String(k.key), k.field(self));
    for (const auto &k : intKeys())
        o.insert(QLatin1String(k.key), k.field(self));
    // Widening to double is exact, so converting back gives the same float, though the text shows
    // more digits: 0.05f appears as about 0.0500000007.
    for (const auto &k : floatKeys())
        o.insert(QLatin1String(k.key), double(k.field(self)));
    for (const auto &k : stringKeys())
        o.insert(QLatin1String(k.key), k.field(self));
    if (saveDragHandleStates) {
        for (const auto &k : handleKeys())
            o.insert(QLatin1String(k.key), k.field(self));
    }
    // Two hex digits per byte, so the bytes 00 and ff become "00ff", a form that passes the check
    // in readWindowKeys.
    o.insert(QStringLiteral("WindowState"), QString::fromLatin1(windowState.toHex()));
    o.insert(QStringLiteral("WindowPosX"), double(windowPosX));
    o.insert(QStringLiteral("WindowPosY"), double(windowPosY));
    o.insert(QStringLiteral("WindowSizeX"), double(windowSizeX));
    o.insert(QStringLiteral("WindowSizeY"), double(windowSizeY));
    o.insert(QStringLiteral("WindowIsMaximized"), windowIsMaximized);
    return o;
}
