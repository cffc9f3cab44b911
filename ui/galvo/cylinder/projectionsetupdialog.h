#pragma once

// "Cylinder Correction Setup": the switch and the four values of the cylinder
// projection (diameter, mirror distance, curving axis, convex or concave).
// The opener fills the five public values before exec and reads them after
// it; until OK they only reach the protocol through Show Valid Boundary,
// which Cancel takes back. The boundary drawn stays in the design, an
// ordinary undo step.

#include <QDialog>

#include <cstdint>

class Protocol;
class QButtonGroup;
class QCheckBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;
class UndoNode;

class ProjectionSetupDialog : public QDialog
{
    Q_OBJECT
public:
    ProjectionSetupDialog(QWidget *parent, Protocol *protocol);

    Protocol *protocol() const { return m_protocol; }
    // The last boundary this dialog drew, while it is still the newest step.
    UndoNode *boundaryStep() const { return m_boundaryStep; }

    // Lengths in mm; axis 0 curves along X, 1 along Y.
    bool enabled = false;
    int32_t axis = 0;
    float diameter = 50.0f;
    float focus = 100.0f; // the mirror distance ("ccFocus")
    bool convex = true;

    void accept() override;
    void reject() override;

    // The form, top to bottom.
    QCheckBox *cbEnable = nullptr;
    QToolButton *pbUseX = nullptr;
    QRadioButton *rbUseX = nullptr;
    QToolButton *pbUseY = nullptr;
    QRadioButton *rbUseY = nullptr;
    QToolButton *pbConvex = nullptr;
    QRadioButton *rbConvex = nullptr;
    QToolButton *pbConcave = nullptr;
    QRadioButton *rbConcave = nullptr;
    QLabel *lblFocus = nullptr;
    QDoubleSpinBox *sbFocus = nullptr;
    QLabel *lblDiameter = nullptr;
    QDoubleSpinBox *sbDiameter = nullptr;
    QPushButton *pbShowValid = nullptr;
    QButtonGroup *btnGroupAxis = nullptr;
    QButtonGroup *btnGroupConcaveConvex = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void on_pbUseX_clicked();
    void on_rbUseX_clicked();
    void on_pbUseY_clicked();
    void on_rbUseY_clicked();
    void on_pbConvex_clicked();
    void on_rbConvex_clicked();
    void on_pbConcave_clicked();
    void on_rbConcave_clicked();
    void on_cbEnable_stateChanged(int state);
    void on_pbShowValid_clicked();
    // Hands the stored values to the protocol the dialog was opened for.
    void push_values();

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Values
    {
        bool enabled = false;
        int32_t axis = 0;
        float diameter = 50.0f;
        float focus = 100.0f;
        bool convex = true;
    };
    Values values() const;
    void setValues(const Values &v);
    void collect_values();
    void checkAxis(int32_t a);
    void checkConvex(bool on);

    Protocol *m_protocol = nullptr; // not owned
    Values m_saved;
    bool m_shown = false;             // Cancel restores only what a show saved
    UndoNode *m_boundaryStep = nullptr; // owned by the undo manager
};
