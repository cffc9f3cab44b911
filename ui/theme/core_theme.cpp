// Reading theme documents step by step, the content hash, and the theme
// start-up applies.

#include "ui/theme/core_theme.h"

#include "app/core/appstate.h"
#include "app/core/settingsfolders.h"
#include "model/document/appprefs.h"
#include "model/layers/layerpalette.h"
#include "ui/theme/stylesheets.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

namespace {

// The document keys.
const QString kPalette = QStringLiteral("Palette");
const QString kIconTheme = QStringLiteral("IconTheme");
const QString kLayerColors = QStringLiteral("LayerColors");
const QString kLayerTextColors = QStringLiteral("LayerTextColors");
const QString kWorkspace = QStringLiteral("Workspace");
const QString kVersion = QStringLiteral("Version");
const QString kName = QStringLiteral("Name");
const QString kDescription = QStringLiteral("Description");
const QString kReadOnly = QStringLiteral("ReadOnly");
const QString kColorScheme = QStringLiteral("ColorScheme");
// The one optional key: a document without it still loads and counts as not flat.
const QString kFlatStyle = QStringLiteral("FlatStyle");

const QString kNameCharacters =
    QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.()");
const QString kNameTrimCharacters = QStringLiteral(" .");

// The layer text colours of Classic Light, the record's colours before any
// document is read.
const std::array<QRgb, kThemeLayerCount> kLightLayerTextColors = {
    0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFFFFFFFF,
    0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF,
    0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFF000000,
    0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFF000000, 0xFFFFFFFF,
};

// Any text Qt's colour parsing takes; anything else (or a non-string) is an
// invalid colour, which is kept and does not fail the document.
QColor colorOf(const QJsonValue &value)
{
    return QColor(value.toString());
}

// Returns a string literal, so nothing has to be freed, or null for a kind of error that has no
// text here; _deserializeTheme then logs its heading alone.
const char *parseErrorLine(QJsonParseError::ParseError error)
{
    switch (error) {
    case QJsonParseError::UnterminatedObject:
        return "\t\t\t - Unterminated Object";
    case QJsonParseError::MissingNameSeparator:
        return "\t\t\t - Missing Name Separator";
    case QJsonParseError::UnterminatedArray:
        return "\t\t\t - Unterminated Array";
    case QJsonParseError::MissingValueSeparator:
        return "\t\t\t - Missing Value Separator";
    case QJsonParseError::IllegalValue:
        return "\t\t\t - Illegal Value";
    case QJsonParseError::TerminationByNumber:
        return "\t\t\t - Termination By Number";
    case QJsonParseError::IllegalNumber:
        return "\t\t\t - Illegal Number";
    case QJsonParseError::IllegalEscapeSequence:
        return "\t\t\t - Illegal Escape Sequence";
    case QJsonParseError::IllegalUTF8String:
        return "\t\t\t - Illegal UTF8 String";
    case QJsonParseError::UnterminatedString:
        return "\t\t\t - Unterminated String";
    case QJsonParseError::MissingObject:
        return "\t\t\t - Missing Object";
    case QJsonParseError::DeepNesting:
        return "\t\t\t - Deep Nesting";
    case QJsonParseError::DocumentTooLarge:
        return "\t\t\t - Document Too Large";
    case QJsonParseError::GarbageAtEnd:
        return "\t\t\t - Garbage At End";
    default:
        return nullptr;
    }
}

// The bytes go in least significant first on every machine, so byte order does not affect the
// hash: 1 is fed as 01 00 00 00.
void feedInt(QCryptographicHash &md5, qint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    md5.addData(QByteArrayView(bytes, 4));
}

// rgba() packs the colour as 0xAARRGGBB, so the digest takes blue, green, red and alpha in that
// order. An invalid colour packs as 0xFF000000 and hashes like opaque black.
void feedColor(QCryptographicHash &md5, const QColor &color)
{
    feedInt(md5, qint32(color.rgba()));
}

// One digest byte as a signed byte, shifted within 32 bits, sign-widened.
quint64 foldTerm(char byte, int k)
{
    // Going through qint8 makes a byte of 0x80 or more negative whether or not plain char is
    // signed: 0x80 widens to 0xFFFFFF80.
    const auto widened = quint32(qint32(qint8(byte)));
    // The shift count wraps at 32, so k = 4 shifts by 0 again and k = 5 by 8. 0x80 with k = 1
    // becomes 0xFFFF8000, which the return widens to 0xFFFFFFFFFFFF8000.
    const auto shifted = qint32(widened << ((8 * k) % 32));
    return quint64(qint64(shifted));
}

} // namespace

Core_Theme::Core_Theme()
{
    initialise();
    loadFromFile(lightResource());
}

