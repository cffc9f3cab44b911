#pragma once

// Resize Slots: the slots and tabs of the selected closed paths and
// rectangles whose size is the old material thickness, resized to the new
// one. The canvas's slot-resizer tool draws the matches from the dialog's
// record; Apply commits and works on from the result, OK commits through
// the command's close.

#include "geometry/slots/selectiontree.h"

#include <QDialog>
#include <QList>

class QDialogButtonBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class Shape;

class SlotResizerDialog : public QDialog
{
    Q_OBJECT
public:
    // Kept while the program runs, never in the preferences; millimetres.
    struct Remembered
    {
        float tolerance = 0.1f;
        float newSize = 3.0f;
        float oldSize = 2.0f;
    };
    static Remembered &remembered();

    explicit SlotResizerDialog(QWidget *parent = nullptr);
    ~SlotResizerDialog() override;

    // Takes the unlocked paths and rectangles, lists what it leaves out or
    // cannot close in lblStatus, and builds the record's tree.
    void setShapes(const QList<Shape *> &list);
    // One "Resize Slots" step; the shapes that stand in place of the list
    // afterwards, empty when nothing changed.
    QList<Shape *> applyResize();
    void acceptResize();

    // The record the slot-resizer tool draws.
    SelectionTree slotResizer;
    QList<Shape *> shapes; // not owned

    QLabel *label = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *label_3 = nullptr;
    QDoubleSpinBox *sbOldSize = nullptr;
    QDoubleSpinBox *sbNewSize = nullptr;
    QDoubleSpinBox *sbTolerance = nullptr;
    QLabel *lblOldUnits = nullptr;
    QLabel *lblNewUnits = nullptr;
    QLabel *lblTolUnits = nullptr;
    QGroupBox *groupBox = nullptr;
    QRadioButton *rbSlotDepth = nullptr;
    QRadioButton *rbSlotWidth = nullptr;
    QRadioButton *rbTabHeight = nullptr;
    QLabel *lblStatus = nullptr;
    QPushButton *pbApply = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    // The tolerance the search is given beside the user's.
    static constexpr float kSecondTolerance = 0.01f;

public slots:
    void on_pbApply_clicked();
    void on_sbOldSize_valueChanged(double value);
    void on_sbNewSize_valueChanged(double value);
    void on_sbTolerance_valueChanged(double value);
    void on_rbSlotDepth_clicked(bool checked);
    void on_rbSlotWidth_clicked(bool checked);
    void on_rbTabHeight_clicked(bool checked);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    // Searches again and has the canvas show the matches.
    void update();

    float m_factor = 1.0f;
    bool m_firstShow = true;
};
