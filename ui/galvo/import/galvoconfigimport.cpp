// Reading the configuration and the pen library, converting the values and
// writing them into the new device.

#include "ui/galvo/import/galvoconfigimport.h"

#include "CoreGui/laser/devicesetup.h"
#include "CoreGui/laser/galvo/galvosettings.h"
#include "model/document/laserdevice.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonValue>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Imports a galvo configuration in two stages. read() collects the key=value lines from the
// format's section into values, and for EZCad adds defaults from the pen library. applyTo() then
// goes through the field table, converts each value that was found and writes it into the device.
// Converting the laser type also sets flags that applyTo() needs after that loop. read() resets
// the correction file state, so a correction file has to be accepted between the two calls.
const char kPenLibraryName[] = "MarkParam.lib";
const char kPenLibraryFolder[] = "PARAM";

QString invalidConfigMessage(GalvoConfigFormat format)
{
    return format == GalvoConfigFormat::Velmora ? QStringLiteral("Invalid Velmora Config!")
                                                : QStringLiteral("Invalid EZCad Config!");
}

// A number from the file; infinities and NaN count as no number, so they
// never reach a setting.
bool parseFloat(const QString &text, float &out)
{
    bool ok = false;
    const float v = text.toFloat(&ok);
    // On failure out is left as it was.
    if (!ok || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// Truncated toward zero and kept inside int, so a huge library value cannot
// overflow the conversion.
int truncatedInt(double v)
{
    const double t = std::trunc(v);
    // Compared as doubles before the cast, because casting a double outside the int range is
    // undefined. 1e12 gives the largest int, and -2.7 gives -2.
    if (t >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (t <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(t);
}

// One pen default: the library key it is read from, whether it is stored as a float or a truncated
// int, the number used when the key is missing or not numeric, and the name it gets in values.
// applyTo finds it only if the field table has that name as a config key.
struct PenDefault
{
    const char *libraryKey;
    bool isFloat;
    double fallback;
    const char *settingKey;
};

const PenDefault kPenDefaults[] = {
    {"STARTTC", false, 100, "Default_LaserOn_TC"},
    {"LASEROFFTC", false, 100, "Default_LaserOff_TC"},
    {"ENDTC", false, 100, "Default_End_TC"},
    {"POLYTC", false, 100, "Default_Polygon_TC"},
    {"JUMPSPEED", true, 4000, "Default_JumpSpeed"},
    {"m_nMinJumpDelayTCUs", false, 100, "Default_MinJumpDelay"},
    {"m_nMaxJumpDelayTCUs", false, 200, "Default_MaxJumpDelay"},
    {"m_dJumpLengthLimit", true, 10, "Default_MaxJumpDistance"},
};

} // namespace

// For /ez/plug/a.cfg the pen library is looked for from /ez with EZCad and from /ez/plug with
// Velmora: in the PARAM folder if there is one, otherwise directly in that place.
GalvoConfigImport::GalvoConfigImport(GalvoConfigFormat format, const QString &path)
    : configPath(path), m_format(format)
{
    const QFileInfo info(path);
    QDir base = info.absoluteDir();
    if (format == GalvoConfigFormat::EZCad)
        base.setPath(QFileInfo(base.absolutePath()).absolutePath()); // the folder's parent
    // QDir::exists also answers true for a plain file of that name, hence the second test.
    const QString folder = base.exists(kPenLibraryFolder) && QFileInfo(base.filePath(kPenLibraryFolder)).isDir()
                               ? base.filePath(kPenLibraryFolder)
                               : base.absolutePath();
    penLibraryPath = QFileInfo(QDir(folder).filePath(kPenLibraryName)).absoluteFilePath();
    sectionName = format == GalvoConfigFormat::Velmora ? QStringLiteral("[default]") : QStringLiteral("[LMC_CFG]");
    for (const ConfigFieldRow &row : fieldTable(format))
        fields.insert(QString::fromLatin1(row.configKey), row.def);
}

// False means the file did not open or has no such section. values then still holds what an
// earlier read left, as it is cleared only once the section was found, while the correction file
// state is already reset.
bool GalvoConfigImport::read()
{
    corEnabled = corAccepted = false;
    corCopyPath.clear();

    QFile file(configPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug().noquote() << invalidConfigMessage(m_format);
        return false;
    }
    QMap<QString, QString> texts;
    bool inSection = false;
    QTextStream in(&file);
    QString line;
    while (in.readLineInto(&line)) {
        // From the section line on, each line to the end of the file is examined, and a repeated
        // key keeps its last value.
        if (!inSection) {
            // Tested before trimming: an indented section line is not one.
            inSection = line.startsWith(sectionName);
            continue;
        }
        // A line counts only with exactly one equals sign. Just the ends of the line are trimmed,
        // so a space before the sign stays part of the key.
        const QStringList parts = line.trimmed().split(QLatin1Char('='), Qt::KeepEmptyParts);
        if (parts.size() == 2)
            texts.insert(parts[0], parts[1]);
    }
    file.close();
    if (!inSection) {
        qDebug().noquote() << invalidConfigMessage(m_format);
        return false;
    }

    values.clear();
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        float v = 0.0f;
        if (parseFloat(it.value(), v))
            values.insert(it.key(), v);
        else if (it.key() == QLatin1String("CORFILE") || fields.value(it.key()).keyIs(kSizeKey))
            values.insert(it.key(), it.value()); // a field size that is no number is reported, not taken

    }
    // The result is ignored on purpose of the flow: without a readable library the import still
    // succeeds and the pen defaults are absent from values.
    if (m_format == GalvoConfigFormat::EZCad)
        readPenDefaults();
    return true;
}

// Adds the file's sections to out, replacing one of the same name. Keys before the first section
// line go under "untitled", and a section without keys is not stored. If the file cannot be
// opened, out stays unchanged.
bool readIniFile(const QString &path, QJsonObject &out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug().noquote() << "Couldn't open" << path << "for reading";
        return false;
    }
    QString name = QStringLiteral("untitled");
    QJsonObject section;
    QJsonObject sections = out;
    QTextStream in(&file);
    QString raw;
    while (in.readLineInto(&raw)) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')) && line.size() >= 2) {
            // A section is stored when the next one begins; the last has no successor and is
            // stored after the loop.
            if (!section.isEmpty())
                sections.insert(name, section);
            name = line.mid(1, line.size() - 2);
            section = QJsonObject();
            continue;
        }
        const QStringList parts = line.split(QLatin1Char('='), Qt::KeepEmptyParts);
        if (parts.size() != 2)
            continue;
        bool ok = false;
        const double v = parts[1].toDouble(&ok);
        // "SPEED=500" becomes the number 500 and "NAME=abc" stays text. So does "nan", as JSON has
        // no number for it.
        if (ok && std::isfinite(v))
            section.insert(parts[0], v);
        else
            section.insert(parts[0], parts[1]);
    }
    if (!section.isEmpty())
        sections.insert(name, section);
    out = sections;
    return true;
}

