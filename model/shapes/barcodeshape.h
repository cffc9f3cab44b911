#pragma once

// A barcode, 2-D code or fiducial marker drawn from its text into a rectangle
// centred on the local origin, and the settings record its dialog edits.

#include "model/shapes/pathshape.h"

#include <QByteArray>
#include <QChar>
#include <QMap>
#include <QString>

#include <cstdint>

struct BarcodeType;

// The symbol settings of a barcode, taken and put back as one record (the
// barcode dialog and its undo step); defaults as a new barcode has them.
struct BarCodeSettings
{
    int32_t barCodeType = 58;        // "BarCodeType"
    int32_t option1 = -1;            // "Option_1"
    int32_t option2 = 0;             // "Option_2"
    int32_t option3 = 0;             // "Option_3"
    bool showText = true;            // "ShowText"
    bool processControlChars = false; // "ProcessControlChars"
    int32_t inputMode = 0;           // "InputMode"

    bool operator==(const BarCodeSettings &) const = default;
};

// Only the width is kept from a resize: the height follows the symbol's
// aspect ratio when the path is regenerated.
class BarCodeShape : public Shape
{
public:
    BarCodeShape();
    ~BarCodeShape() override;

    ShapeType type() const override { return ShapeType::BarCode; }
    // Regenerates when stale; null before the first regeneration.
    PathShape *toPath() override;

    // Handles and outline points near a world point (model/shape_hittest.cpp).
    void hitTest(const Point2 &point, float tolerance, QList<HitRecord> &hits, int flags) override;
    bool isClosed() override { return true; }
    BarCodeShape *clone(ShapeCloneObserver *observer = nullptr) const override;
    void updateBounds() override;
    void addToOutputBounds(const Matrix2 &extra, Rect2 &box, bool &boxValid,
                           bool ignoreOutputSwitch, bool ignoreFrameSwitch) override;
    void parentTransformChanged() override {}
    bool hasVectorPath() const override { return false; }
    bool isFillable() override { return true; }
    void notifyDependents() override;

    // A symbology of the table also resets the three options to its defaults.
    void setBarcodeType(int newSymbology);
    void setSize(const Point2 &size);
    void setVariableTextMode(int mode);
    BarCodeSettings settings() const;
    // Plain assignment of every field: the options are not reset to the
    // symbology's defaults. The caller refreshes.
    void setSettings(const BarCodeSettings &settings);

    // The content evaluated by variable-text mode, control-character names
    // replaced when asked (never in GS1 mode); UTF-8.
    QByteArray evaluatedText() const;

    // Rebuilds generatedPath and the bounds from the current content.
    void regeneratePath();

    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
    QByteArray content;         // "Content", UTF-8
    int32_t variableMode = 0;   // "VariableTextEval": 0 none, 1 date, 2 data file, 3 serial
    int32_t variableOffset = 0; // "VariableOffset"
    int32_t symbology = 58;     // "BarCodeType"
    int32_t option1 = -1;       // "Option_1"
    int32_t option2 = 0;        // "Option_2"
    int32_t option3 = 0;        // "Option_3"
    uint8_t showText = 1;       // "ShowText"
    uint8_t processControlChars = 0; // "ProcessControlChars"
    int32_t inputMode = 0;      // "InputMode": 0 data, 1 Unicode, 2 GS1
    // The last generation error, shown by the property dialog; generation
    // only ever overwrites it.
    QString renderError;
    PathShape *generatedPath = nullptr; // owned
    // Owned, as is the cut-layer record it carries ("LogoPath").
    PathShape *logo = nullptr;
    QMap<QString, QChar> controlCharNames;

private:
    void geometryChanged();
};

// "<NUL>" .. "<US>" to the characters 0x00 .. 0x1F.
const QMap<QString, QChar> &barcodeControlCharNames();
// Replaces the names of the table found in text (case-sensitive).
QString replaceControlCharNames(const QString &text, const QMap<QString, QChar> &names);
