// The cut library record, its path index and its XML file. The file's bytes
// and the entry path are formats other files and installations rely on.

#include "model/layers/cutlibrary.h"

#include "app/core/appstate.h"
#include "app/core/asidefile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Fixed notation, never the locale: the text is part of the link path.
QString thicknessText(float millimetres)
{
    return QString::number(double(millimetres), 'f', 4);
}

bool hasNoThickness(float thickness)
{
    return thickness == -1.0f;
}

const auto kRootName = "VantorLibrary"_L1;

// A file that ended before its first element was whole: the most of it
// looked at again for that element's name.
constexpr qint64 kMaxCutPrefix = 1 << 20;

enum class Root
{
    None,    // no element at all: an empty library
    Library, // the root is a library (perhaps cut short inside its tag)
    Other,   // another element first, or no XML
};

// The first element in the text of a file that ended inside it (the reader
// names no element then). Declarations, comments and the document type
// come before it; a name cut off at the end counts as a library while it
// could still become one.
Root firstElementOfCutText(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
    const QString text = decoder.decode(bytes);
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c.isSpace() || c == QChar::ByteOrderMark) {
            ++i;
            continue;
        }
        if (c != u'<')
            return Root::Other;
        const QStringView rest = QStringView(text).mid(i);
        QStringView close;
        if (rest.startsWith(u"<?"))
            close = u"?>";
        else if (rest.startsWith(u"<!--"))
            close = u"-->";
        else if (rest.startsWith(u"<!"))
            close = u">";
        if (!close.isEmpty()) {
            const qsizetype end = text.indexOf(close, i + 2);
            if (end < 0) // the cut fell inside it
                return Root::None;
            i = end + close.size();
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && !text.at(j).isSpace() && text.at(j) != u'>' && text.at(j) != u'/')
            ++j;
        const QStringView name = QStringView(text).mid(i + 1, j - i - 1);
        if (j == n)
            return QLatin1StringView(kRootName).startsWith(name) ? Root::Library : Root::Other;
        return name == kRootName ? Root::Library : Root::Other;
    }
    return Root::None;
}

// Reads up to the root element; the display name comes from a library's
// root. Load and the header read both decide here, so they cannot differ.
Root readRoot(QXmlStreamReader &reader, QIODevice *device, QString &displayName)
{
    const qint64 start = device->isSequential() ? -1 : device->pos();
    if (reader.readNextStartElement()) {
        if (reader.name() != kRootName)
            return Root::Other;
        const QXmlStreamAttributes attributes = reader.attributes();
        if (attributes.hasAttribute("DisplayName"_L1))
            displayName = attributes.value("DisplayName"_L1).toString();
        return Root::Library;
    }
    if (reader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        return Root::Other;
    if (start < 0 || !device->seek(start))
        return Root::None;
    return firstElementOfCutText(device->read(kMaxCutPrefix));
}

// How a load of the file would go: a library read whole, or one whose load
// would stop at damage after its root, keeping only the entries before it.
enum class LibraryRead { NoLibrary, Whole, InPart };

LibraryRead readLibraryFile(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return LibraryRead::NoLibrary;
    QXmlStreamReader reader(&file);
    QString displayName;
    if (readRoot(reader, &file, displayName) != Root::Library)
        return LibraryRead::NoLibrary;
    while (!reader.atEnd())
        reader.readNext();
    return reader.hasError() ? LibraryRead::InPart : LibraryRead::Whole;
}

// The name of the generation this save keeps while it replaces the file:
// ".old" when free or holding a whole library (only a save that was cut off
// leaves one there), else the next free aside name, so that an original kept
// because it read in part is never taken.
QString generationName(const QString &filePath)
{
    const QString old = filePath + ".old"_L1;
    const QFileInfo info(old);
    if (!info.exists() && !info.isSymLink())
        return old;
    if (info.isFile() && !info.isSymLink() && readLibraryFile(old) == LibraryRead::Whole && QFile::remove(old))
        return old;
    return asideFileName(filePath);
}

} // namespace

QString CutLibraryEntry::path() const
{
    const QString middle = hasNoThickness(thickness) && !noThickTitle.isEmpty() ? noThickTitle : thicknessText(thickness);
    return u"%1/%2/%3"_s.arg(material, middle, description);
}

