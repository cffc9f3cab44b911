#pragma once

// "Choose Orientation": whether a portrait machine (a bed longer in Y than in
// X) is used turned a quarter clockwise or counter-clockwise, and the device
// settings step that turns its origin corner and exchanges its X and Y
// values when "Swap X/Y Output to Laser" is ticked or unticked.

#include <QDialog>
#include <QShowEvent>

#include <functional>

class CornerWidget;
class LaserDevice;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

class PortraitToLandscapeChooser : public QDialog
{
    Q_OBJECT
public:
    explicit PortraitToLandscapeChooser(QWidget *parent = nullptr);
    ~PortraitToLandscapeChooser() override;

    // 0 "Original", 1 "Clockwise 90", -1 "Counter-Clockwise 90".
    int choice = 0;
    // The device's "MirrorX" and "MirrorY" (origin on the right, at the top),
    // set by the opener before the show so the pictures put it where it is.
    bool mirrorX = false;
    bool mirrorY = false;

    QLabel *label_3 = nullptr;
    QLabel *label_spacer = nullptr;
    QPushButton *pbOrig = nullptr;
    QPushButton *pbCCW = nullptr;
    QLabel *label = nullptr;
    QLabel *label_2 = nullptr;
    QPushButton *pbCW = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void showEvent(QShowEvent *event) override;
    void on_buttonBox_accepted();
    void on_pbOrig_clicked(bool checked);
    void on_pbCW_clicked(bool checked);
    void on_pbCCW_clicked(bool checked);

private:
    // The three buttons are one group that never becomes empty.
    void choose(QPushButton *button, bool checked, int value);
};

// The corner codes of "PortraitDeviceOrigin": bit 1 an origin on the right,
// bit 0 one at the top (0 lower left, 1 upper left, 3 upper right, 2 lower
// right). Any other stored value reads as lower left, like a missing key.
int portraitCornerCode(bool mirrorX, bool mirrorY);
void portraitCorner(int code, bool &mirrorX, bool &mirrorY);
// The corner after a quarter turn of the machine: clockwise lower left →
// upper left → upper right → lower right → lower left.
void turnCorner(bool clockwise, bool &mirrorX, bool &mirrorY);

// The device settings' "Swap X/Y Output to Laser" step. Ticked: the chooser
// asks (through the dialog factory, parented to `parent`) with the device's
// stored mirror flags; a turn writes the device's origin corner to
// "PortraitDeviceOrigin" at once, sets `origin` to the turned corner and
// runs `swapFields`. Unticked: `origin` gets the corner "PortraitDeviceOrigin"
// names and `swapFields` runs. False when the box must be unticked again
// (chooser rejected, or accepted with "Original"). Everything but
// "PortraitDeviceOrigin" reaches the device only through the dialog's save.
bool applyPortraitSwap(QWidget *parent, LaserDevice &device, CornerWidget *origin, bool checked,
                       const std::function<void()> &swapFields);

// One X/Y pair of the form exchanged with its ranges, so a value is never
// clamped by the other box's range (a finish Y beyond the bed's width).
void exchangeSpinBoxes(QDoubleSpinBox *x, QDoubleSpinBox *y);