bool GalvoConfigImport::readPenDefaults()
{
    QJsonObject library;
    if (!readIniFile(penLibraryPath, library))
        return false;
    const QJsonValue defaults = library.value(QStringLiteral("Default"));
    // Without a Default section nothing is inserted. The fallbacks fill only keys missing from a
    // section that exists: no STARTTC gives 100, while 250.9 gives 250.
    if (!defaults.isObject())
        return true;
    const QJsonObject section = defaults.toObject();
    for (const PenDefault &d : kPenDefaults) {
        const QJsonValue v = section.value(QLatin1String(d.libraryKey));
        const double number = v.isDouble() ? v.toDouble() : d.fallback;
        if (d.isFloat)
            values.insert(QLatin1String(d.settingKey), float(number));
        else
            values.insert(QLatin1String(d.settingKey), truncatedInt(number));
    }
    return true;
}

QVariant GalvoConfigImport::convertValue(const QVariant &value, const ConfigFieldDef &def)
{
    // A number past what the galvo settings hold (a scale of 0 puts every
    // mark on one line) is taken at the nearest end, and the summary says so.
    const QVariant v = convertUnheld(value, def);
    const GalvoSettingsKey *key = findGalvoSettingsKey(QLatin1String(def.settingKey));
    // Only Float and Int fields with an entry among the galvo settings keys are held to a range;
    // everything else, a refused value included, passes as converted.
    if (!key || !v.isValid() || (def.kind != ConfigFieldKind::Float && def.kind != ConfigFieldKind::Int))
        return v;
    bool ok = false;
    const double d = v.toDouble(&ok);
    // A conversion past the float range (ms to µs, a pen library's value)
    // is past the box as well: the nearest end, never infinity.
    const double held = heldGalvoValue(*key, d, std::clamp(d, key->low, key->high));
    if (!ok)
        return v;
    // An invalid result tells applyField to leave the device's setting alone.
    if (!std::isfinite(held))
        return QVariant();
    // A number already in range is returned untouched, keeping its own type.
    if (held == d)
        return v;
    return def.kind == ConfigFieldKind::Int ? QVariant(int(held)) : QVariant(float(held));
}

