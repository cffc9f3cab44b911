#pragma once

// The Center Finder: three head positions on the edge of a round workpiece,
// the circle's centre through them, a jog to it and, on OK, an optional
// guide circle in the design.

#include "app/core/point2.h"

#include <QDialog>

class Protocol;
class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QStackedWidget;

class CenterFinderDialog : public QDialog
{
    Q_OBJECT
public:
    CenterFinderDialog(QWidget *parent, Protocol *protocol);

    struct Target
    {
        Point2 pos;
        bool valid = false;
    };

    Protocol *protocol = nullptr; // not owned
    bool secondSeparationOk = true;
    bool thirdSeparationOk = true;
    Target A, B, C;
    float distanceAB = 0.0f;
    float distanceBC = 0.0f;
    Point2 midAB, midBC;
    Point2 center;
    // The centre was computed from the three points now held; a reset, a
    // failed computation, a refused jog or a new point takes it back.
    bool centerValid = false;

    static constexpr float kMinSeparation = 4.0f;

    QStackedWidget *stackedWidget = nullptr;
    QLabel *lb_inst1 = nullptr;
    QLabel *lb_inst2 = nullptr;
    QLabel *lb_inst3 = nullptr;
    QPushButton *pbSetFirst = nullptr;
    QPushButton *pbSetSecond = nullptr;
    QPushButton *pbSetThird = nullptr;
    QLabel *lb_coord_2 = nullptr;
    QLabel *lb_coord = nullptr;
    QPushButton *pbJogToCenter = nullptr;
    QCheckBox *checkBox = nullptr;
    QPushButton *pbReset = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void Reset();
    void SetTargetA(Protocol *pLaserComm);
    void SetTargetB(Protocol *pLaserComm);
    void SetTargetC(Protocol *pLaserComm);
    void on_pbSetFirst_clicked();
    void on_pbSetSecond_clicked();
    void on_pbSetThird_clicked();
    void ComputeCenter();
    void on_pbReset_clicked();
    void on_pbJogToCenter_clicked();
    void on_buttonBox_accepted();

private:
    void buildForm();
    // The head's position less the process offset; false when it is not known.
    static bool record(Protocol *pLaserComm, Target &target);
    void applyPageRule();
    void resetToStart();
};
