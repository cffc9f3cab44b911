// The Ruida job-file import: unscrambling, the walk over the command stream
// and the colour match of the controller layers. Speeds, powers and every
// other setting in the file are skipped.

#include "io/jobfiles/rdtranslator.h"

#include "CoreGui/laser/dsp/dspscramble.h"
#include "io/jobfiles/rdbytereader.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"

#include <QByteArray>
#include <QColor>

#include <limits>

namespace {

// Unscrambles the whole job into a buffer, walks its commands once and turns each run of cuts into
// a path. importFile tracks the position; a move command closes the current path and opens another
// through beginPath, and a cut command adds a line to it. Layer commands on the way fill
// m_layerColours and set the current controller layer, which layerFor turns into a palette layer
// when a path begins. A layer's colour therefore has to come before the moves that use it. endPath
// gives a path to m_group only if it has lines.
enum : uint8_t {
    MoveAbs = 0x88,
    MoveRel = 0x89,
    MoveRelX = 0x8A,
    MoveRelY = 0x8B,
    CutAbs = 0xA8,
    CutRel = 0xA9,
    CutRelX = 0xAA,
    CutRelY = 0xAB,
    LayerCommand = 0xCA,
    LayerColour = 0x06,
    CurrentLayer = 0x02,
};

// Lies outside the 0 to 127 that a parameter byte with bit 7 clear can hold, so it cannot be
// mistaken for a layer number from a well-formed file.
constexpr uint8_t kNoLayer = 255;

// Bit 7 separates command bytes from parameter bytes: 0x88 is a command, 0x06 is not.
bool isCommand(uint8_t b)
{
    return b & 0x80;
}

bool fitsInt32(int64_t v)
{
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

} // namespace

RDTranslator::~RDTranslator()
{
    // Until endPath hands it over, the current path belongs to the translator and not to the
    // group.
    delete m_path;
    delete m_group;
}

QString RDTranslator::name() const
{
    return QStringLiteral("Ruida UFile");
}

Translator *RDTranslator::create()
{
    return new RDTranslator;
}

// Guesses the plain value of the first byte, derives the scramble value from it and tests that
// value on the bytes that follow. The first guess to pass wins; if none does, or there is only one
// byte, the 0xD8 guess is used untested.
uint8_t RDTranslator::fileScrambleValue(const uint8_t *data, qint64 length)
{
    uint8_t value = 0;
    if (!data || length <= 0)
        return value;
    // Captures value by reference, so each call decodes with the guess made last.
    const auto plain = [&](qint64 i) { return dsp::ruidaUnscrambleByte(value, data[i]); };
    if (length >= 2) {
        // D8 takes one parameter byte and is followed by the next command.
        dsp::findScrambleValue(value, data[0], 0xD8);
        if (!isCommand(plain(1)) && (length < 3 || isCommand(plain(2))))
            return value;
        dsp::findScrambleValue(value, data[0], 0xF0);
        if (plain(1) == 0xF1)
            return value;
        dsp::findScrambleValue(value, data[0], 0xCA);
        if (plain(1) == 0x30)
            return value;
    }
    dsp::findScrambleValue(value, data[0], 0xD8);
    return value;
}

Shape *RDTranslator::importFile(const char *data, qint64 length)
{
    // The reader counts in 32 bits.
    if (!data || length <= 0 || length > std::numeric_limits<int32_t>::max())
        return nullptr;

    const auto *bytes = reinterpret_cast<const uint8_t *>(data);
    const uint8_t value = fileScrambleValue(bytes, length);
    QByteArray plain(length, Qt::Uninitialized);
    for (qint64 i = 0; i < length; ++i)
        plain[i] = char(dsp::ruidaUnscrambleByte(value, bytes[i]));
    // The reader only points into plain, which has to outlive the loop below.
    RDByteReader reader;
    reader.setData(reinterpret_cast<const uint8_t *>(plain.constData()), int32_t(length));

    m_group = new GroupShape;
    // A path exists before the first command, so a file that starts with a cut has somewhere to
    // draw. m_path stays non-null throughout the loop, since beginPath replaces it at once.
    m_path = new PathShape;
    m_path->layer = defaultCutSettingForLayer(0, false);

    // Positions in micrometres, kept wider than the file's 32 bits so that
    // long runs of relative moves cannot overflow; leaving the 32-bit range
    // ends the import with what was read.
    int64_t x = 0;
    int64_t y = 0;
    uint8_t controllerLayer = kNoLayer;
    while (!reader.atEnd() && !m_budget.exceeded()) {
        const uint8_t c = reader.readByte();
        // Starting from the old position lets relative commands add to it and lets one-axis
        // commands leave the other axis alone.
        int64_t nx = x;
        int64_t ny = y;
        bool geometry = true;
        switch (c) {
        case MoveAbs:
        case CutAbs:
            nx = reader.readInt35();
            ny = reader.readInt35();
            break;
        case MoveRel:
        case CutRel:
            // A step is a signed 14-bit number: the bytes 0x7F 0x7F give 0x3FFF, whose bit 13 is
            // set, and so read as -1 micrometre.
            nx += int16_t(reader.readInt14());
            ny += int16_t(reader.readInt14());
            break;
        case MoveRelX:
        case CutRelX:
            nx += int16_t(reader.readInt14());
            break;
        case MoveRelY:
        case CutRelY:
            ny += int16_t(reader.readInt14());
            break;
        case LayerCommand:
            geometry = false;
            // Only peeked at, so an unknown sub-command stays in place for the skipping loop at
            // the end, and a command byte here is read as the next command.
            if (reader.peekByte() == LayerColour) {
                reader.readByte();
                const uint8_t layer = reader.readByte();
                const auto v = uint32_t(reader.readInt35());
                // Stored as 0x00BBGGRR.
                m_layerColours[layer] =
                    (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
            } else if (reader.peekByte() == CurrentLayer) {
                reader.readByte();
                // Takes effect at the next move; the path in progress keeps its layer.
                controllerLayer = reader.readByte();
            }
            break;
        default:
            geometry = false;
            break;
        }

        if (geometry) {
            if (!fitsInt32(nx) || !fitsInt32(ny))
                break;
            x = nx;
            y = ny;
            // Micrometres to millimetres, divided as double so that rounding to float happens
            // once: 1234567 becomes 1234.567.
            const float px = float(double(x) / 1000.0);
            const float py = float(double(y) / 1000.0);
            // Works because the cut codes, 0xA8 to 0xAB, all lie above the move codes, 0x88 to
            // 0x8B, and no other command gets here.
            const bool cut = c >= CutAbs;
            if (!cut)
                beginPath(controllerLayer);
            else if (m_path->verts.isEmpty()) {
                // A cut before any move starts at the origin.
                m_path->verts.append(Vert(0.0f, 0.0f));
                m_budget.addVertices(1);
            }
            m_path->verts.append(Vert(px, py));
            m_budget.addVertices(1);
            if (cut) {
                // The vertex before it always exists: it is the last move, the previous cut or the
                // origin added above.
                const int end = int(m_path->verts.size()) - 1;
                m_path->prims.append(Prim(Prim::Line, end - 1, end));
            }
        }
        // Skips parameters that were not consumed, so each pass starts on a command byte and
        // unknown commands need no length table.
        while (!reader.atEnd() && !isCommand(reader.peekByte()))
            reader.readByte();
    }
    // No move follows the last cuts, so their path is still open and would be missing from the
    // group.
    endPath();

    GroupShape *group = takeWithinBudget(m_group, m_budget);
    if (!group)
        return nullptr;
    if (group->childCount() == 0) {
        delete group;
        return nullptr;
    }
    group->invalidate();
    return keepInRange(group, m_budget);
}

// The caller adds the first vertex. Of several moves in a row only the last leaves a path, since
// endPath deletes those without lines.
void RDTranslator::beginPath(uint8_t controllerLayer)
{
    endPath();
    m_path = new PathShape;
    m_path->layer = layerFor(controllerLayer);
}

// Clears m_path first, so the path has one owner whichever way it goes. Only paths that are kept
// count as shapes.
void RDTranslator::endPath()
{
    PathShape *path = m_path;
    m_path = nullptr;
    if (!path)
        return;
    if (path->prims.isEmpty()) {
        delete path;
        return;
    }
    // Added without notifying; the group is invalidated once at the end.
    m_group->addChild(path, false);
    m_budget.addShapes(1);
}

// Falls back to layer 0 when the controller layer has no colour, which includes kNoLayer, and when
// the palette search returns a negative index.
CutSetting *RDTranslator::layerFor(uint8_t controllerLayer) const
{
    const auto it = m_layerColours.constFind(controllerLayer);
    if (it == m_layerColours.constEnd())
        return defaultCutSettingForLayer(0, false);
    const uint32_t rgb = it.value();
    const int index = nearestPaletteIndexTools(
        QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)), true);
    return defaultCutSettingForLayer(index < 0 ? 0 : index, false);
}