// Besides converting, this records the laser type of a Velmora file in isCO2, isFiber, isMOPA and
// isUV. A key that no branch names is returned as it came.
QVariant GalvoConfigImport::convertUnheld(const QVariant &value, const ConfigFieldDef &def)
{
    const bool velmora = m_format == GalvoConfigFormat::Velmora;
    if (def.keyIs("Laser_FiberType"))
        return velmora ? value.toInt() : ezcadFiberType(value.toInt());
    if (def.keyIs(kSizeKey)) {
        // A blank, a word or a size the device dialog could not hold is no
        // field: 0 mm would put every mark of a job on the field centre.
        const bool fromCorrection = corAccepted && corFieldSize > 0.0f;
        // Starts true for an accepted correction file, because its size needs no parsing and
        // toFloat then never sets the flag.
        bool ok = fromCorrection;
        const float size = fromCorrection ? corFieldSize : value.toFloat(&ok);
        return ok && LaserDevice::isBedSize(size) ? QVariant(size) : QVariant();
    }
    if (def.keyIs("Laser_Type")) {
        if (!velmora)
            return ezcadLaserType(value.toInt());
        // Type 3 and the default both give setting 1, as does type 2; isMOPA is what lets applyTo
        // tell type 3 apart.
        switch (value.toInt()) {
        case 0:
            isCO2 = true;
            return 0;
        case 2:
            isFiber = true;
            isMOPA = false;
            return 1;
        case 3:
            isFiber = isMOPA = true;
            return 1;
        case 4:
            isUV = true;
            return 2;
        case 5:
            isFiber = true;
            return 3;
        default:
            isFiber = true;
            return 1;
        }
    }
    // A percentage becomes a factor: 101.5 gives 1.015.
    if (def.keyIs("Galvo_1_Scale") || def.keyIs("Galvo_2_Scale"))
        return value.toFloat() / 100.0f;
    // The file holds a flag, the setting a multiplier: any nonzero number gives -1, and 0 gives 1.
    if (def.keyIs("Galvo_1_Sign") || def.keyIs("Galvo_2_Sign"))
        return value.toFloat() != 0.0f ? -1.0f : 1.0f;
    if (def.keyIs("Laser_OpenMODelay"))
        return value.toFloat() * 1000.0f;
    // Divided by a thousand, so 20000 is stored as 20.
    if (def.keyIs("Laser_MinFreq") || def.keyIs("Laser_MaxFreq") || def.keyIs("Laser_TickleFreq"))
        return value.toFloat() / 1000.0f;
    // The flag runs the other way in the file: 0 becomes true. The BitHigh keys below are inverted
    // too.
    if (def.keyIs("Galvo_1_is_X"))
        return value.toInt() == 0;
    if (def.keyEndsWith("BitHigh"))
        return !value.toBool();
    if (def.keyIs("Laser_CO2FPKStart") || def.keyIs("Laser_CO2FPKIncrement"))
        return value.toFloat();
    return value;
}

