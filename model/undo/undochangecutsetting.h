#pragma once

// One field of one layer (a sub-layer field: of one sub-layer) changed as an
// undo step, addressed by the field ids the layer controls and layer list use.

#include "model/undo/undomanager.h"

#include <QString>
#include <QtGlobal>

class CutSetting;
struct CutSubLayer;

// The float field id names on c or on its sub-layer s; null for other ids.
float *cutSettingFloatField(CutSetting &c, CutSubLayer &s, qint32 id);

// Performs the change when constructed; the caller pushes it. The layer is
// not owned.
class UndoChangeCutSetting : public UndoNode
{
public:
    UndoChangeCutSetting(CutSetting *target, qint32 property, const QString &value, qint32 subLayer);
    UndoChangeCutSetting(CutSetting *target, qint32 property, const char *value, qint32 subLayer)
        : UndoChangeCutSetting(target, property, QString::fromUtf8(value), subLayer)
    {
    }
    UndoChangeCutSetting(CutSetting *target, qint32 property, qint32 value, qint32 subLayer);
    UndoChangeCutSetting(CutSetting *target, qint32 property, float value, qint32 subLayer);
    UndoChangeCutSetting(CutSetting *target, qint32 property, bool value, qint32 subLayer);
    ~UndoChangeCutSetting() override;

    // The command that gives target the value property has in source (a
    // sub-layer field: in source's first sub-layer), on target's sub-layer
    // subLayer; null for an id no command changes.
    static UndoChangeCutSetting *fromRecord(CutSetting *target, qint32 property, const CutSetting &source,
                                            qint32 subLayer);

    QString name() const override;
    void undo() override;
    void redo() override;

    union Value {
        qint32 i;
        float f;
        bool b;
    };

    CutSetting *target;
    qint32 property;
    Value oldValue{};
    QString oldText;
    Value newValue{};
    QString newText;
    qint32 subLayer;

private:
    enum Kind { StringKind, IntKind, FloatKind, BoolKind };

    void checkSubLayer();
    void readOldValue();
    void apply(const Value &value, const QString &text);

    // The constructor's value kind; a command built with an id of another
    // kind only logs, on construction and on every undo and redo.
    Kind kind;
};
