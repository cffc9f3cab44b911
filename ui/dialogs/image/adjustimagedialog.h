#pragma once

// Tunes one image for engraving: its own tone values and its layer's image
// settings, beside a picture of exactly what the job builder will burn.
// While open every control writes into the real image and layer so the
// preview follows; on finishing both are put back and the chosen values
// wait in `values` for the caller's undo step.

#include "app/core/jsonfile.h"
#include "app/core/point2.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QTransform>
#include <QVariantMap>

class BitmapInteractionWidget;
class BitmapShape;
class CutSetting;
class Protocol;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QToolButton;

struct ImageAdjustSettings
{
    float lineInterval = 0.0f; // mm, the first sub-layer's interval
    float dpi = 0.0f;
    float halftoneAngle = 0.0f;
    float cellsPerInch = 0.0f;
    int imageMode = 0;
    bool negative = false;
    float contrast = 0.0f;   // percent
    float brightness = 0.0f; // percent
    float gamma = 1.0f;
    int enhanceRadius = 0;
    float enhanceAmount = 0.0f; // percent
    QString linkPath;
};

class AdjustImageDialog : public QDialog
{
    Q_OBJECT
public:
    // The factory's form: protocol first, then the image (either may be null).
    AdjustImageDialog(QWidget *parent, Protocol *protocol, BitmapShape *bitmap);
    explicit AdjustImageDialog(QWidget *parent = nullptr);
    ~AdjustImageDialog() override;

    void setImage(BitmapShape *shape);

    // Slider position <-> gamma.
    static float gammaFromPosition(int position);
    static int positionFromGamma(float gamma);

    // Quiet time of the five tone spin boxes before they reach their slider.
    static constexpr int kToneDebounceMs = 200;

    ImageAdjustSettings values;
    bool linked = false;
    Protocol *protocol = nullptr; // not owned

    // ---- preview ----
    void updatePreview(bool source, bool result, bool refit);
    void SourceTransform(QTransform &transform, float &width, float &height) const;
    // The longer side, in device pixels, of the screen the dialog is on.
    int previewScreenSide() const;

    // ---- presets ----
    bool loadPresets();
    void fillPresetList();
    // False after a failed write, which has been reported.
    bool saveUserPresets();

    QList<QWidget *> layerWidgets;
    JsonFile userPresetFile;
    QVariantMap userPresets;
    JsonFile builtInPresetFile;
    QVariantMap builtInPresets;

