#pragma once

// The modal Convert to Bitmap dialog: how the shapes are drawn (outlines,
// filled, or as their layers say) and the resolution, with a preview of the
// render. It works out the highest resolution the renderer can allocate for
// the selection's size and edits the caller's renderer in place; the caller
// renders the final image with it after OK.

#include <QDialog>
#include <QImage>
#include <QList>
#include <QPixmap>

#include <cstdint>
#include <functional>

class QDialogButtonBox;
class QGraphicsPixmapItem;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTimer;
class Shape;
struct ShapeBitmapRenderer;

class ConvertToBitmapDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kMinimumDpi = 10;
    static constexpr int kMaximumDpi = 2000;

    explicit ConvertToBitmapDialog(QWidget *parent = nullptr);

    // Once, before the dialog runs: the renderer to edit (not owned) and
    // the shapes to render.
    void setup(ShapeBitmapRenderer *renderer, const QList<Shape *> &shapes);

    // The two resolution limits for a selection of w x h millimetres: at
    // most 2^30 pixels (a multiple of 10) and at most 32768 pixels on a
    // side; the highest offered is the smaller, and never above 2000. A
    // size of zero sets no limit of its own (the area cap is then 2000).
    static int areaDpiCap(float w, float h);
    static int sideDpiCap(float w, float h);

    // The picture of the last render, or the notice when it failed.
    const QPixmap &preview() const { return m_preview; }

    // Tests stand in for the renderer to make a render fail; an empty
    // function restores renderShapesToBitmap. The preview renders with a
    // copy of the caller's renderer, at screen size.
    using RenderFunction = std::function<QImage(ShapeBitmapRenderer &, const QList<Shape *> &)>;
    static void setRenderFunction(RenderFunction render);

    // Changes of the resolution that come this close together (a slider
    // dragged) render once, after the last.
    static constexpr int kRenderDelayMs = 100;
    // The longer side of the preview's picture, in device pixels, at most:
    // that of the screen the dialog is on, at least 1024.
    int previewSide() const;

    QGraphicsView *graphicsView = nullptr;
    QRadioButton *rbRender_NoFill = nullptr;
    QRadioButton *rbRender_FillAll = nullptr;
    QRadioButton *rbRender_UseCuts = nullptr;
    QSpinBox *sbDPI = nullptr;
    QLabel *lblDPI = nullptr;
    QSlider *sliderDPI = nullptr;
    QLabel *lblDPI_Min = nullptr;
    QLabel *lblDPI_Max = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    // A render still pending runs first: OK takes no resolution the dialog
    // has not checked.
    void accept() override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void on_sliderDPI_valueChanged(int value);
    void on_sbDPI_valueChanged(int value);
    void on_rbRender_FillAll_clicked();
    void on_rbRender_NoFill_clicked();
    void on_rbRender_UseCuts_clicked();

private:
    void buildForm();
    void setDpi(int dpi);
    void setMaxDpi(int dpi);
    void renderModeChanged();
    // A render after kRenderDelayMs, changes meanwhile merged into it.
    void scheduleRender();
    void renderPreview();
    void fitPreview();
    void showFailure();

    QList<Shape *> m_shapes;
    ShapeBitmapRenderer *m_renderOptions = nullptr; // the caller's
    QGraphicsScene *m_scene = nullptr;              // owned through Qt parenting
    QGraphicsPixmapItem *m_pixmapItem = nullptr;    // the scene's
    QPixmap m_preview;
    QTimer *m_renderTimer = nullptr; // the dialog's child
};
