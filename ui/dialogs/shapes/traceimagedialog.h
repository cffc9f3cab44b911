#pragma once

// The "Trace Image" dialog: an image of the design traced into vector paths
// with a live preview. Every change of the brightness band, the tracing
// parameters or the boundary dragged over the preview traces again; on OK
// the paths (in the image's pixels, y growing with the row) are handed to
// the opener with the choice whether the image goes.

#include "app/core/rect2.h"
#include "geometry/trace/bitmaptracer.h"

#include <QDialog>
#include <QList>

class BitmapShape;
class PreviewWidget;
class QCheckBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class Shape;

class TraceImageDialog : public QDialog
{
    Q_OBJECT
public:
    // The first trace runs once the dialog's event loop starts.
    explicit TraceImageDialog(QWidget *parent = nullptr, BitmapShape *bitmap = nullptr);
    // Frees the preview copy and every path nobody took.
    ~TraceImageDialog() override;

    BitmapShape *sourceImage = nullptr; // not owned
    // Owned by the opener once accepted; it clears the list as it takes them.
    QList<Shape *> tracedShapes;
    bool deleteSourceImage = false;

    BitmapTracer tracer;
    bool boundaryActive = false;
    Rect2 boundaryRect; // image pixels
    BitmapShape *previewImage = nullptr; // owned
    bool imageDirty = true;
    bool syncing = true;
    QList<Shape *> previewShapes; // the preview copy, then the traced paths; not owned

    // The form.
    PreviewWidget *pwPreview = nullptr;
    QLabel *lblCutoff = nullptr;
    QSpinBox *sbCutoff = nullptr;
    QSlider *hsCutoff = nullptr;
    QCheckBox *cbTraceTransparency = nullptr;
    QLabel *lblThreshold = nullptr;
    QSpinBox *sbThreshold = nullptr;
    QSlider *hsThreshold = nullptr;
    QCheckBox *cbSketchTrace = nullptr;
    QSpinBox *sbTurdSize = nullptr;
    QDoubleSpinBox *sbCornerSmooth = nullptr;
    QDoubleSpinBox *sbCurveOpt = nullptr;
    QPushButton *pbFade = nullptr;
    QPushButton *pbShowPoints = nullptr;
    QPushButton *pbClearBoundary = nullptr;
    QCheckBox *cbDeleteImageAfterTrace = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void on_sbThreshold_valueChanged(int v);
    void on_sbCutoff_valueChanged(int v);
    void on_sbTurdSize_valueChanged(int);
    void on_sbCornerSmooth_valueChanged(double);
    void on_sbCurveOpt_valueChanged(double);
    void on_pbFade_clicked(bool checked);
    void on_pbShowPoints_clicked(bool checked);
    void on_TraceImageDialog_accepted();
    void on_pbClearBoundary_clicked();
    void pw_dragRectChanged();
    void on_hsThreshold_valueChanged(int v);
    void on_hsCutoff_valueChanged(int v);
    void on_cbSketchTrace_stateChanged(int state);
    void on_cbTraceTransparency_stateChanged(int);
    void DoTrace();

private:
    void buildForm();
    void queueTrace();
    void thresholdChanged(int v, bool fromSlider);
    void cutoffChanged(int v, bool fromSlider);
};
