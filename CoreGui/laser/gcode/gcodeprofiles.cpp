// The custom G-code flavour's built-in profiles: connection defaults and
// default block texts read from two resource documents, with inheritance,
// and the user's own block texts compiled over them.

#include "CoreGui/laser/gcode/gcodesettings.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const char *const kProfilesPath = ":/res/configs/custom_gcode_profiles.json";
const char *const kDefaultsPath = ":/res/configs/custom_gcode_defaults.json";

// Config members not named here are dropped while reading. loadProfiles() looks the values up by
// the same spellings, so a new setting needs both places.
const char *const kConfigKeys[] = {"AllowComms",   "DwellIsMilliseconds", "UseHardwareFlow",
                                   "EnableDTR",    "IsTextBased",         "S_Scale",
                                   "BaudRate",     "TransferMode",        "TargetBufferSize"};

// Flavour keys in ascending key order, each with its number.
QList<QPair<QString, int>> flavoursByKey()
{
    QMap<QString, int> byKey;
    // Number 0 is entered as "base" whatever key the flavour list gives it, since both documents
    // name the root of the inheritance that way.
    for (int i = 0; i < gcodeFlavorCount(); ++i)
        byKey.insert(i == 0 ? QStringLiteral("base") : gcodeFlavorKeyForId(i), i);
    QList<QPair<QString, int>> out;
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
        out << qMakePair(it.key(), it.value());
    return out;
}

int parentOf(const QJsonObject &member)
{
    const QString key = member.value(QStringLiteral("inherits")).toString();
    // A negative id for the parent's key is raised to 0, which makes base the parent.
    return std::max(gcodeFlavorIdForKey(key), 0);
}

QString blockText(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    QString text;
    // The parts are joined with nothing between them, so line breaks must be in the parts
    // themselves: "G0" and "X1" become "G0X1". A value of another type gives an empty text, which
    // later counts as not set.
    if (v.isArray())
        for (const QJsonValue &part : v.toArray())
            if (part.isString())
                text += part.toString();
    return text;
}

// False, with the parse error logged after the message, when the text is not JSON.
bool parseRoot(const QByteArray &text, const char *message, QJsonObject &root)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &err);
    if (err.error != QJsonParseError::NoError) {
        qDebug() << message << err.errorString() << err.offset;
        return false;
    }
    // Valid JSON whose root is not an object gives an empty root and still returns true; the
    // callers then find no flavours in it.
    root = doc.object();
    return true;
}

} // namespace

GCodeProfileSet::GCodeProfileSet(GCodeSettings *settings) : m_settings(settings)
{
    loadProfiles();
}

GCodeProfileSet::GCodeProfileSet(GCodeSettings *settings, const QByteArray &profiles,
                                 const QByteArray &defaults)
    : m_settings(settings), m_injected(true), m_profilesDoc(profiles), m_defaultsDoc(defaults)
{
    // The given documents must be in place before this call, as readDocument() picks them over the
    // resources. Block defaults are not read here: readBlockDefaults() and then applyBlocks() do
    // that.
    loadProfiles();
}

void GCodeProfileSet::select(int number)
{
    // This records the number without checking it or recompiling the blocks; applyBlocks() has to
    // follow for the new flavour's texts to reach the settings.
    m_selected = number;
    if (m_settings)
        m_settings->flavour = number;
}

const GCodeProfileConfig &GCodeProfileSet::config(int number) const
{
    // An unknown number falls back to the base profile.
    if (number < 0 || number >= int(m_configs.size()))
        return m_configs[0];
    return m_configs[size_t(number)];
}