Core_Theme::Core_Theme(const QString &path)
{
    initialise();
    // A document that fails half-way may have left its name and flags behind; a successful read of
    // Classic Light overwrites every one of them.
    if (!loadFromFile(path))
        loadFromFile(lightResource());
}

// Fills only the two layer tables. Until a document loads, the workspace colours are invalid
// QColors and the icon colours are the defaults IconTheme builds for itself.
void Core_Theme::initialise()
{
    const std::array<QRgb, 32> &layers = defaultLayerPaletteRgb();
    for (int i = 0; i < kThemeLayerCount; ++i) {
        m_layerColors[size_t(i)] = QColor::fromRgba(layers[size_t(i)]);
        m_layerTextColors[size_t(i)] = QColor::fromRgba(kLightLayerTextColors[size_t(i)]);
    }
}

void Core_Theme::diagnose(const QString &line) const
{
    if (m_verbose)
        qDebug().noquote() << line;
}

bool Core_Theme::loadFromFile(const QString &path)
{
    // Cleared before the first check, so that every early return, here or in the reader called
    // below, leaves isLoaded() false. The colours of an earlier document stay in place.
    m_loaded = false;
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    return _deserializeTheme(bytes);
}

bool Core_Theme::loadBuiltIn(bool dark)
{
    return loadFromFile(dark ? darkResource() : lightResource());
}

