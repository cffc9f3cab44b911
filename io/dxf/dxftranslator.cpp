// The DXF translator's life cycle, its drawing unit and the whole import:
// the section order, the finishing pass and the import limits.

#include "io/dxf/dxftranslator.h"

#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "io/translatoralert.h"
#include "model/document/appprefs.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"

#include <QCoreApplication>
#include <QDebug>

DXFTranslator::DXFTranslator() = default;

DXFTranslator::~DXFTranslator()
{
    // A definition still open is not in the map yet, so it is released separately below. The
    // record does not free its group, hence the two deletes for each.
    for (DxfBlock *block : std::as_const(blocks)) {
        delete block->group;
        delete block;
    }
    if (currentBlock) {
        delete currentBlock->group;
        delete currentBlock;
    }
}

QString DXFTranslator::name() const
{
    return QStringLiteral("AutoCAD DXF");
}

Translator *DXFTranslator::create()
{
    return new DXFTranslator;
}

void DXFTranslator::setUnits(int value)
{
    switch (value) {
    case 1: unitScale = 10.0f; break;
    case 2: unitScale = 1000.0f; break;
    case 3: unitScale = 0.001f; break; // microns
    case 4: unitScale = 25.4f; break;
    case 5: unitScale = 304.8f; break;
    case 6: unitScale = 1000000.0f; break;
    // Reached for 0 as well, so millimetres are also what an import without preferences starts
    // from.
    default: unitScale = 1.0f; break;
    }
}

Shape *DXFTranslator::importFile(const char *bytes, qint64 length)
{
    const AppPrefs *prefs = appState().prefs;
    setUnits(prefs ? prefs->dxfUnits : 0);
    autoDetectUnits = !prefs || prefs->dxfAutoDetectUnits;
    data = bytes;
    // Null bytes or a negative length count as empty data, so the section searches find nothing
    // and the import returns null.
    size = bytes ? std::max<qint64>(length, 0) : 0;
    pos = 0;
    // The remembered code line is keyed by its position, and a position from an earlier import
    // would mean nothing in the new data.
    peekedAt = -1;
    if (findSection("HEADER")) {
        if (debugLogFlag.load(std::memory_order_relaxed))
            qDebug() << "HEADER";
        readHeader();
    }
    // Each search starts from the beginning, so sections are found whatever their order in the
    // file. The order of reading is fixed here instead: text styles and MTEXT strings have to be
    // known before the entities that look them up.
    pos = 0;
    if (findSection("TABLES"))
        readTables();
    pos = 0;
    if (findSection("OBJECTS"))
        readObjects();
    pos = 0;
    if (findSection("BLOCKS"))
        readEntities(true);
    if (inBlock)
        closeBlock(); // a definition the file never ended
    // Waits until all definitions are read, since a block may insert one that is defined further
    // down.
    resolveBlockInserts();

    pos = 0;
    GroupShape *result = nullptr;
    bool cutShort = false;
    // Without an ENTITIES section, or with the budget already spent on blocks, result stays null
    // and the import ends at the null test below.
    if (!budget.exceeded() && findSection("ENTITIES")) {
        result = new GroupShape;
        targetGroup = result;
        cutShort = !readEntities(false);
        targetGroup = nullptr;
    }
    // Inserts still waiting here found no block. Their empty placeholders are taken out of the
    // definitions' groups before being deleted, so that no group keeps a dangling child.
    for (const QList<PendingInsert> &list : std::as_const(pendingInserts)) {
        for (const PendingInsert &r : list) {
            r.group->removeChild(r.placeholder, false);
            delete r.placeholder;
        }
    }
    pendingInserts.clear();
    data = nullptr;

    // What was read before the cut is kept, but the user must know the
    // drawing is incomplete.
    if (cutShort && !budget.exceeded()) {
        translatorAlert(QCoreApplication::translate("DXFTranslator", "Incomplete DXF file"),
                        QCoreApplication::translate("DXFTranslator",
                                                    "The file ends before its drawing does: only the "
                                                    "shapes read up to that point were imported, the "
                                                    "rest of the drawing is missing."),
                        quiet);
    }
    // The colour map only keeps pointers; nothing reads it after this.
    GroupShape *group = takeWithinBudget(result, budget, quiet);
    if (!group)
        return nullptr;
    if (group->childCount() == 0) {
        delete group;
        return nullptr;
    }
    colorMap.assignLayers();
    if (prefs && prefs->dxfAutoClose > 0.0f)
        joinPathsByLayer(group);
    // The shapes were read along the file's own axes; the preferences' axis factors are applied
    // once, to the whole group. The text readers put the same factors into their own scale
    // beforehand.
    const Point2 mirror = prefs ? prefs->toDeviceCoords(Point2(1.0f, 1.0f)) : Point2(1.0f, 1.0f);
    Matrix2 m = group->transform;
    m.scale(mirror);
    group->setTransform(m);
    group->invalidate();
    return keepInRange(group, budget, quiet);
}