QString CutLibraryEntry::displayPath() const
{
    QString middle;
    if (!hasNoThickness(thickness)) {
        const Units &units = appState().uiUnits;
        middle = thicknessText(thickness * units.lengthFactor) + units.lengthAbbrev;
    } else if (!noThickTitle.isEmpty()) {
        middle = noThickTitle;
    } else {
        middle = QCoreApplication::translate("CutLibraryEntry", "no thickness");
    }
    return u"%1 > %2 > %3"_s.arg(material, middle, description);
}

CutLibrary::CutLibrary() = default;

CutLibrary::~CutLibrary()
{
    clear();
}

void CutLibrary::addMaterialRef(const QString &name)
{
    ++m_materialCounts[name];
}

void CutLibrary::releaseMaterialRef(const QString &name)
{
    auto it = m_materialCounts.find(name);
    if (it == m_materialCounts.end())
        return;
    if (--it.value() < 1)
        m_materialCounts.erase(it);
}

void CutLibrary::fileUnderPath(CutLibraryEntry *entry)
{
    entry->settings.linkPath = entry->path();
    m_entriesByPath.insert(entry->settings.linkPath, entry);
}

void CutLibrary::unfilePath(const QString &entryPath, const CutLibraryEntry *leaving)
{
    auto it = m_entriesByPath.find(entryPath);
    if (it == m_entriesByPath.end() || it.value() != leaving)
        return;
    // Another entry with the same path keeps it resolving; of several, the
    // latest added is the one a fresh load would find.
    for (auto e = m_entriesById.rbegin(); e != m_entriesById.rend(); ++e) {
        if (e->second.get() != leaving && e->second->path() == entryPath) {
            it.value() = e->second.get();
            return;
        }
    }
    m_entriesByPath.erase(it);
}

void CutLibrary::rebuildPathIndex()
{
    m_entriesByPath.clear();
    for (const auto &[id, entry] : m_entriesById)
        m_entriesByPath.insert(entry->path(), entry.get());
}

CutLibraryEntry *CutLibrary::addEntry(const QString &material, float thickness, const QString &description,
                                      const QString &noThickTitle, const CutSetting &settings, bool locked)
{
    addMaterialRef(material);
    auto entry = std::make_unique<CutLibraryEntry>();
    entry->material = material;
    entry->thickness = thickness;
    entry->description = description;
    entry->noThickTitle = noThickTitle;
    // A default record keeps its own fresh palette entry (index 0); only the
    // settings are copied in.
    entry->settings.copyFrom(settings, -1);
    entry->settings.doOutput = true;
    entry->id = nextId++;
    entry->locked = locked;
    // The library's door: whatever road an entry comes by (a file, a merge,
    // a layer), it holds what the boxes take, and the entry is named by its
    // path.
    QList<HeldLayerValue> held;
    entry->settings.holdToFieldRanges(&held);
    for (HeldLayerValue &v : held) {
        v.layer = entry->path();
        m_held.append(heldLayerValueText(v));
    }
    CutLibraryEntry *raw = entry.get();
    m_entriesById.emplace(raw->id, std::move(entry));
    fileUnderPath(raw);
    modified = true;
    return raw;
}

CutLibraryEntry *CutLibrary::addEntryCopy(const CutLibraryEntry &entry)
{
    return addEntry(entry.material, entry.thickness, entry.description, entry.noThickTitle, entry.settings,
                    entry.locked);
}

bool CutLibrary::removeEntry(qint32 id)
{
    auto it = m_entriesById.find(id);
    if (it == m_entriesById.end() || it->second->locked)
        return false;
    std::unique_ptr<CutLibraryEntry> entry = std::move(it->second);
    m_entriesById.erase(it);
    releaseMaterialRef(entry->material);
    unfilePath(entry->path(), entry.get());
    modified = true;
    return true;
}

void CutLibrary::refileEntry(CutLibraryEntry *entry, const QString &material, float thickness,
                             const QString &description, const QString &noThickTitle)
{
    if (!entry)
        return;
    const QString oldPath = entry->path();
    if (material != entry->material) {
        releaseMaterialRef(entry->material);
        addMaterialRef(material);
    }
    entry->material = material;
    entry->thickness = thickness;
    entry->description = description;
    entry->noThickTitle = noThickTitle;
    unfilePath(oldPath, entry);
    fileUnderPath(entry);
    modified = true;
}

