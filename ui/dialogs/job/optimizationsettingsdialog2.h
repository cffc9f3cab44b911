#pragma once

// The Cut Optimization Settings dialog: how a job's output is ordered. The
// open document's ordering is edited and written back on OK, the program-
// wide switch "Optimize_OptimizeCuts" too, and the user's saved defaults are
// set or restored from here.

#include <QDialog>
#include <QList>

struct OptimizeSettings;
class QCheckBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

class OptimizationSettingsDialog2 : public QDialog
{
    Q_OBJECT
public:
    // The steps of the user's ordering, as the list and the records hold them.
    enum Step { GroupStep = 0, LayerStep = 1, PriorityStep = 2 };

    explicit OptimizationSettingsDialog2(QWidget *parent = nullptr);
    ~OptimizationSettingsDialog2() override;

    // The step ids in list order, parallel to lwOpts' rows.
    const QList<int> &steps() const { return m_steps; }

    QCheckBox *cbEnableOptimizing = nullptr;
    QFrame *line_3 = nullptr;
    QGroupBox *grpOrders = nullptr;
    QPushButton *pbOrderByLayer = nullptr;
    QPushButton *pbOrderByGroup = nullptr;
    QPushButton *pbOrderByPriority = nullptr;
    QListWidget *lwOpts = nullptr;
    QPushButton *pbRemove = nullptr;
    QGroupBox *grpFlags = nullptr;
    QCheckBox *cbInnerToOuter = nullptr;
    QCheckBox *cbByDirection = nullptr;
    QCheckBox *cbReduceTravel = nullptr;
    QCheckBox *cbHideBacklash = nullptr;
    QCheckBox *cbReduceDirectionChanges = nullptr;
    QCheckBox *cbChooseBestStart = nullptr;
    QCheckBox *cbChooseCorners = nullptr;
    QCheckBox *cbChooseBestDirection = nullptr;
    QCheckBox *cbRemoveOverlaps = nullptr;
    QRadioButton *rbTopDown = nullptr;
    QRadioButton *rbBottomUp = nullptr;
    QRadioButton *rbLeftToRight = nullptr;
    QRadioButton *rbRightToLeft = nullptr;
    QLabel *lblOverlapDist = nullptr;
    QDoubleSpinBox *sbOverlapDist = nullptr;
    QLabel *label = nullptr;
    QPushButton *pbSetAsDefaults = nullptr;
    QPushButton *pbResetToDefaults = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

private slots:
    void on_OptimizationSettingsDialog2_accepted();
    void on_pbOrderByGroup_clicked();
    void on_pbOrderByLayer_clicked();
    void on_pbOrderByPriority_clicked();
    void on_pbRemove_clicked();
    void on_cbByDirection_stateChanged(int state);
    void on_cbChooseBestStart_stateChanged(int state);
    void on_pbSetAsDefaults_clicked();
    void on_pbResetToDefaults_clicked();
    void on_cbHideBacklash_stateChanged(int state);
    void on_cbRemoveOverlaps_stateChanged(int state);
    void on_cbEnableOptimizing_stateChanged(int state);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setupUi();
    void retranslateUi();
    // The steps, boxes, distance, direction and enabled states of a record.
    void loadFrom(const OptimizeSettings &settings);
    // The form's values into a record (the fields the form does not show
    // are left as they are).
    void storeInto(OptimizeSettings &settings) const;
    void clearSteps();
    void appendStepRow(int step);
    void addStep(int step);

    QList<int> m_steps;
};
