#pragma once

// Optimize Shapes: the selected paths smoothed and fitted to lines and arcs,
// live. Every change undoes the previous run and runs the optimiser again;
// OK keeps the last run as one step, Cancel undoes it.

#include "geometry/cleanup/shapeoptimizer.h"

#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QSlider;

class OptimizeShapesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit OptimizeShapesDialog(QWidget *parent = nullptr);
    ~OptimizeShapesDialog() override;

    struct Counts
    {
        int primitives = 0;
        int lines = 0;
        int curves = 0;
        int points = 0;
    };

    ShapeOptimizer optimizer;
    // The last run recorded a step that the next run or Cancel undoes.
    bool changed = false;
    Counts before;
    Counts after;

    QCheckBox *cbSmoothShapes = nullptr;
    QLabel *lblSmoothDistance = nullptr;
    QSlider *hsSmoothDist = nullptr;
    QCheckBox *cbLineFit = nullptr;
    QLabel *lblLineTolerance = nullptr;
    QSlider *hsLineFit = nullptr;
    QCheckBox *cbArcFit = nullptr;
    QLabel *lblArcTolerance = nullptr;
    QSlider *hsArcFit = nullptr;
    QLabel *lblResults = nullptr;
    QLabel *lblResults_stats = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    // Slider steps in millimetres.
    static constexpr float kSmoothStep = 0.025f;
    static constexpr float kFitStep = 0.002f;

    void runOptimize();

public slots:
    void on_cbSmoothShapes_clicked();
    void on_hsSmoothDist_valueChanged(int value);
    void on_cbLineFit_clicked();
    void on_hsLineFit_valueChanged(int value);
    void on_cbArcFit_clicked();
    void on_hsArcFit_valueChanged(int value);

private:
    void buildForm();
};