// The checks run in a fixed order: header, palette, icon colours, workspace roles, layer colours,
// layer text colours. The first fatal gap ends the read, so later ones go unreported.
bool Core_Theme::_deserializeTheme(const QByteArray &bytes)
{
    const QString where = QStringLiteral("\tCore_Theme::_deserializeTheme.");
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError) {
        diagnose(where + QStringLiteral("Json Parse Error"));
        if (const char *kind = parseErrorLine(parse.error))
            diagnose(QString::fromLatin1(kind));
        return false;
    }
    // A document whose top level is an array gives an empty object here and so fails at the
    // version test.
    const QJsonObject root = doc.object();

    // The header fields go into the record as they are read.
    if (!root.contains(kVersion)) {
        diagnose(where + QStringLiteral("Version Number Incorrect"));
        return false;
    }
    m_version = root.value(kVersion).toInt();
    if (!root.contains(kName)) {
        diagnose(where + QStringLiteral("Missing Name"));
        return false;
    }
    m_name = root.value(kName).toString();
    diagnose(where + QStringLiteral(" Name = ") + m_name);
    if (!root.contains(kDescription)) {
        diagnose(where + QStringLiteral("Missing description"));
        return false;
    }
    m_description = root.value(kDescription).toString();
    if (!root.contains(kReadOnly)) {
        diagnose(where + QStringLiteral("Read Only Flag Missing"));
        return false;
    }
    m_readOnly = root.value(kReadOnly).toBool();
    if (!root.contains(kColorScheme)) {
        diagnose(where + QStringLiteral("Color Scheme Flag Missing"));
        return false;
    }
    // The comparison is exact, so "Light", an empty text or a value that is not a string all count
    // as dark.
    m_colorScheme = root.value(kColorScheme).toString() == QLatin1String("light") ? 0 : 1;
    m_flatStyle = root.contains(kFlatStyle) && root.value(kFlatStyle).toBool();

    // The rest into fresh records that replace the record's only at the end.
    if (!root.contains(kPalette)) {
        diagnose(where + QStringLiteral("Palette Missing"));
        return false;
    }
    QPalette palette;
    const QJsonObject paletteObject = root.value(kPalette).toObject();
    for (int role = 0; role < kPaletteRoleCount; ++role) {
        const QString &roleName = paletteRoleNames()[size_t(role)];
        const QJsonObject groups = paletteObject.value(roleName).toObject();
        for (int group = 0; group < kPaletteGroupCount; ++group) {
            const QString &groupName = paletteGroupNames()[size_t(group)];
            // All 63 entries, 21 roles in 3 groups, must be present, "NoRole" included; one gap
            // refuses the document.
            if (!paletteObject.contains(roleName) || !groups.contains(groupName)) {
                diagnose(where + QStringLiteral("Palette Deserialization Error"));
                return false;
            }
            // The loop counters double as Qt's enum values, so the name tables must keep Qt's
            // order: role 10 with group 1 is Window in the Disabled group.
            palette.setBrush(QPalette::ColorGroup(group), QPalette::ColorRole(role),
                             QBrush(colorOf(groups.value(groupName))));
        }
    }

    if (!root.contains(kIconTheme)) {
        diagnose(where + QStringLiteral("Icon Theme Missing"));
        return false;
    }
    // Starts from the built-in icon colours, not the record's current ones, so what a document
    // omits never comes from the theme loaded before.
    IconTheme icons;
    const QJsonObject iconObject = root.value(kIconTheme).toObject();
    for (int role = 0; role < kIconRoleCount; ++role) {
        const QString &roleName = iconRoleNames()[size_t(role)];
        if (!iconObject.contains(roleName)) {
            diagnose(QStringLiteral("\t\t\t - Missing IconTheme role name - ") + roleName);
            diagnose(where + QStringLiteral("Icon Theme Deserialization Error"));
            return false;
        }
        const QJsonObject modes = iconObject.value(roleName).toObject();
        for (int mode = 0; mode < kIconModeCount; ++mode) {
            const QString &modeName = iconModeNames()[size_t(mode)];
            if (!modes.contains(modeName)) {
                diagnose(QStringLiteral("\t\t\t\t - Failed to set Icon Group - ") + modeName);
                // A missing mode, unlike a missing role, is no failure: the default colour stays.
                // A role given only "Normal" keeps the defaults for its other three modes.
                continue;
            }
            const QJsonValue value = modes.value(modeName);
            diagnose(QStringLiteral("Created Col from - ") + value.toString());
            icons.setColor(role, mode, colorOf(value));
        }
    }

    const QString workspaceError = where + QStringLiteral("Workspace Deserialisation Error");
    if (!root.contains(kWorkspace)) {
        diagnose(where + QStringLiteral("Workspace Theme Missing"));
        return false;
    }
    const QJsonObject workspace = root.value(kWorkspace).toObject();
    std::array<QColor, kWorkspaceRoleCount> workspaceColors;
    for (int i = 0; i < kWorkspaceRoleCount; ++i) {
        const QString &roleName = workspaceRoleNames()[size_t(i)];
        if (!workspace.contains(roleName)) {
            diagnose(QStringLiteral("Workspace Role Not Found:\t") + roleName);
            diagnose(workspaceError);
            return false;
        }
        workspaceColors[size_t(i)] = colorOf(workspace.value(roleName));
    }
    // Both layer arrays hold exactly one colour per layer.
    const auto readLayers = [&](const QString &key, const QString &missing, const QString &mismatch,
                                std::array<QColor, kThemeLayerCount> &out) {
        if (!workspace.contains(key)) {
            diagnose(missing);
            diagnose(workspaceError);
            return false;
        }
        // A value that is not an array reads as an empty one and so fails the count below with 0
        // found. 33 entries are refused just as 31 are.
        const QJsonArray array = workspace.value(key).toArray();
        if (array.size() != kThemeLayerCount) {
            diagnose(mismatch + QStringLiteral("\tExpected:  %1Found:  %2")
                                    .arg(kThemeLayerCount)
                                    .arg(array.size()));
            diagnose(workspaceError);
            return false;
        }
        for (int i = 0; i < kThemeLayerCount; ++i)
            out[size_t(i)] = colorOf(array.at(i));
        return true;
    };
    std::array<QColor, kThemeLayerCount> layerColors, layerTextColors;
    if (!readLayers(kLayerColors, QStringLiteral("Workspace Layers not found:"),
                    QStringLiteral("Workspace Layer count mismatch:"), layerColors)
        || !readLayers(kLayerTextColors, QStringLiteral("Workspace Layer Text not found:"),
                       QStringLiteral("Workspace Layer Text count mismatch:"), layerTextColors))
        return false;

    // No check follows, so the tables change together or not at all. The hash is marked stale
    // because the colours it covers are new, and m_applied falls because the application has not
    // been given this palette yet.
    m_hashValid = false;
    m_palette = palette;
    m_iconColors = icons;
    m_workspaceColors = workspaceColors;
    m_layerColors = layerColors;
    m_layerTextColors = layerTextColors;
    m_loaded = true;
    m_applied = false;
    diagnose(QString::number(QDateTime::currentMSecsSinceEpoch())
             + QStringLiteral("\tCore_Theme::_deserializeTheme.Theme Setting IconTheme"));
    diagnose(QStringLiteral("Core_Theme::_deserializeTheme.Theme Deserialize success"));
    return true;
}

// Sets the flag that applyStartupTheme and the theme list's reader look at. A later successful
// load clears it again, so apply() has to follow each load that should show.
void Core_Theme::apply()
{
    updateHash();
    QApplication::setPalette(m_palette);
    m_applied = true;
}

