// The cut library record, its path index and its XML file. The file's bytes
// and the entry path are formats other files and installations rely on.

#include "model/layers/cutlibrary.h"

#include "app/core/appstate.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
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

bool CutLibrary::read(QIODevice *device)
{
    m_loadError.clear();
    m_loadErrorLine = 0;
    QXmlStreamReader reader(device);
    const bool sawRoot = reader.readNextStartElement();
    if (sawRoot) {
        if (reader.name() != "VantorLibrary"_L1)
            return false;
        const QXmlStreamAttributes rootAttributes = reader.attributes();
        if (rootAttributes.hasAttribute("DisplayName"_L1))
            displayName = rootAttributes.value("DisplayName"_L1).toString();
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
    // A file without any element is an empty library, not a damaged one.
    const bool damaged =
        reader.hasError() && (sawRoot || reader.error() != QXmlStreamReader::PrematureEndOfDocumentError);
    if (damaged) {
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
    const QString oldPath = filePath + ".old"_L1;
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
    if (existed) {
        QFile::remove(oldPath);
        if (!QFile::rename(filePath, oldPath)) {
            QFile::remove(newPath);
            return false;
        }
    }
    if (!QFile::rename(newPath, filePath)) {
        // Put the previous library back where its users look for it.
        if (existed)
            QFile::rename(oldPath, filePath);
        QFile::remove(newPath);
        return false;
    }
    // A library read from a damaged file holds only what came before the
    // damage: the original stays beside the first save over it.
    const bool keepOriginal = isDamaged() && info.absoluteFilePath() == m_damagedFile;
    if (keepOriginal) {
        m_loadError.clear();
        m_loadErrorLine = 0;
        m_damagedFile.clear();
    } else {
        QFile::remove(oldPath);
    }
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
