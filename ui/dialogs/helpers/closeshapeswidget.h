#pragma once

// Close Paths: closes the selection's open paths whose ends lie within a
// distance set by a slider, trying again on every change of the slider or
// the method (the previous attempt undone first). OK keeps the last
// attempt, Cancel undoes it.

#include "geometry/cleanup/shapecloser.h"

#include <QDialog>

class CanvasHost;
class QDialogButtonBox;
class QLabel;
class QRadioButton;
class QSlider;

class CloseShapesWidget : public QDialog
{
    Q_OBJECT
public:
    CloseShapesWidget(QWidget *parent, CanvasHost &host);

    // Slider value v gives (v x 0.05)^2 millimetres.
    static float thresholdForSlider(int value);

    QLabel *lblDistanceThreshold = nullptr;
    QLabel *lblTolerance = nullptr;
    QSlider *hsTolerance = nullptr;
    QRadioButton *rbMoveEndsTogether = nullptr;
    QRadioButton *rbJoinWithLine = nullptr;
    QLabel *lblResults = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    // The open paths of the selection as it was when the dialog was made.
    ShapeCloser closeRequest;
    // The last attempt's step is the newest undo entry.
    bool applied = false;

public slots:
    void on_hsTolerance_valueChanged(int value);
    void on_buttonBox_rejected();
    void on_rbMoveEndsTogether_clicked();
    void on_rbJoinWithLine_clicked();

private:
    void closeShapes();
};