CutLibraryEntry *CutLibrary::entryById(qint32 id) const
{
    const auto it = m_entriesById.find(id);
    return it == m_entriesById.end() ? nullptr : it->second.get();
}

CutLibraryEntry *CutLibrary::findByPath(const QString &entryPath) const
{
    return m_entriesByPath.value(entryPath, nullptr);
}

QStringList CutLibrary::paths() const
{
    return m_entriesByPath.keys();
}

QList<CutLibraryEntry *> CutLibrary::entries() const
{
    QList<CutLibraryEntry *> list;
    list.reserve(qsizetype(m_entriesById.size()));
    for (const auto &[id, entry] : m_entriesById)
        list.append(entry.get());
    return list;
}

void CutLibrary::setDisplayName(const QString &name)
{
    displayName = name;
}

void CutLibrary::clear()
{
    m_entriesByPath.clear();
    m_materialCounts.clear();
    m_entriesById.clear();
    m_held.clear();
    nextId = 1;
    modified = false;
}

void CutLibrary::assign(const CutLibrary &other)
{
    if (&other == this)
        return;
    clear();
    for (const auto &[id, entry] : other.m_entriesById)
        addEntryCopy(*entry);
    m_held = other.m_held;
    modified = other.modified;
    path = other.path;
    displayName = other.displayName;
    m_loadError = other.m_loadError;
    m_loadErrorLine = other.m_loadErrorLine;
    m_damagedFile = other.m_damagedFile;
}

bool CutLibrary::load(const QString &filePath)
{
    path = filePath;
    displayName = QFileInfo(filePath).completeBaseName();
    m_loadError.clear();
    m_loadErrorLine = 0;
    m_damagedFile.clear();
    m_refusal = CutLibraryRefusal::None;
    m_openError.clear();
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        m_refusal = CutLibraryRefusal::CannotOpen;
        m_openError = file.errorString();
        return false;
    }
    const bool ok = read(&file);
    if (isDamaged())
        m_damagedFile = QFileInfo(filePath).absoluteFilePath();
    return ok;
}

void CutLibrary::readEntry(QXmlStreamReader &reader, const QString &material)
{
    const QXmlStreamAttributes a = reader.attributes();
    bool ok = false;
    float thickness = a.value("Thickness"_L1).toFloat(&ok);
    if (!ok || !std::isfinite(thickness))
        thickness = 0.0f;
    const bool locked = a.value("Locked"_L1).toInt(&ok, 10) == 1 && ok;
    const QString description = a.value("Desc"_L1).toString();
    const QString title = a.value("NoThickTitle"_L1).toString();
    while (reader.readNextStartElement()) {
        if (reader.name() != "CutSetting"_L1) {
            reader.skipCurrentElement();
            continue;
        }
        CutSetting setting;
        CutSetting::fromXml(reader, &setting);
        // Settings cut short by damage are not the entry's settings.
        if (reader.hasError())
            return;
        setting.doOutput = true;
        addEntry(material, thickness, description, title, setting, locked);
    }
}

CutLibraryHeader CutLibrary::readHeader(const QString &filePath)
{
    CutLibraryHeader header;
    header.displayName = QFileInfo(filePath).completeBaseName();
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return header;
    QXmlStreamReader reader(&file);
    header.loads = readRoot(reader, &file, header.displayName) != Root::Other;
    return header;
}