// The order of feeding is part of the result. After the name's UTF-8 bytes come two integers and
// 226 colours (64 layer, 67 workspace, 32 icon, 63 palette), 4 bytes each, 912 bytes in all.
// Description, read-only flag and flat style are left out, so changing them alone does not alter
// the hash.
quint64 Core_Theme::computeHash()
{
    qDebug().noquote() << "Generating Hash";
    QCryptographicHash md5(QCryptographicHash::Md5);
    md5.addData(m_name.toUtf8());
    feedInt(md5, m_version);
    feedInt(md5, m_colorScheme);
    qDebug().noquote() << " - Theme Info Added";
    for (int i = 0; i < kThemeLayerCount; ++i) {
        feedColor(md5, m_layerColors[size_t(i)]);
        feedColor(md5, m_layerTextColors[size_t(i)]);
    }
    qDebug().noquote() << " - Theme Layers Added";
    for (const QColor &c : m_workspaceColors)
        feedColor(md5, c);
    qDebug().noquote() << " - Theme Layers Added";
    for (int role = 0; role < kIconRoleCount; ++role)
        for (int mode = 0; mode < kIconModeCount; ++mode)
            feedColor(md5, m_iconColors.color(role, mode));
    qDebug().noquote() << " - Theme Icons Added";
    for (int role = 0; role < kPaletteRoleCount; ++role)
        for (int group = 0; group < kPaletteGroupCount; ++group)
            feedColor(md5, paletteColor(role, group));
    qDebug().noquote() << " - Theme QPalette Added";

    const QByteArray d = md5.result();
    quint64 a = 0, b = 0;
    // The first sum takes digest bytes 15 down to 8, the second bytes 7 up to 14. Terms are added,
    // not or-ed, so a negative one reaches into the upper half, and the sums wrap modulo 2^64.
    for (int k = 0; k < 8; ++k) {
        a += foldTerm(d[15 - k], k);
        b += foldTerm(d[7 + k], k);
    }
    m_hashValid = true;
    return a ^ b;
}

void Core_Theme::updateHash()
{
    m_hash = computeHash();
}

// Filtering comes before trimming, so a full stop uncovered at an end is trimmed too. Spaces are
// not among the kept characters and go everywhere: " My Theme (2). " becomes "MyTheme(2)." and
// then "MyTheme(2)".
QString Core_Theme::sanitizeName(const QString &text)
{
    QString kept;
    for (const QChar c : text)
        if (kNameCharacters.contains(c))
            kept += c;
    // For an empty text last is -1, and for one of full stops alone first passes last; either way
    // mid() gets a length of 0 and the name comes out empty.
    qsizetype first = 0, last = kept.size() - 1;
    while (first <= last && kNameTrimCharacters.contains(kept.at(first)))
        ++first;
    while (last >= first && kNameTrimCharacters.contains(kept.at(last)))
        --last;
    return kept.mid(first, last - first + 1);
}

void Core_Theme::setName(const QString &text)
{
    if (text.isEmpty())
        return;
    m_name = sanitizeName(text);
    // The name is part of the hash, so the stored value is stale from here until updateHash runs.
    m_hashValid = false;
}

QColor Core_Theme::paletteColor(int role, int group) const
{
    if (role < 0 || role >= kPaletteRoleCount || group < 0 || group >= kPaletteGroupCount)
        return QColor();
    return m_palette.color(QPalette::ColorGroup(group), QPalette::ColorRole(role));
}

QColor Core_Theme::workspaceColor(int index) const
{
    if (index < 0 || index >= kWorkspaceRoleCount)
        return QColor();
    return m_workspaceColors[size_t(index)];
}

void applyStartupTheme(Core_Theme &theme, StyleSheets &styleSheets, bool systemDark)
{
    const QString stored = currentThemeFile();
    if (!stored.isEmpty() && QFile::exists(stored) && theme.loadFromFile(stored))
        theme.apply();
    if (!theme.isApplied() && theme.loadBuiltIn(systemDark)) {
        theme.apply();
        // Renaming after apply() makes the hash computed there stale, as it covered the document's
        // own name. setTheme below refreshes it, which is why the binding comes last.
        theme.setName(QStringLiteral("System"));
    }
    styleSheets.setTheme(&theme);
}

void installThemeListReaders()
{
    ThemeListReaders readers;
    readers.themeNameOfFile = [](const QString &path) {
        // The temporary first reads Classic Light and then the file asked for. Its name is handed
        // on only when the second load succeeds; otherwise it could be Classic Light's or that of
        // a half-read document.
        Core_Theme theme;
        return theme.loadFromFile(path) ? theme.name() : QString();
    };
    readers.appliedThemeName = [] {
        // The pointer is fetched at each call rather than captured, so the answer follows a change
        // of the program's theme.
        const Core_Theme *theme = appState().theme;
        return theme && theme->isApplied() ? theme->name() : QString();
    };
    setThemeListReaders(readers);
}
