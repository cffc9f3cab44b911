// The field-id tables of the layer edit (value kind, field, undo label) and its
// guards: a value of the wrong kind only logs, a missing sub-layer becomes 0.

#include "model/undo/undochangecutsetting.h"

#include "app/core/laserevent.h"
#include "model/layers/cutsetting.h"

#include <QCoreApplication>
#include <QDebug>

#include <cmath>
#include <limits>

namespace {

// The value kind a field id calls for. It is not interchangeable with the class's own Kind: NoKind
// comes first here, so the numbers are shifted by one (StringId is 1, StringKind is 0), and
// readOldValue compares the two pair by pair instead of casting.
enum IdKind { NoKind, StringId, IntId, FloatId, BoolId };

// Decides which constructor and which field helper an id belongs to. fromRecord and readOldValue
// dereference what the helpers return without a null check, so an id listed here as int, float or
// bool must also have its case in intField, cutSettingFloatField or boolField. The frequency is
// the exception: a float id that both callers handle before they ask the helper.
IdKind kindOf(qint32 id)
{
    switch (id) {
    case 1:
    case 54:
        return StringId;
    case 0:
    case 14:
    case 31:
    case 45:
    case 15:
    case 39:
        return IntId;
    case 2: case 3: case 5: case 6: case 8: case 10: case 11: case 12: case 13: case 24: case 25:
    case 32: case 33: case 35: case 36: case 43: case 44: case 53: case 40: case 52:
        return FloatId;
    case 4: case 7: case 9: case 19: case 20: case 21: case 22: case 23: case 26: case 28: case 29:
    case 30: case 34: case 41: case 42: case 16: case 17: case 18: case 37: case 38: case 51:
        return BoolId;
    default:
        return NoKind;
    }
}

// Sub-layer fields by id, for the numeric kinds.
qint32 *intField(CutSetting &c, CutSubLayer &s, qint32 id)
{
    switch (id) {
    case 0: return &s.type;
    case 14: return &s.scanOpt;
    case 31: return &s.numPasses;
    case 45: return &s.leadStyle;
    // Ids 15 and 39 are fields of the layer itself, so the sub-layer number makes no difference to
    // them.
    case 15: return &c.globalRepeat;
    case 39: return &c.ditherMode;
    default: return nullptr;
    }
}

// Returns null for an id that is not a flag; apply relies on that to turn a wrong id into a log
// line instead of a write.
bool *boolField(CutSetting &c, CutSubLayer &s, qint32 id)
{
    switch (id) {
    case 4: return &s.defaultPower1;
    case 7: return &s.defaultPower2;
    case 9: return &s.defaultSpeed;
    case 19: return &s.runBlower;
    case 20: return &s.autoBlower;
    case 21: return &s.bidir;
    case 22: return &s.crossHatch;
    case 23: return &s.overscan;
    case 26: return &s.useDotCorrection;
    case 28: return &s.floodFill;
    case 29: return &s.enableLaser1;
    case 30: return &s.enableLaser2;
    case 34: return &s.autoRotate;
    case 41: return &s.leadIn;
    case 42: return &s.leadOut;
    // From here on the flags belong to the whole layer: changing one through any sub-layer changes
    // it for all of them.
    case 16: return &c.frame;
    case 17: return &c.doOutput;
    case 18: return &c.hide;
    case 37: return &c.negative;
    case 38: return &c.passThrough;
    case 51: return &c.usePen;
    default: return nullptr;
    }
}

// The frequency is an integer field edited as a float.
qint32 frequencyFrom(float value, qint32 current)
{
    // NaN fails both range tests below and would reach the cast, whose result is undefined for it,
    // so the frequency stays as it was.
    if (std::isnan(value))
        return current;
    // Drops the fraction towards zero: 20000.7 becomes 20000, and -0.5 becomes 0.
    const float t = std::trunc(value);
    // The largest qint32, 2147483647, has no exact float and rounds up to 2147483648, which would
    // overflow the cast. The >= catches that value too, so 3e9 and infinity both end up as
    // 2147483647.
    if (t >= float(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (t <= float(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(t);
}

// The texts are only marked for translation here; name() looks them up at run time under the same
// "QObject" context, and a context changed in one place only would leave them untranslated. The
// link path needs no case, because name() answers for it first.
const char *label(qint32 id)
{
    switch (id) {
    case 0: return QT_TRANSLATE_NOOP("QObject", "Set cut type");
    case 1: return QT_TRANSLATE_NOOP("QObject", "Set cut name");
    case 2: return QT_TRANSLATE_NOOP("QObject", "Set cut min power");
    case 3: return QT_TRANSLATE_NOOP("QObject", "Set cut max power");
    case 4: return QT_TRANSLATE_NOOP("QObject", "Set cut default power");
    case 5: return QT_TRANSLATE_NOOP("QObject", "Set cut min power 2");
    case 6: return QT_TRANSLATE_NOOP("QObject", "Set cut max power 2");
    case 7: return QT_TRANSLATE_NOOP("QObject", "Set cut default power 2");
    case 8: return QT_TRANSLATE_NOOP("QObject", "Set cut speed");
    case 9: return QT_TRANSLATE_NOOP("QObject", "Set cut default speed");
    case 10: return QT_TRANSLATE_NOOP("QObject", "Set cut kerf offset");
    case 11: return QT_TRANSLATE_NOOP("QObject", "Set cut Z Offset");
    case 12: return QT_TRANSLATE_NOOP("QObject", "Set cut U Offset");
    case 13: return QT_TRANSLATE_NOOP("QObject", "Set over-cut distance");
    case 14: return QT_TRANSLATE_NOOP("QObject", "Set scan optimization");
    case 15: return QT_TRANSLATE_NOOP("QObject", "Set cut repeat count");
    case 16: return QT_TRANSLATE_NOOP("QObject", "Set cut frame flag");
    case 17: return QT_TRANSLATE_NOOP("QObject", "Set cut output flag");
    case 18: return QT_TRANSLATE_NOOP("QObject", "Set cut hide flag");
    case 19: return QT_TRANSLATE_NOOP("QObject", "Set cut run blower flag");
    case 20: return QT_TRANSLATE_NOOP("QObject", "Set cut automatic blower flag");
    case 21: return QT_TRANSLATE_NOOP("QObject", "Set cut bidirectional flag");
    case 22: return QT_TRANSLATE_NOOP("QObject", "Set cut cross-hatch flag");
    case 24: return QT_TRANSLATE_NOOP("QObject", "Set cut overscan percentage");
    case 25: return QT_TRANSLATE_NOOP("QObject", "Set cut dot width");
    case 26: return QT_TRANSLATE_NOOP("QObject", "Set cut dot correction");
    case 28: return QT_TRANSLATE_NOOP("QObject", "Set cut flood-fill flag");
    case 29: return QT_TRANSLATE_NOOP("QObject", "Set enable laser 1 flag");
    case 30: return QT_TRANSLATE_NOOP("QObject", "Set enable laser 2 flag");
    case 31: return QT_TRANSLATE_NOOP("QObject", "Set cut passes");
    case 32: return QT_TRANSLATE_NOOP("QObject", "Set cut z-move per pass");
    case 33: return QT_TRANSLATE_NOOP("QObject", "Set cut angle per pass");
    case 34: return QT_TRANSLATE_NOOP("QObject", "Set auto-rotate flag");
    case 35: return QT_TRANSLATE_NOOP("QObject", "Set scan interval");
    case 36: return QT_TRANSLATE_NOOP("QObject", "Set scan angle");
    case 37: return QT_TRANSLATE_NOOP("QObject", "Set scan negative flag");
    case 38: return QT_TRANSLATE_NOOP("QObject", "Set scan pass-through flag");
    case 39: return QT_TRANSLATE_NOOP("QObject", "Set scan mode");
    case 40: return QT_TRANSLATE_NOOP("QObject", "Set scan DPI");
    case 41: return QT_TRANSLATE_NOOP("QObject", "Set Lead-In");
    case 42: return QT_TRANSLATE_NOOP("QObject", "Set Lead-Out");
    case 43: return QT_TRANSLATE_NOOP("QObject", "Set Lead Angle");
    case 44: return QT_TRANSLATE_NOOP("QObject", "Set Lead Length");
    case 45: return QT_TRANSLATE_NOOP("QObject", "Set Lead Style");
    case 52: return QT_TRANSLATE_NOOP("QObject", "Set Frequency");
    case 53: return QT_TRANSLATE_NOOP("QObject", "Set Q-Pulse Width");
    default: return QT_TRANSLATE_NOOP("QObject", "Set cut ???");
    }
}

const char *kindText(int kind)
{
    // Indexed by Kind without a range check, so the order must stay that of the enum: string, int,
    // float, bool.
    static const char *const texts[] = {"string", "int", "float", "bool"};
    return texts[kind];
}

} // namespace

// The frequency gets null here as well: it is stored as an integer, so no float pointer can refer
// to it. Callers test for CutProp_Frequency before they come here.
float *cutSettingFloatField(CutSetting &c, CutSubLayer &s, qint32 id)
{
    switch (id) {
    case 2: return &s.minPower;
    case 3: return &s.maxPower;
    case 5: return &s.minPower2;
    case 6: return &s.maxPower2;
    case 8: return &s.speed;
    case 10: return &s.kerf;
    case 11: return &s.zOffset;
    case 12: return &s.uOffset;
    case 13: return &s.overcut;
    case 24: return &s.overscanPercent;
    case 25: return &s.dotWidth;
    case 32: return &s.zPerPass;
    case 33: return &s.anglePerPass;
    case 35: return &s.interval;
    case 36: return &s.angle;
    case 43: return &s.leadAngle;
    case 44: return &s.leadLength;
    case 53: return &s.QPulseWidth;
    // The one float in this table that is kept on the layer and not on the sub-layer.
    case 40: return &c.dpi;
    default: return nullptr;
    }
}

// All four value constructors run the same steps, and the order matters: the sub-layer number is
// checked before it is used as an index, and the old value is read before redo overwrites it.
UndoChangeCutSetting::UndoChangeCutSetting(CutSetting *target, qint32 property, const QString &value,
                                           qint32 subLayer)
    : target(target), property(property), newText(value), subLayer(subLayer), kind(StringKind)
{
    checkSubLayer();
    readOldValue();
    redo();
}

UndoChangeCutSetting::UndoChangeCutSetting(CutSetting *target, qint32 property, qint32 value, qint32 subLayer)
    : target(target), property(property), subLayer(subLayer), kind(IntKind)
{
    // Only the union member that matches kind is written, and only that one is read back later;
    // kind is the sole record of which member is live.
    newValue.i = value;
    checkSubLayer();
    readOldValue();
    redo();
}

UndoChangeCutSetting::UndoChangeCutSetting(CutSetting *target, qint32 property, float value, qint32 subLayer)
    : target(target), property(property), subLayer(subLayer), kind(FloatKind)
{
    newValue.f = value;
    checkSubLayer();
    readOldValue();
    redo();
}

// The type of the caller's argument chooses the overload and with it the kind. An integer 1 passed
// for flag id 17 builds an IntKind command, for which intField has no entry, so it logs and
// changes nothing; the flag has to be passed as a bool.
UndoChangeCutSetting::UndoChangeCutSetting(CutSetting *target, qint32 property, bool value, qint32 subLayer)
    : target(target), property(property), subLayer(subLayer), kind(BoolKind)
{
    newValue.b = value;
    checkSubLayer();
    readOldValue();
    redo();
}

UndoChangeCutSetting::~UndoChangeCutSetting() = default;

UndoChangeCutSetting *UndoChangeCutSetting::fromRecord(CutSetting *target, qint32 property,
                                                       const CutSetting &source, qint32 subLayer)
{
    // Sub-layer 0 is read below even when the field belongs to the layer, so a source without
    // sub-layers yields no command at all.
    if (source.subLayerCount() == 0)
        return nullptr;
    // The field helpers write; read through copies.
    CutSetting record(source);
    CutSubLayer first = source.subLayer(0);
    switch (kindOf(property)) {
    // Only two ids are strings, so whatever is not the name is the link path.
    case StringId:
        return new UndoChangeCutSetting(target, property,
                                        property == CutProp_Name ? record.name : record.linkPath, subLayer);
    case IntId:
        return new UndoChangeCutSetting(target, property, *intField(record, first, property), subLayer);
    case FloatId:
        // The cast picks the float constructor. Passed as the integer it is stored as, the
        // frequency would build an IntKind command on a float id, and that command would only log.
        if (property == CutProp_Frequency)
            return new UndoChangeCutSetting(target, property, float(first.frequency), subLayer);
        return new UndoChangeCutSetting(target, property, *cutSettingFloatField(record, first, property),
                                        subLayer);
    case BoolId:
        return new UndoChangeCutSetting(target, property, *boolField(record, first, property), subLayer);
    case NoKind:
        break;
    }
    return nullptr;
}

QString UndoChangeCutSetting::name() const
{
    // The link path takes its label from the new text and not from the id alone: an empty path
    // means the layer is being unlinked.
    if (property == CutProp_LinkPath) {
        return newText.isEmpty() ? QCoreApplication::translate("QObject", "Unlink from cut library")
                                 : QCoreApplication::translate("QObject", "Link with cut library");
    }
    return QCoreApplication::translate("QObject", label(property));
}

// A layer may have lost sub-layers since; a bad number, negative ones
// included, works on sub-layer 0.
void UndoChangeCutSetting::checkSubLayer()
{
    // For example, sub-layer 3 of a layer that has two is logged with a max of 1 and becomes 0.
    // The member itself is overwritten, so later undo and redo stay on 0.
    const int count = target->subLayerCount();
    if (subLayer >= 0 && subLayer < count)
        return;
    qDebug().nospace() << "Sub layer " << subLayer << " specified, but max is " << count - 1;
    subLayer = 0;
}

// Runs once, at construction. The value kept here is what every later undo writes back.
void UndoChangeCutSetting::readOldValue()
{
    const IdKind idKind = kindOf(property);
    const bool matches = (kind == StringKind && idKind == StringId) || (kind == IntKind && idKind == IntId)
        || (kind == FloatKind && idKind == FloatId) || (kind == BoolKind && idKind == BoolId);
    // On a mismatch the old value stays zero or empty. It never reaches a field, because apply
    // finds none for the same kind and id either.
    if (!matches) {
        qDebug() << (QByteArray("UndoCutSetting constructor invalid ") + kindText(kind) + " of type").constData()
                 << property;
        return;
    }
    CutSubLayer &s = target->subLayer(subLayer);
    switch (kind) {
    case StringKind:
        oldText = property == CutProp_Name ? target->name : target->linkPath;
        break;
    case IntKind:
        oldValue.i = *intField(*target, s, property);
        break;
    case FloatKind:
        if (property == CutProp_Frequency)
            oldValue.f = float(s.frequency);
        else
            oldValue.f = *cutSettingFloatField(*target, s, property);
        break;
    case BoolKind:
        oldValue.b = *boolField(*target, s, property);
        break;
    }
}

// Undo and redo share this and differ only in the value they pass. The id's kind is not looked up
// again: the helper for the command's own kind returns null for a foreign id, and applied then
// stays false.
void UndoChangeCutSetting::apply(const Value &value, const QString &text)
{
    CutSubLayer &s = target->subLayer(subLayer);
    bool applied = false;
    switch (kind) {
    case StringKind:
        if (property == CutProp_Name) {
            target->name = text;
            applied = true;
        } else if (property == CutProp_LinkPath) {
            target->linkPath = text;
            // Set in both directions, since undo changes the path just as redo does.
            target->linkDirty = true;
            applied = true;
        }
        break;
    case IntKind:
        if (qint32 *f = intField(*target, s, property)) {
            *f = value.i;
            applied = true;
        }
        break;
    case FloatKind:
        if (property == CutProp_Frequency) {
            // The present frequency goes along as the value to keep when the new one is NaN.
            s.frequency = frequencyFrom(value.f, s.frequency);
            applied = true;
        } else if (float *f = cutSettingFloatField(*target, s, property)) {
            *f = value.f;
            applied = true;
        }
        break;
    case BoolKind:
        if (bool *f = boolField(*target, s, property)) {
            *f = value.b;
            applied = true;
        }
        break;
    }
    // Nothing was written, so no event may announce a change.
    if (!applied) {
        qDebug() << (QByteArray("UndoCutSetting setting invalid ") + kindText(kind) + " of type").constData()
                 << property;
        return;
    }
    // Sent after the write, so a listener that reads the layer finds the new value.
    LaserEvent::send(ShapesAddedOrRemoved);
    LaserEvent_Arg::send(LayerSettingsChanged, target);
    // The string fields are the name and the link path; number and flag edits do not send this
    // event.
    if (kind == StringKind)
        LaserEvent::send(LayersChanged);
}

void UndoChangeCutSetting::redo()
{
    checkSubLayer();
    apply(newValue, newText);
}

void UndoChangeCutSetting::undo()
{
    checkSubLayer();
    apply(oldValue, oldText);
}
