#pragma once

// The job preview: the job as generated for the machine, replayed in a
// simulation view along a time line of 1/200 s ticks, with playback at a
// chosen speed, distances and estimated times, a colour legend, Save Image,
// and Start, Send or Save from the point the time line stands at. Made and
// run by the job road through the dialog factory; it hands back what the
// user chose, and the road re-runs the job after the dialog has gone.

#include "app/core/point2.h"

#include <QDialog>
#include <QElapsedTimer>

#include <array>
#include <cstdint>
#include <functional>

struct CutPlan;
class QAction;
class QCheckBox;
class QGraphicsDropShadowEffect;
class QGridLayout;
class QLabel;
class QPushButton;
class QSlider;
class SimulationWidget;

class PreviewDialog : public QDialog
{
    Q_OBJECT
public:
    // What the preview's "from here" actions ask the caller to re-run.
    enum FromHere : int { None = 0, Start = 1, Send = 2, Save = 3 };
    static constexpr int kPlayTickMs = 50;

    // The plan stays the caller's and must outlive the dialog.
    PreviewDialog(QWidget *parent, CutPlan *plan, const Point2 &anchor);
    ~PreviewDialog() override;

    void setPlan(CutPlan *plan, const Point2 &start);
    CutPlan *plan() const { return m_plan; }

    // The chosen action and the motion segment it resumes at (item, pass,
    // primitive); None unless the dialog was accepted through one.
    int fromHere() const { return m_runFromHere ? m_action : None; }
    const std::array<int32_t, 3> &resumePoint() const { return m_resume; }

    // "m:ss" under an hour, else "h:mm:ss", the parts truncated.
    static QString formatSimTime(float seconds);
    // The playback factor of a hsPlaySpeed value (-3 … 5).
    static float speedFactor(int value);

    // A running clock in milliseconds for playback; tests drive it.
    std::function<qint64()> playClock;
    int playTimerId() const { return m_timerId; }
    bool isPlaying() const { return m_playing; }

    SimulationWidget *widget = nullptr;
    QWidget *gridLayoutWidget = nullptr;
    QGridLayout *gridLegend = nullptr;
    QLabel *lblLegendCutImg = nullptr;
    QLabel *lblLegendMoveImg = nullptr;
    QLabel *lblLegendBacklashLowImg = nullptr;
    QLabel *lblLegendBacklashHighImg = nullptr;
    QLabel *lblLegendCutText = nullptr;
    QLabel *lblLegendMoveText = nullptr;
    QLabel *lblLegendBacklashLowText = nullptr;
    QLabel *lblLegendBacklashHighText = nullptr;
    QSlider *hsProgress = nullptr;
    QLabel *lblCutStats = nullptr;
    QLabel *label_2 = nullptr;
    QSlider *hsPlaySpeed = nullptr;
    QLabel *lblPlaySpeed = nullptr;
    QCheckBox *cbShowTraversals = nullptr;
    QCheckBox *cbShadeByPower = nullptr;
    QCheckBox *cbInvert = nullptr;
    QLabel *lblTime = nullptr;
    QCheckBox *cbShowLegend = nullptr;
    QCheckBox *cbBacklash = nullptr;
    QPushButton *pbRunFromHere = nullptr;
    QPushButton *pbSaveImage = nullptr;
    QPushButton *pbPlay = nullptr;
    QPushButton *pbOk = nullptr;
    QAction *actionStartFromHere = nullptr;
    QAction *actionSendFromHere = nullptr;
    QAction *actionSaveFromHere = nullptr;

public slots:
    void on_pbOk_clicked();
    void on_hsProgress_valueChanged(int value);
    void on_cbShowTraversals_clicked(bool checked);
    void on_cbShadeByPower_clicked(bool checked);
    void on_PreviewDialog_finished(int result);
    void on_pbSaveImage_clicked();
    void on_pbPlay_clicked(bool checked);
    void on_hsPlaySpeed_valueChanged(int value);
    void on_cbInvert_clicked(bool checked);
    void on_cbBacklash_clicked(bool checked);
    void on_pbRunFromHere_clicked();
    void on_actionStartFromHere_triggered();
    void on_actionSendFromHere_triggered();
    void on_actionSaveFromHere_triggered();
    void on_cbShowLegend_clicked(bool checked);

protected:
    void timerEvent(QTimerEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    void updateStats();
    void updateLegend();
    void styleLegendText(QLabel *label, int row, const QColor &text, const QColor &shadow);
    void styleLegendMarker(QLabel *label, const QColor &fill, const QColor &border);
    void chooseFromHere(int action);
    qint64 clockNow() const;

    CutPlan *m_plan = nullptr;
    bool m_runFromHere = false;
    std::array<int32_t, 3> m_resume{};
    int m_action = None;
    QElapsedTimer m_playClock;
    qint64 m_previousReading = 0;
    int m_totalTicks = 0;
    float m_speedFactor = 1.0f;
    bool m_firstShow = true;
    bool m_playing = false;
    int m_timerId = 0;
    // One shadow per legend text, each owned by its label.
    std::array<QGraphicsDropShadowEffect *, 4> m_shadows{};
};
