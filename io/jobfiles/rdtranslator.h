#pragma once

// The Ruida job-file import: a controller job unscrambled and read back as
// paths, moves starting paths and cuts adding lines, each path on the palette
// layer nearest to its controller layer's colour.

#include "io/importlimits.h"
#include "io/translator.h"

#include <QMap>

#include <cstdint>

class CutSetting;
class GroupShape;
class PathShape;

class RDTranslator : public Translator
{
public:
    ~RDTranslator() override;

    QString name() const override;
    static Translator *create();

    // A group of every path that cuts, or null: nothing cut, a file of
    // 2 GiB or more, or a limit crossed.
    Shape *importFile(const char *data, qint64 length) override;

    // The value the file was scrambled with: the first of the opening
    // commands the job encoder writes (D8, F0, CA) under whose value the
    // next bytes read as what follows that command; D8 when none does.
    static uint8_t fileScrambleValue(const uint8_t *data, qint64 length);

private:
    void beginPath(uint8_t controllerLayer);
    void endPath();
    CutSetting *layerFor(uint8_t controllerLayer) const;

    QMap<uint8_t, uint32_t> m_layerColours; // 0xRRGGBB by controller layer
    GroupShape *m_group = nullptr;
    PathShape *m_path = nullptr;
    ImportBudget m_budget;
};
