#pragma once

// A bench for field-correction arithmetic: two 65 x 65 offset tables built
// from per-axis bulge, trapezoid and skew factors, a 3 x 3 grid of the
// chosen size run through them, drawn, and its lengths written to the debug
// log. It reads and writes no setting and talks to no device. Its tables are
// its own formula (8 x 2047 and 8 x 4095, each term rounded), not the JCZ
// protocol's.

#include "app/core/point2.h"

#include <QDialog>

#include <cstdint>

class QDoubleSpinBox;
class QLabel;

class GalvoCorrectionTest : public QDialog
{
    Q_OBJECT
public:
    explicit GalvoCorrectionTest(QWidget *parent = nullptr);

    static constexpr int kNodes = 65;
    // Entry (row r, column c) at r x 65 + c; bit 15 the sign, bits 0-11 the magnitude.
    uint16_t xTable[kNodes * kNodes] = {};
    uint16_t yTable[kNodes * kNodes] = {};
    float scaleX = 1.0f, scaleY = 1.0f;
    float bulgeX = 1.0f, bulgeY = 1.0f, skewX = 1.0f, skewY = 1.0f, trapezoidX = 1.0f, trapezoidY = 1.0f;

    // The point (galvo units) moved by the tables' bilinear offsets, cells
    // clamped to the tables.
    Point2 correct(float x, float y) const;
    // The bilinear offset of one table at (x, y) in galvo units.
    static float lookup(const uint16_t *table, float x, float y);

    QDoubleSpinBox *sbField = nullptr, *sbSize = nullptr;
    QDoubleSpinBox *sbXScale = nullptr, *sbXBulge = nullptr, *sbXTrap = nullptr, *sbXSkew = nullptr;
    QDoubleSpinBox *sbYScale = nullptr, *sbYBulge = nullptr, *sbYTrap = nullptr, *sbYSkew = nullptr;
    QLabel *lblImage = nullptr;

    // The view's 3 x 3 grid run and the initial recompute, 10 ms after construction.
    static constexpr int kFirstUpdateDelayMs = 10;

public slots:
    void UpdateBoth();
    void UpdateView();
    void ComputeDistortionCorrection();
    void on_sbField_valueChanged(double);
    void on_sbSize_valueChanged(double);
    void on_sbXScale_valueChanged(double);
    void on_sbYScale_valueChanged(double);
    void on_sbXBulge_valueChanged(double);
    void on_sbYBulge_valueChanged(double);
    void on_sbXTrap_valueChanged(double);
    void on_sbYTrap_valueChanged(double);
    void on_sbXSkew_valueChanged(double);
    void on_sbYSkew_valueChanged(double);
};
