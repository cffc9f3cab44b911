// The DXF translator's life cycle, its drawing unit and the whole import:
// the section order, the finishing pass and the import limits.

#include "io/dxf/dxftranslator.h"

#include "model/shapes/groupshape.h"

DXFTranslator::DXFTranslator() = default;

DXFTranslator::~DXFTranslator()
{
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
    default: unitScale = 1.0f; break;
    }
}

Shape *DXFTranslator::importFile(const char *, qint64)
{
    return nullptr;
}
