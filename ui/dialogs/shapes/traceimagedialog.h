#pragma once

// The "Trace Image" dialog: an image of the design traced into vector paths
// with a live preview. Every change of the brightness band, the tracing
// parameters or the boundary dragged over the preview traces again; on OK
// the paths (in the image's pixels, y growing with the row) are handed to
// the opener with the choice whether the image goes.
//
// Traces run off the window's thread, one at a time: changes queued
// together trace once, with their last values, and a trace past a second
// shows a progress row with Cancel. The preview traces a reduced copy of a
// large picture; OK then traces the whole picture before it hands over.

#include "app/core/rect2.h"
#include "geometry/trace/bitmaptracer.h"

#include <QDialog>
#include <QImage>
#include <QList>

#include <memory>

class BackgroundPreview;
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
class QTimer;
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

    // A picture of more pixels than this is traced for the preview as a
    // reduced copy of about this many.
    static constexpr qint64 kPreviewPixels = 4'000'000;
    qint64 previewPixels = kPreviewPixels;
    // Traces begun since the dialog was made.
    int traces() const;
    // A trace is queued or running that the dialog waits for.
    bool tracePending() const;
    // The row with the progress bar and Cancel of a long trace.
    BackgroundPreview *work() const { return m_work; }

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

public slots:
    // OK traces the whole picture first when the preview was not of it, or
    // waits for the trace still running; Cancel on the row keeps the dialog.
    void accept() override;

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
    struct Settings;
    struct Traced;
    void buildForm();
    Settings currentSettings() const;
    void requestTrace(bool whole);
    void showTraced(std::shared_ptr<Traced> traced);
    void setWaiting(bool waiting);
    void queueTrace();
    void thresholdChanged(int v, bool fromSlider);
    void cutoffChanged(int v, bool fromSlider);

    BackgroundPreview *m_work = nullptr;
    QTimer *m_queued = nullptr;
    // The reduced copy the preview traces, made once by the first trace.
    std::shared_ptr<const QImage> m_reduced;
    // What the shown result was traced from, and whether of the whole picture.
    std::unique_ptr<Settings> m_shownSettings;
    bool m_shownWhole = false;
    // The trace shown ended in paths (or in none for a picture without
    // pixels); a failed one is traced again on OK.
    bool m_shownOk = false;
    bool m_waitingForOk = false;
};