bool CutLibrary::read(QIODevice *device)
{
    m_loadError.clear();
    m_loadErrorLine = 0;
    m_refusal = CutLibraryRefusal::None;
    QXmlStreamReader reader(device);
    const Root root = readRoot(reader, device, displayName);
    if (root == Root::Other) {
        m_refusal = CutLibraryRefusal::NotALibrary;
        return false;
    }
    m_held.clear();
    if (root == Root::Library && reader.tokenType() == QXmlStreamReader::StartElement) {
        while (reader.readNextStartElement()) {
            if (reader.name() != "Material"_L1) {
                reader.skipCurrentElement();
                continue;
            }
            const QString material = reader.attributes().value("name"_L1).toString();
            while (reader.readNextStartElement()) {
                if (reader.name() == "Entry"_L1)
                    readEntry(reader, material);
                else
                    reader.skipCurrentElement();
            }
        }
    }
    for (const QString &text : std::as_const(m_held))
        qDebug().noquote() << text;
    // A file without any element is an empty library, not a damaged one.
    if (root == Root::Library && reader.hasError()) {
        m_loadError = reader.errorString();
        m_loadErrorLine = reader.lineNumber();
        qDebug().noquote() << reader.errorString() << "on line" << reader.lineNumber();
    }
    modified = false;
    rebuildPathIndex();
    return true;
}

bool CutLibrary::write(QIODevice *device) const
{
    QXmlStreamWriter w(device);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement("VantorLibrary"_L1);
    if (!displayName.isEmpty())
        w.writeAttribute("DisplayName"_L1, displayName);
    for (auto m = m_materialCounts.cbegin(); m != m_materialCounts.cend(); ++m) {
        w.writeStartElement("Material"_L1);
        w.writeAttribute("name"_L1, m.key());
        for (const auto &[id, entry] : m_entriesById) {
            if (entry->material != m.key())
                continue;
            w.writeStartElement("Entry"_L1);
            w.writeAttribute("Thickness"_L1, thicknessText(entry->thickness));
            if (entry->locked)
                w.writeAttribute("Locked"_L1, "1"_L1);
            w.writeAttribute("Desc"_L1, entry->description);
            if (hasNoThickness(entry->thickness) && !entry->noThickTitle.isEmpty())
                w.writeAttribute("NoThickTitle"_L1, entry->noThickTitle);
            w.writeStartElement("CutSetting"_L1);
            entry->settings.toXml(w);
            w.writeEndElement();
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return !w.hasError();
}

bool CutLibrary::save(const QString &filePath)
{
    const QFileInfo info(filePath);
    QDir().mkpath(info.absolutePath());
    if (displayName.isEmpty())
        displayName = info.completeBaseName();

    const QString newPath = filePath + ".new"_L1;
    QFile file(newPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning() << "Couldn't open library file for writing";
        return false;
    }
    const bool written = write(&file) && file.flush() && file.error() == QFileDevice::NoError;
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        QFile::remove(newPath);
        return false;
    }

    const bool existed = QFileInfo::exists(filePath);
    // A file that reads only in part holds more than any library read from
    // it: whichever library saves over it, the original stays beside it
    // until the user removes it. Any other aside copy is this save's own.
    const bool keepOriginal = existed && readLibraryFile(filePath) == LibraryRead::InPart;
    QString oldPath;
    if (existed) {
        // Kept first, as a second name of the file: the library's own name
        // never goes missing, even when the save is cut off here.
        oldPath = keepOriginal ? asideFileName(filePath) : generationName(filePath);
        if (oldPath.isEmpty() || !keepGeneration(filePath, oldPath)) {
            QFile::remove(newPath);
            return false;
        }
    }
    if (!replaceFileInOneStep(newPath, filePath)) {
        // The library still names the previous file.
        if (existed && !keepOriginal)
            QFile::remove(oldPath);
        QFile::remove(newPath);
        return false;
    }
    if (isDamaged() && info.absoluteFilePath() == m_damagedFile) {
        m_loadError.clear();
        m_loadErrorLine = 0;
        m_damagedFile.clear();
    }
    if (existed && !keepOriginal)
        QFile::remove(oldPath);
    return true;
}

void CutLibrary::saveToOwnFile()
{
    if (!path.isEmpty() && save(path))
        modified = false;
}

namespace {

CutLibraryHit findInCurrentLibrary(const QString &linkPath)
{
    const CutLibrary *library = appState().cutLibrary;
    if (!library)
        return {};
    CutLibraryEntry *entry = library->findByPath(linkPath);
    if (!entry)
        return {};
    return {entry, &entry->settings, entry->displayPath()};
}

} // namespace

void installCutLibraryFinder()
{
    setCutLibraryFinder(&findInCurrentLibrary);
}