void GalvoConfigImport::applyField(const QVariant &value, const ConfigFieldDef &def, WizardDeviceSetup &device)
{
    const QString key = QLatin1String(def.settingKey);
    if (def.keyIs("Laser_FiberType")) {
        device.settings.insert(key, convertValue(value, def).toInt());
        return;
    }
    if (def.keyIs(kSizeKey)) {
        // Refused, the device keeps the size it has.
        const QVariant size = convertValue(value, def);
        if (size.isValid())
            device.width = device.height = size.toFloat();
        return;
    }
    if (def.keyIs("CorrectionFile")) {
        // Without an accepted file the device keeps its own correction file entry.
        if (corAccepted)
            device.settings.insert(key, corCopyPath);
        return;
    }
    if (def.keyIs("EnableCorFile"))
        return; // the switch only steers the copy of the file
    const QVariant v = convertValue(value, def);
    // No number a setting could hold: the device keeps its own.
    if (!v.isValid())
        return;
    // The field's kind fixes the JSON type that is stored. Float values are rounded to float
    // precision before being widened to double.
    switch (def.kind) {
    case ConfigFieldKind::Bool:
        device.settings.insert(key, v.toBool());
        break;
    case ConfigFieldKind::Float:
        device.settings.insert(key, double(v.toFloat()));
        break;
    case ConfigFieldKind::Int:
        device.settings.insert(key, v.toInt());
        break;
    case ConfigFieldKind::String:
        device.settings.insert(key, v.toString());
        break;
    }
}

// A field absent from the file is skipped, so the device keeps the setting it came with.
void GalvoConfigImport::applyTo(WizardDeviceSetup &device)
{
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        const auto found = values.constFind(it.key());
        if (found != values.cend())
            applyField(found.value(), it.value(), device);
    }
    // What follows applies to Velmora files only; an EZCad device is complete after the field
    // loop.
    if (m_format == GalvoConfigFormat::EZCad)
        return;

    // Tested before isFiber, since type 3 sets both flags. This runs after the loop and so
    // replaces a fiber type written from the file.
    if (isMOPA)
        device.settings.insert(QStringLiteral("Laser_FiberType"), 1); // JPT
    else if (isFiber)
        device.settings.insert(QStringLiteral("Laser_FiberType"), 0); // RAYCUS

    // The Velmora lens keys name X and Y; the settings name galvo 1 and 2.
    // A missing or non-boolean axis flag means no exchange, a missing value
    // the setting's default.
    const QJsonValue galvo1IsX = device.settings.value(QStringLiteral("Galvo_1_is_X"));
    // A file value of 1 was stored as false and leads to the exchange; 0 was stored as true and
    // ends here.
    if (!galvo1IsX.isBool() || galvo1IsX.toBool())
        return;
    static const char *const kPairs[] = {"Sign", "Scale", "Bulge", "Skew", "Trapezoid"};
    for (const char *name : kPairs) {
        const QString k1 = QStringLiteral("Galvo_1_%1").arg(QLatin1String(name));
        const QString k2 = QStringLiteral("Galvo_2_%1").arg(QLatin1String(name));
        // Both values are read before either is written, otherwise the second would get its own
        // value back. Signs of 1 and -1 become -1 and 1.
        const float v1 = float(device.settings.value(k1).toDouble(1.0));
        const float v2 = float(device.settings.value(k2).toDouble(1.0));
        device.settings.insert(k1, double(v2));
        device.settings.insert(k2, double(v1));
    }
}
