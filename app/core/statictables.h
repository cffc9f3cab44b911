#pragma once

// Constant tables and strings that the rest of the program reads by name or
// index. All are built before the entry runs and never change afterwards.

#include <QList>
#include <QMap>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <span>

// ---- SVG colours -----------------------------------------------------------

struct SvgNamedColor
{
    const char *name; // lower case
    QRgb rgb;         // always opaque
};

std::span<const SvgNamedColor> svgNamedColors();

// The release channel table is releaseChannels() beside the version
// (app/appversion.h), its one reader.

// ---- Theme file keys -------------------------------------------------------

// Index = palette colour role of the toolkit (0..20).
std::span<const char *const> themePaletteRoleNames();
// Index = workspace colour number of the theme.
std::span<const char *const> themeWorkspaceColorNames();

// ---- Editing cursors -------------------------------------------------------

struct EditCursorEntry
{
    int number;
    const char *image; // null for the slot that keeps the system text cursor
    int hotX;
    int hotY;
};

constexpr int editCursorCount = 17;
constexpr int editCursorTextSlot = 14;
constexpr int editCursorArrowSlot = 16;

std::span<const EditCursorEntry> editCursorTable();

// ---- Canvas ----------------------------------------------------------------

// Dash and gap lengths in pen widths, as QPen::setDashPattern takes them:
// array copies, selected outlines (plain and in groups), tool layers (plain
// and in groups), the cross-hair, the centre cross.
const QList<QList<qreal>> &canvasDashPatterns();

// ---- Material test ---------------------------------------------------------

// What the values of a limit row are measured in.
enum MaterialTestUnitKind : int32_t {
    MaterialTestUnitSpeed = 0,
    MaterialTestUnitLength = 1,
    MaterialTestUnitKilohertz = 2,
    MaterialTestUnitPercent = 3,
    MaterialTestUnitNanoseconds = 4,
    MaterialTestUnitNone = 5,
};

// The parameters a material test varies: the keys of materialTestParamNames
// and the row positions of both limit tables.
enum MaterialTestParam : int32_t {
    MaterialTestSpeed = 0,
    MaterialTestPower = 1,
    MaterialTestInterval = 2,
    MaterialTestPasses = 3,
    MaterialTestFrequency = 4,
    MaterialTestQPulse = 5,
};

struct MaterialTestLimit
{
    float minimum;
    float maximum;
    float step;
    int32_t decimals;
    float rangeStart;
    float rangeEnd;
    int32_t unitKind; // MaterialTestUnitKind
    const char *name; // stays empty
};

std::span<const MaterialTestLimit> materialTestLimitsGalvo();
std::span<const MaterialTestLimit> materialTestLimitsLaser();

const QMap<int, QString> &materialTestParamNames();
const QMap<int, QString> &materialTestFieldNames();

// ---- Galvo laser sources and configuration import --------------------------

const QMap<int, QString> &fiberSourceNames();
const QMap<int, bool> &fiberSourceSupported();
// Imported "Laser_FiberType" -> program source number (absent: -1 at the import).
const QMap<int, int> &importedFiberSource();
const QMap<int, QString> &laserTypeNames();
// Imported "Laser_Type" -> program laser type (absent: -1 at the import).
const QMap<int, int> &importedLaserType();

const QStringList &tvkConfigSummaryKeys();
const QStringList &ezcadConfigSummaryKeys();

// ---- Network modules -------------------------------------------------------

std::span<const char *const> networkModuleMacPrefixes();
// Case-sensitive: the prefixes are lower case, as the neighbour tables print them.
bool isNetworkModuleAddress(const QString &hardwareAddress);

// ---- Cameras ---------------------------------------------------------------

struct CameraProduct
{
    const char *name;
    float aspect;              // width / height
    float fieldWidthPerHeight; // field width per unit of mounting height
    const char *pageUrl;
};

std::span<const CameraProduct> cameraProducts();

// ---- Custom G-code character sets ------------------------------------------

const QString &gcodeLetterChars();       // the 52 ASCII letters
const QString &gcodeIdentifierChars();   // underscore and the lower-case letters
const QString &gcodeBracketLetterChars(); // "([\" and the 52 letters

// ---- Single constants ------------------------------------------------------

const QString &productName();
const QString &serialPortPrefix();
extern const double appPi;
const QString &defaultProfileKey();
const QString &defaultProfileName();
const QString &defaultProfileIcon();
const QString &showAtStartKey();
const QStringList &bundleTextKeys();
const QStringList &bundleNumberKeys();
const QString &invalidAddressText();

const QString &mainWindowBaseStyleSheet();
// Check boxes drawn as on/off switches (16 x 16 pictures); the window's base
// sheet holds it, and dialogs of their own switches set it.
const QString &switchCheckBoxStyleSheet();
