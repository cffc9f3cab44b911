#pragma once

// "Taper Warp": distorts the selection for marking on a tapered object. From
// the top and bottom diameters, the length and the side of the design that
// faces the object's top it stretches one edge of the selection's box and
// maps the shapes onto the trapezoid. The warp is shown in the design while
// the dialog is open, as one pending undo step that every change replaces;
// the opener pushes it on OK and undoes and deletes it on Cancel. The step
// may be null (no selection, or one without width or height: nothing is
// replaced then), and the dialog never deletes a step it made.

#include "app/core/rect2.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class Shape;
class UndoGroup;

class TaperWarpDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TaperWarpDialog(QWidget *parent = nullptr);
    // Marks the values of this run as kept; a step not taken stays alive.
    ~TaperWarpDialog() override;

    void setShapes(const QList<Shape *> &shapes);
    const QList<Shape *> &shapes() const { return m_shapes; }
    const Rect2 &bounds() const { return m_bounds; }
    UndoGroup *pendingStep() const { return m_pendingStep; }
    // Hands the step to the caller, leaving none.
    UndoGroup *takePendingStep();
    // Replaces the step the caller will take (a test's script stands in for
    // the warp with it).
    void setPendingStep(UndoGroup *step) { m_pendingStep = step; }

    // The values every taper-warp dialog of the run starts from (mm).
    struct Remembered
    {
        int orientation = 0;
        float top = 100.0f;
        float bottom = 90.0f;
        float length = 150.0f;
        bool kept = false; // set once a dialog has closed
    };
    static const Remembered &remembered();
    // Back to the start of a run (tests).
    static void forgetRemembered();

    QComboBox *cbOrientation = nullptr;
    QDoubleSpinBox *sbTopDiam = nullptr;
    QDoubleSpinBox *sbLength = nullptr;
    QDoubleSpinBox *sbBotDiam = nullptr;
    QLabel *lblTopUnit = nullptr;
    QLabel *lblLengthUnit = nullptr;
    QLabel *lblBotUnit = nullptr;
    QLabel *lblCorrection = nullptr;
    QLabel *lblImage = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void updateWarp();
    void on_cbOrientation_currentIndexChanged(int index);
    void on_sbTopDiam_valueChanged(double value);
    void on_sbLength_valueChanged(double value);
    void on_sbBotDiam_valueChanged(double value);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void dropPendingStep();

    UndoGroup *m_pendingStep = nullptr; // the caller's once taken
    QList<Shape *> m_shapes;            // not owned
    Rect2 m_bounds;
    float m_width = 0.0f;
    float m_height = 0.0f;
    float m_factor = 1.0f; // the unit set's, taken when the boxes were set up
    bool updating = false;
};