    BitmapInteractionWidget *bmMapOriginal = nullptr;
    QFrame *line = nullptr;
    BitmapInteractionWidget *bmMapProcessed = nullptr;
    QLabel *label_8 = nullptr;
    QLabel *lblInputSize = nullptr;
    QLabel *label_7 = nullptr;
    QLabel *lblOutputSize = nullptr;
    QCheckBox *cbInvertDisplay = nullptr;
    QPushButton *pbReset = nullptr;
    QLabel *lblPreset = nullptr;
    QComboBox *cmbPreset = nullptr;
    QToolButton *pbSavePreset = nullptr;
    QToolButton *pbDeletePreset = nullptr;
    QToolButton *pbExport = nullptr;
    QToolButton *pbImport = nullptr;
    QPushButton *pbUnlink = nullptr;
    QLabel *lblLinkPath = nullptr;
    QGroupBox *groupBox = nullptr;
    QLabel *label_3 = nullptr;
    QComboBox *cbImgMode = nullptr;
    QCheckBox *cbNegative = nullptr;
    QLabel *lblHalftoneCells = nullptr;
    QDoubleSpinBox *sbHalftoneCells = nullptr;
    QLabel *lblImgInterval = nullptr;
    QDoubleSpinBox *sbImgInterval = nullptr;
    QLabel *lblHalftoneAngle = nullptr;
    QDoubleSpinBox *sbHalftoneAngle = nullptr;
    QLabel *label_21 = nullptr;
    QDoubleSpinBox *sbImgDPI = nullptr;
    QGroupBox *groupBox_2 = nullptr;
    QLabel *label = nullptr;
    QSlider *hsContrast = nullptr;
    QSpinBox *sbContrast = nullptr;
    QLabel *label_5 = nullptr;
    QSlider *hsEnhanceRadius = nullptr;
    QSpinBox *sbEnhanceRadius = nullptr;
    QLabel *label_2 = nullptr;
    QSlider *hsBrightness = nullptr;
    QSpinBox *sbBrightness = nullptr;
    QLabel *label_6 = nullptr;
    QSlider *hsEnhanceAmount = nullptr;
    QSpinBox *sbEnhanceAmount = nullptr;
    QLabel *label_4 = nullptr;
    QSlider *hsGamma = nullptr;
    QDoubleSpinBox *sbGamma = nullptr;
    QLabel *lblMinLevel = nullptr;
    QDoubleSpinBox *sbMinLevel = nullptr;
    QLabel *lblMaxLevel = nullptr;
    QDoubleSpinBox *sbMaxLevel = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    BitmapShape *image = nullptr; // not owned
    CutSetting *layer = nullptr;  // not owned

protected:
    void timerEvent(QTimerEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void DoFirstUpdate();
    void on_cbImgMode_currentIndexChanged(int index);
    void on_sbHalftoneCells_valueChanged(double value);
    void on_sbHalftoneAngle_valueChanged(double value);
    void on_cbNegative_stateChanged(int state);
    void on_sbImgInterval_valueChanged(double value);
    void on_sbImgDPI_valueChanged(double value);
    void on_hsContrast_valueChanged(int value);
    void on_sbContrast_valueChanged(int value);
    void on_sbContrast_editingFinished();
    void on_hsBrightness_valueChanged(int value);
    void on_sbBrightness_valueChanged(int value);
    void on_hsGamma_valueChanged(int position);
    void on_sbGamma_valueChanged(double value);
    void on_hsEnhanceRadius_valueChanged(int value);
    void on_sbEnhanceRadius_valueChanged(int value);
    void on_hsEnhanceAmount_valueChanged(int position);
    void on_sbEnhanceAmount_valueChanged(int value);
    void orig_viewCenterChanged(const Point2 &fraction);
    void orig_viewScaleChanged(float zoom);
    void orig_viewCenterAndScaleChanged(const Point2 &fraction, float zoom);
    void proc_viewCenterChanged(const Point2 &fraction);
    void proc_viewScaleChanged(float zoom);
    void proc_viewCenterAndScaleChanged(const Point2 &fraction, float zoom);
    void on_AdjustImageDialog_finished(int result);
    void on_pbSavePreset_clicked();
    void on_pbDeletePreset_clicked();
    void on_cmbPreset_activated(int index);
    void on_pbExport_clicked();
    void on_pbImport_clicked();
    void on_pbReset_clicked();
    void on_cbInvertDisplay_stateChanged(int state);
    void on_pbUnlink_clicked();
    void on_sbMinLevel_editingFinished();
    void on_sbMaxLevel_editingFinished();

private:
    void setupUi();
    void updateControls();
    void updateLinkState(bool enable);
    void restoreOriginalSettings();
    void restartTimer(int &id);
    void refresh() { updatePreview(false, true, false); }
    void followView(BitmapInteractionWidget *to, const Point2 *fraction, const float *zoom);
    bool isGalvo() const;
    // The layer boxes are the layer editor's of this kind of machine.
    quint8 boxEditor() const;
    void setLayerBoxRanges();
    // Values of the key's type that are finite, clamped to their control's
    // range; anything else is skipped like an unknown key.
    void applyPreset(const QVariantMap &preset);
    bool currentPreset(QVariantMap &preset, QString *name = nullptr, bool *builtIn = nullptr) const;

    // What the result gives back: every value as last loaded or written into
    // the image or layer, so an untouched value returns exactly (the boxes
    // round to their decimals, the sliders to their steps).
    ImageAdjustSettings m_chosen;
    // Exact starting fractions: percent properties do not round-trip.
    float m_startContrast = 0.0f, m_startBrightness = 0.0f, m_startAmount = 0.0f;

    int contrastTimer = 0;
    int brightnessTimer = 0;
    int gammaTimer = 0;
    int enhanceRadiusTimer = 0;
    int enhanceAmountTimer = 0;
    bool firstShow = true;
    bool m_presetsUnsaved = false;
    bool m_userFileUnreadable = false; // the user file is there but held no presets
    bool updating = false;
};
