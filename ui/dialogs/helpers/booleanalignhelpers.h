#pragma once

// The Boolean Assistant and the Align Tools Helper: rows of large buttons
// that apply a boolean operation or an alignment to the design at once, as
// an ordinary undo step, while the pointer rests on a button or when it is
// pressed. Another button undoes that step first; OK keeps it, Cancel undoes
// it. Both reach the window only through its CanvasHost.

#include <QDialog>
#include <QList>

class CanvasHost;
class HoverPushButton;
class QDialogButtonBox;
class QKeyEvent;
class QLabel;
class QShowEvent;
class Shape;

class BooleanHelper : public QDialog
{
    Q_OBJECT
public:
    // Operands of 1500 primitives or more together are previewed only on a click.
    static constexpr int kHoverPrimLimit = 1500;

    BooleanHelper(QWidget *parent, CanvasHost &host);

    HoverPushButton *pbUnion = nullptr;
    HoverPushButton *pbIntersection = nullptr;
    HoverPushButton *pbDiff1 = nullptr;
    HoverPushButton *pbDiff2 = nullptr;
    HoverPushButton *pbReset = nullptr;
    QLabel *label_5 = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    // A step made here is the newest undo entry.
    bool applied = false;
    // 0 none, 1 union, 2 intersection, 3 A - B, 4 B - A.
    int currentOperation = 0;
    bool hoverPreviewsAllowed = false;
    bool firstShow = true;
    // The selection as it was when the dialog was made: A, then B.
    QList<Shape *> savedSelection;
    // B then A; empty with fewer than two shapes.
    QList<Shape *> swappedPair;

public slots:
    void doUnion();
    void doUnion_hover();
    void doIntersection();
    void doIntersection_hover();
    void doDifference1();
    void doDifference1_hover();
    void doDifference2();
    void doDifference2_hover();
    void doReset();
    void doReset_hover();
    void on_BooleanHelper_rejected();
    void on_BooleanHelper_finished(int result);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyOperation(int operation);
    void undoApplied();
    void checkOperationButtons();

    CanvasHost &m_host;
    QList<Shape *> m_appliedOn; // the selection list the applied step was made on
};

class AlignToolsHelper : public QDialog
{
    Q_OBJECT
public:
    AlignToolsHelper(QWidget *parent, CanvasHost &host);

    HoverPushButton *pbAlignTop = nullptr;
    HoverPushButton *pbAlignHCenter = nullptr;
    HoverPushButton *pbAlignBottom = nullptr;
    HoverPushButton *pbAlignLeft = nullptr;
    HoverPushButton *pbAlignVCenter = nullptr;
    HoverPushButton *pbAlignRight = nullptr;
    HoverPushButton *pbAlignCenter = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    // An alignment step made here is the newest undo entry.
    bool applied = false;
    // 0 none, 1 left, 2 right, 3 top, 4 bottom, 5 centres, 6 vertical
    // centres, 7 horizontal centres.
    int currentAlignment = 0;

public slots:
    void doAlignTop();
    void doAlignBottom();
    void doAlignLeft();
    void doAlignRight();
    void doAlignCenter();
    void doAlignHCenter();
    void doAlignVCenter();
    void on_AlignToolsHelper_rejected();

private:
    void applyAlignment(int alignment);

    CanvasHost &m_host;
};
