#pragma once

// The nine-point field calibration of the active galvo device: with the
// protocol's correction neutral it marks a built-in box with a centre cross
// and an orientation figure, takes how the figure came out and twelve
// measured distances, solves scale, bulge and trapezoid per axis and, on
// Done, writes them with the field size into the current device's settings.
// Destroying it gives the protocol its own correction back.
//
// Without an active galvo protocol it touches no protocol: Frame, Start and
// Stop are disabled and Done writes nothing.

#include "ui/galvo/calibration/fieldcorrectionsolver.h"

#include <QList>
#include <QPixmap>
#include <QWizard>

#include <memory>

class CutSetting;
class ProjectDocument;
class Protocol_Galvo;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPainter;
class QPushButton;
class QSpinBox;
class Shape;

class GalvoCorrectionWizard : public QWizard
{
    Q_OBJECT
public:
    explicit GalvoCorrectionWizard(QWidget *parent = nullptr);
    ~GalvoCorrectionWizard() override;

    enum PageId { SizePage, SettingsPage, OrientationPage, HorizontalPage, VerticalPage, ResultsPage };
    // Bits of the orientation code.
    static constexpr int kXReversed = 1, kYReversed = 2, kSwapped = 4;

    // The code of the checked orientation button, 0 when none is.
    int orientation() const;
    static QPixmap orientedPixmap(const QPixmap &pixmap, bool swapped, bool xReversed, bool yReversed);
    // The guide picture oriented by code with the six arrows of the
    // horizontal or the vertical measurements.
    static QPixmap guidePicture(int code, bool horizontal);
    static void drawDimension(QPainter &painter, const QPointF &start, const QPointF &end, int number);
    // 10 x round(field x 0.85 / 10 + 0.5): the box to mark in a field.
    static float boxSizeFor(float fieldSize);

    // Reloads the built-in test project; false when it does not open or load.
    bool loadTestPattern();
    // Loads and fits the pattern to the box; false without its six shapes.
    bool prepareTestJob();
    void solve();
    void showResults();
    void updateFieldResults();

    float fieldSize = 300.0f; // mm
    float boxSize = 260.0f;   // mm
    FieldCorrectionSolver solver;
    const QList<Shape *> &testShapes() const { return m_testShapes; }
    CutSetting *testLayer() const { return m_testLayer.get(); }

    // The form's controls, for the wizard's pages and for tests.
    QSpinBox *sbFieldSize = nullptr;
    QSpinBox *sbBoxSize = nullptr;
    QLabel *lblBoxPercent = nullptr;
    QSpinBox *sbSpeed = nullptr;
    QDoubleSpinBox *sbPower = nullptr;
    QDoubleSpinBox *sbFreq = nullptr;
    QSpinBox *sbQPulse = nullptr;
    QPushButton *pbFrame = nullptr;
    QPushButton *pbStart = nullptr;
    QPushButton *pbStop = nullptr;
    QPushButton *orientButtons[8] = {};
    QLabel *lblMeasure_H = nullptr;
    QLabel *lblMeasure_V = nullptr;
    QDoubleSpinBox *sb_HPoint[6] = {};
    QDoubleSpinBox *sb_VPoint[6] = {};
    QLabel *lblG1Axis = nullptr, *lblG1Scale = nullptr, *lblG1Bulge = nullptr, *lblG1Skew = nullptr,
           *lblG1Trapezoid = nullptr;
    QLabel *lblG2Axis = nullptr, *lblG2Scale = nullptr, *lblG2Bulge = nullptr, *lblG2Skew = nullptr,
           *lblG2Trapezoid = nullptr;
    QCheckBox *cbMaximizeArea = nullptr;
    QLabel *lblMaxField = nullptr;
    QLabel *lblRecommended = nullptr;

    static constexpr const char *kTestPatternPath = ":/res/misc/GalvoCalibration.vtrn2";
    static QString testPatternPath; // kTestPatternPath; tests point it elsewhere
    static constexpr const char *kGuidePicturePath = ":/res/graphics/CalibrationGuide.png";
    static constexpr const char *kOrientationPicturePath = ":/res/graphics/OrientationDragon.png";

public slots:
    void on_sbFieldSize_valueChanged(int value);
    void on_sbBoxSize_valueChanged(int value);
    void on_pbFrame_clicked();
    void on_pbStart_clicked();
    void on_pbStop_clicked();
    void on_GalvoCorrectionWizard_currentIdChanged(int id);
    void on_GalvoCorrectionWizard_finished(int result);
    void on_cbMaximizeArea_stateChanged(int state);

private:
    void buildForm();
    void setupOrientationIcons();
    void releaseTestPattern();
    // The maximize rule over the solver's results.
    void fieldResults(float &sx, float &sy, float &field) const;
    // The active protocol when it is a galvo protocol, else null.
    static Protocol_Galvo *galvoProtocol();

    std::unique_ptr<ProjectDocument> m_testDocument;
    QList<Shape *> m_testShapes; // the document's, not owned
    std::unique_ptr<CutSetting> m_testLayer;
};
