#pragma once

// Importing a new galvo device's settings from another marking program's
// configuration: a Velmora file for a TVK board or an EZCad "markcfg" file
// (with its pen library) for a JCZ board. The record reads the file, carries
// a named correction file into the settings folder, builds the summary page
// the user confirms, and writes the accepted values into the new device.
//
// Calling order: construct, read (stop when it fails), prepareCorrectionFile,
// summaryHtml; then, only with laserTypeError empty, empty the device's
// settings and applyTo. The Velmora apply step reads the laser family that
// the summary leaves. The files are outside input: anything from them that
// reaches the page is escaped.

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <span>

struct WizardDeviceSetup;

enum class GalvoConfigFormat { Velmora, EZCad };

enum class ConfigFieldKind { Bool = 0, Float = 1, Int = 2, String = 3 };

// One row of a format's field table.
struct ConfigFieldDef
{
    const char *settingKey = ""; // a galvo setting, or kSizeKey
    ConfigFieldKind kind = ConfigFieldKind::Float;
    const char *unit = "";  // UTF-8
    const char *label = ""; // translated in GalvoConfigImport's context

    bool keyIs(const char *key) const { return qstrcmp(settingKey, key) == 0; }
    bool keyEndsWith(const char *suffix) const { return QByteArray(settingKey).endsWith(suffix); }
};

// A field table row with the configuration key it reads.
struct ConfigFieldRow
{
    const char *configKey;
    ConfigFieldDef def;
};

class GalvoConfigImport
{
    Q_DECLARE_TR_FUNCTIONS(GalvoConfigImport)

public:
    GalvoConfigImport(GalvoConfigFormat format, const QString &path);

    // The configuration section into values; false (with a debug line) when
    // the file does not open or has no section line.
    bool read();
    // The eight pen-library defaults into values; false only when the pen
    // library does not open.
    bool readPenDefaults();
    // Copies the named correction file into the settings folder.
    void prepareCorrectionFile();
    // The summary page, appended to page; refills the two messages and the
    // laser family flags.
    QString summaryHtml(QString page);

    QVariant convertValue(const QVariant &value, const ConfigFieldDef &def);
    void applyField(const QVariant &value, const ConfigFieldDef &def, WizardDeviceSetup &device);
    void applyTo(WizardDeviceSetup &device);

    // The display text of one value; empty for no line.
    QString fieldText(const QVariant &value, const ConfigFieldDef &def);

    GalvoConfigFormat format() const { return m_format; }

    // The field size row's pseudo-key: the device's width and height.
    static constexpr const char *kSizeKey = "UserDeviceDef.Size";

    // The constant tables.
    static std::span<const ConfigFieldRow> fieldTable(GalvoConfigFormat format);
    static const QStringList &summaryOrder(GalvoConfigFormat format);
    static QString galvoLaserTypeName(int type);  // empty when unknown
    static QString fiberSourceName(int code);     // empty when unknown
    static bool fiberSourceSupported(int code);
    static int ezcadLaserType(int code);          // -1 when unknown
    static int ezcadFiberType(int code);          // -1 when unknown

    // Where the correction tag comes from; the default draws a random one.
    // Tests replace it to make the copy's name known; nullptr restores it.
    using TagSource = QString (*)();
    static void setCorrectionTagSource(TagSource source);
    static QString makeCorrectionTag();

    bool isCO2 = false, isUV = false, isFiber = false, isMOPA = false;
    QString configPath;
    QString penLibraryPath;
    QString sectionName;
    QMap<QString, QVariant> values;
    QMap<QString, ConfigFieldDef> fields;
    QString laserTypeError, corError;
    // A field size the device could not hold: reported, the import goes on
    // and the device keeps its size.
    QString fieldSizeError;
    bool corEnabled = false, corInvalid = false, corAccepted = false;
    QString corFileName, corSourcePath, corCopyPath;
    float corFieldSize = 0.0f; // the accepted correction file's field; 0 when it states none

private:
    // convertValue before the number is held to the galvo settings' range.
    QVariant convertUnheld(const QVariant &value, const ConfigFieldDef &def);
    QString laserTypeText(const QVariant &converted);
    QString fiberSourceText(const QVariant &converted);
    QString correctionFileText();

    GalvoConfigFormat m_format;
};

// Reads an INI-like file into out: one member per section (entries before
// the first header in "untitled"), numbers as JSON numbers, other values as
// strings. False, with a debug line, when the file does not open.
bool readIniFile(const QString &path, QJsonObject &out);