QByteArray GCodeProfileSet::readDocument(const char *resource, bool profiles) const
{
    if (m_injected)
        return profiles ? m_profilesDoc : m_defaultsDoc;
    QFile f(QString::fromLatin1(resource));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void GCodeProfileSet::loadProfiles()
{
    readProfileConfigs();
    for (int n = 0; n < int(m_configs.size()); ++n) {
        // A flavour without an entry yields an empty map here, so its fields become false and 0.
        const QVariantMap c = resolvedProfileConfigs.value(n).second;
        GCodeProfileConfig &r = m_configs[size_t(n)];
        r.allowComms = c.value(QStringLiteral("AllowComms")).toBool();
        r.dwellIsMilliseconds = c.value(QStringLiteral("DwellIsMilliseconds")).toBool();
        r.useHardwareFlow = c.value(QStringLiteral("UseHardwareFlow")).toBool();
        r.enableDTR = c.value(QStringLiteral("EnableDTR")).toBool();
        r.isTextBased = c.value(QStringLiteral("IsTextBased")).toBool();
        r.sScale = float(c.value(QStringLiteral("S_Scale")).toInt());
        r.baudRate = c.value(QStringLiteral("BaudRate")).toInt();
        r.transferMode = c.value(QStringLiteral("TransferMode")).toInt();
        r.targetBufferSize = c.value(QStringLiteral("TargetBufferSize")).toInt();
    }
}

void GCodeProfileSet::readProfileConfigs()
{
    // The maps are emptied before parsing, so a document that fails to parse leaves no values from
    // an earlier read.
    profileConfigs.clear();
    resolvedProfileConfigs.clear();
    m_resolvedConfigs.clear();
    QJsonObject root;
    if (!parseRoot(readDocument(kProfilesPath, true), "Error parsing custom gcode profiles:", root))
        return;
    for (const auto &[key, number] : flavoursByKey()) {
        if (!root.contains(key))
            continue;
        const QJsonObject member = root.value(key).toObject();
        if (!member.contains(QStringLiteral("config")))
            continue;
        const QJsonObject config = member.value(QStringLiteral("config")).toObject();
        QVariantMap values;
        for (const char *k : kConfigKeys) {
            const QString name = QString::fromLatin1(k);
            // Absent names stay absent rather than becoming false or 0, because inheritance fills
            // just the gaps.
            if (config.contains(name))
                values.insert(name, config.value(name).toVariant());
        }
        profileConfigs.insert(number, {parentOf(member), values});
    }
    resolvedProfileConfigs = profileConfigs;
    // Base counts as resolved from the start, which ends the recursion and makes a parent named by
    // base itself irrelevant.
    m_resolvedConfigs.insert(0);
    m_resolving.clear();
    for (int n : profileConfigs.keys())
        resolveProfileConfig(n);
}

void GCodeProfileSet::resolveProfileConfig(int number)
{
    if (m_resolvedConfigs.contains(number) || m_resolving.contains(number))
        return;
    // The mark must be set before the recursion. With 3 and 5 inheriting from each other,
    // resolving 3 descends to 5, which sees 3 marked and takes base instead; 3 then inherits from
    // the finished 5.
    m_resolving.insert(number);
    ProfileConfig entry = resolvedProfileConfigs.value(number);
    // A parent already being resolved is a loop: the chain ends at base.
    if (m_resolving.contains(entry.first))
        entry.first = 0;
    resolveProfileConfig(entry.first);
    const QVariantMap parent = resolvedProfileConfigs.value(entry.first).second;
    for (auto it = parent.cbegin(); it != parent.cend(); ++it)
        if (!entry.second.contains(it.key()) || entry.second.value(it.key()).isNull())
            entry.second.insert(it.key(), it.value());
    resolvedProfileConfigs.insert(number, entry);
    m_resolvedConfigs.insert(number);
    m_resolving.remove(number);
}

void GCodeProfileSet::readBlockDefaults()
{
    blockDefaults.clear();
    QJsonObject root;
    if (!parseRoot(readDocument(kDefaultsPath, false), "Error parsing custom gcode defaults:", root))
        return;
    for (const auto &[key, number] : flavoursByKey()) {
        if (!root.contains(key))
            continue;
        const QJsonObject member = root.value(key).toObject();
        const QJsonObject texts = member.value(QStringLiteral("blocks")).toObject();
        QMap<QString, QString> blocks;
        for (auto it = texts.constBegin(); it != texts.constEnd(); ++it)
            blocks.insert(it.key(), blockText(it.value()));
        // A flavour without "blocks" is still stored, with no texts, so that it inherits its
        // parent's.
        blockDefaults.insert(number, {parentOf(member), blocks});
    }
}

void GCodeProfileSet::applyBlocks(bool withoutUserBlocks)
{
    // Without base texts the earlier resolved blocks and the settings stay as they were.
    // readBlockDefaults() must have run before this.
    if (!blockDefaults.contains(0)) {
        qDebug() << "No base default gcode blocks found!";
        return;
    }
    // Merging works on a fresh copy, so the texts as read stay unmerged and this can be called
    // again after another select().
    resolvedBlockDefaults = blockDefaults;
    m_resolvedDefaults.clear();
    m_resolvedDefaults.insert(0);
    m_resolving.clear();
    for (int n : blockDefaults.keys())
        resolveBlockDefaults(n);
    const QMap<QString, QString> defaults = selectedDefaults();
    QMap<QString, QString> user;
    // Leaving the user's blocks out passes an empty map on; userBlocks itself is kept.
    if (!withoutUserBlocks)
        for (auto it = userBlocks.cbegin(); it != userBlocks.cend(); ++it)
            user.insert(it.key(), it.value().toString());
    if (m_settings)
        m_settings->setBlocks(defaults, user);
}

QMap<QString, QString> GCodeProfileSet::selectedDefaults() const
{
    // A selected number without defaults gives an empty map.
    return resolvedBlockDefaults.value(m_selected).second;
}

void GCodeProfileSet::resolveBlockDefaults(int number)
{
    if (m_resolvedDefaults.contains(number) || m_resolving.contains(number))
        return;
    m_resolving.insert(number);
    ProfileBlocks entry = resolvedBlockDefaults.value(number);
    if (m_resolving.contains(entry.first))
        entry.first = 0;
    resolveBlockDefaults(entry.first);
    const QMap<QString, QString> parent = resolvedBlockDefaults.value(entry.first).second;
    for (auto it = parent.cbegin(); it != parent.cend(); ++it)
        if (entry.second.value(it.key()).isEmpty())
            entry.second.insert(it.key(), it.value());
    resolvedBlockDefaults.insert(number, entry);
    m_resolvedDefaults.insert(number);
    m_resolving.remove(number);
}
