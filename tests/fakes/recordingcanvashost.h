/*
 * Stands in for the main window in canvas tests by writing calls into a string list or plain
 * fields, and answering from fields the test sets beforehand. On construction it installs itself
 * as the canvas's host and the LaserEvent receiver, and its selection as the one undo uses;
 * destruction undoes this. Calls from the canvas arrive through the CanvasHost overrides, while
 * posted laser events arrive through event(), which hands them on to the canvas. With runCommands
 * set, the align and boolean calls also change the selected shapes. A modeless dialog is held from
 * showModelessDialog until closeModeless or destruction.
 */
#pragma once

// A main window for canvas tests: it records every call the canvas and its
// tools make, holds the selection (installed for the undo commands) and
// receives the change events, handing the canvas its rows as the window
// does. Jog calls are only recorded: no machine is ever reached.

#include "app/core/laserevent.h"
#include "app/core/point2.h"
#include "app/core/rect2.h"
#include "model/shapes/selection.h"
#include "model/shapes/textshape.h"
#include "model/undo/undohooks.h"
#include "ui/canvas/canvashost.h"
#include "ui/canvas/editwindow.h"
#include "ui/commands/arrange.h"
#include "ui/commands/pathcommands.h"

#include <QDialog>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QToolBar>

#include <functional>

class RecordingCanvasHost : public QObject, public CanvasHost
{
public:
    // The canvas may be null, and the host then only records. It is not owned and must outlive the
    // host, because the destructor calls it again.
    explicit RecordingCanvasHost(EditWindow *canvasWindow = nullptr) : canvas(canvasWindow)
    {
        // The undo commands get the address of a member, so the destructor has to take it back
        // before the host is gone.
        setUndoSelection(&selectionList);
        LaserEvent::setReceiver(this);
        if (canvas)
            canvas->setHost(this);
    }
    ~RecordingCanvasHost() override
    {
        // Goes first, while the canvas still has its host and the selection is still installed, in
        // case the dialog uses them as it closes. The modelessClosed callback is not called.
        delete modelessDialog.data();
        if (canvas)
            canvas->setHost(nullptr);
        // Checked because a host made later may have taken over as receiver; clearing blindly
        // would cut that one off. The undo selection below is checked for the same reason.
        if (LaserEvent::receiver() == this)
            LaserEvent::setReceiver(nullptr);
        selectionList.clear();
        if (undoSelection() == &selectionList)
            setUndoSelection(nullptr);
    }

    // Every call by name, with its argument where it has one.
    QStringList calls;
    // Event types in order of arrival, as event() got them. They are not entered in calls.
    QList<int> laserEvents;
    // Whether selectTool switches the canvas (the window does).
    bool switchTools = true;
    // This and highlit keep the latest text only; neither call is entered in calls.
    QString positionText;
    QString highlit;
    bool jogContinuous = false;
    bool generating = false;
    bool windowActive = true;
    bool debugDrawingOn = false;
    int startFrom = 2;
    bool hasOutputBounds = false;
    Rect2 output;
    // Keeps -100 until setToolButtonSize is called.
    int toolButtonStep = -100;
    QList<float> fontSizes; // every applyFontSize
    int shxLoads = 0;
    float filletRadiusMm = 5.0f;
    bool saveCaptureEnabled = false;
    // The camera dock's side.
    bool cameraCaptureEnabled = false;
    // Bitmaps handed to traceBitmap, not owned; a pointer here can outlive its shape.
    QList<BitmapShape *> traced;
    QList<QAction *> cameraActionList;
    // The project and job buttons: what closeProject answers, the
    // support-height box's value (display units), and a look at the state
    // while Frame or Start runs.
    bool closeProjectResult = true;
    double supportHeight = 0.0;
    // Runs inside the Frame or Start call, before it returns. Stop does not call it.
    std::function<void(const QString &)> onJob;
    // The align commands and booleanShapes also change the design as the
    // window's do (on an unmirrored device), for the helper dialogs' tests.
    bool runCommands = false;
    EditWindow *canvas;
    Selection selectionList{Selection::CanvasSelection};
    // The drawing tools' side: the text-editing flag, the text options bar
    // (new texts from textFactory, else plain ones), the one modeless
    // dialog (owned here until closeModeless) and the head positions asked.
    bool textToolFlag = false;
    std::function<TextShape *()> textFactory;
    TextShape *barText = nullptr;
    bool barTextExisting = false;
    QPointer<QDialog> modelessDialog;
    std::function<void(int)> modelessClosed;
    QList<Point2> laserPositions;

    // Compares the whole entry, argument included: after selectTool(1), count("selectTool 1") is 1
    // and count("selectTool") is 0.
    int count(const QString &call) const { return int(calls.count(call)); }

    void selectTool(int id) override
    {
        // Recorded before the canvas switches, so calls the canvas makes while switching come
        // after it in the list.
        calls << QStringLiteral("selectTool %1").arg(id);
        if (switchTools && canvas)
            canvas->setTool(id);
    }
    // Entered as "deleteSelection 1" for a cut and "deleteSelection 0" otherwise; the shapes stay
    // where they are.
    void deleteSelection(bool cut) override { calls << QStringLiteral("deleteSelection %1").arg(cut); }
    Selection &selection() override { return selectionList; }
    void setPositionText(const QString &text) override { positionText = text; }
    void refreshSelectionPanels() override { calls << QStringLiteral("refreshSelectionPanels"); }
    void showHighlitMessage(const QString &text, bool) override { highlit = text; }
    void ClearHighlitMessage_Slot() override { highlit.clear(); }
    // Written in degrees with two decimals, so that tests need not match float noise: 1.5707964
    // radians gives "rotateSelection 90.00". Nothing is turned.
    void rotateSelection(float radians) override { calls << QStringLiteral("rotateSelection %1").arg(radians * 57.29578f, 0, 'f', 2); }
    // The align calls are entered by a letter, except AlignCenters. The number passed on picks the
    // edge: 0 for bottoms and lefts, 1 for centers, 2 for tops and rights.
    void on_actionAlign_Bottom_triggered() override
    {
        calls << "B";
        if (runCommands)
            alignVertical(selectionList.shapes, 0, QStringLiteral("bottoms"));
    }
    // Vertical centers go through alignHorizontal, as lefts and rights do, and horizontal centers
    // through alignVertical, so the slot's name and the function's name cross here.
    void on_actionAlign_Vertical_Centers_triggered() override
    {
        calls << "C";
        if (runCommands)
            alignHorizontal(selectionList.shapes, 1, QStringLiteral("vertical centers"));
    }
    void on_actionAlign_Horizontal_Centers_triggered() override
    {
        calls << "E";
        if (runCommands)
            alignVertical(selectionList.shapes, 1, QStringLiteral("horizontal centers"));
    }
    // The two flips and the move to the page center are recorded only, even with runCommands set.
    void on_actionFlip_Horizontal_triggered() override { calls << "H"; }
    void on_actionAlign_Left_triggered() override
    {
        calls << "L";
        if (runCommands)
            alignHorizontal(selectionList.shapes, 0, QStringLiteral("lefts"));
    }
    void on_actionMove_to_Page_Center_triggered() override { calls << "P"; }
    void on_actionAlign_Right_triggered() override
    {
        calls << "R";
        if (runCommands)
            alignHorizontal(selectionList.shapes, 2, QStringLiteral("rights"));
    }
    void on_actionAlign_Top_triggered() override
    {
        calls << "T";
        if (runCommands)
            alignVertical(selectionList.shapes, 2, QStringLiteral("tops"));
    }
    void on_actionFlip_Vertical_triggered() override { calls << "V"; }
    void on_actionAlign_Centers_triggered() override
    {
        calls << QStringLiteral("AlignCenters");
        if (runCommands)
            alignCentres(selectionList.shapes);
    }
    bool booleanShapes(int operation) override
    {
        calls << QStringLiteral("booleanShapes %1").arg(operation);
        // Without runCommands the shapes are not touched and the answer is false, which the caller
        // sees as a combination that did not happen.
        return runCommands && combineTwoShapes(selectionList.shapes, operation);
    }
    void ShowEditTextDialog() override { calls << QStringLiteral("ShowEditTextDialog"); }
    void on_actionEditText_triggered() override { calls << QStringLiteral("EditText"); }
    void on_actionEdit_BarCode_triggered() override { calls << QStringLiteral("EditBarCode"); }
    void on_actionFrame_Selection_triggered() override { calls << QStringLiteral("FrameSelection"); }
    void setSaveBackgroundCaptureEnabled(bool enabled) override { saveCaptureEnabled = enabled; }
    void setToolButtonSize(int step) override { toolButtonStep = step; }
    void applyFontSize(float size) override { fontSizes << size; }
    void loadShxFonts() override { ++shxLoads; }
    void placeToolBarLeft(QToolBar *bar) override
    {
        // A null bar is entered with an empty name, leaving "placeToolBarLeft " with its trailing
        // space.
        calls << QStringLiteral("placeToolBarLeft %1").arg(bar ? bar->objectName() : QString());
    }
    float filletRadius() const override { return filletRadiusMm; }
    void showFilletRadius(bool show) override { calls << QStringLiteral("showFilletRadius %1").arg(show); }
    void recountLayerUse() override { calls << QStringLiteral("recountLayerUse"); }
    int startFromMode() override { return startFrom; }
    void setStartFromMode(int mode, bool warn) override
    {
        calls << QStringLiteral("setStartFromMode %1 %2").arg(mode).arg(warn);
        // Read back by startFromMode, so code that sets the mode and asks again sees its own
        // value.
        startFrom = mode;
    }
    void setCameraCaptureEnabled(bool enabled) override
    {
        calls << QStringLiteral("setCameraCaptureEnabled %1").arg(enabled);
        cameraCaptureEnabled = enabled;
    }
    void traceBitmap(BitmapShape *bitmap) override
    {
        calls << QStringLiteral("traceBitmap");
        traced << bitmap;
    }
    QList<QAction *> cameraActions() override { return cameraActionList; }
    bool closeProject() override
    {
        calls << QStringLiteral("closeProject");
        return closeProjectResult;
    }
    void newProject() override { calls << QStringLiteral("newProject"); }
    void on_pbFrame_clicked() override
    {
        // Entered before onJob runs, so the callback already finds this call in the list.
        calls << QStringLiteral("Frame");
        if (onJob)
            onJob(QStringLiteral("Frame"));
    }
    void on_pbStart_clicked() override
    {
        calls << QStringLiteral("Start");
        if (onJob)
            onJob(QStringLiteral("Start"));
    }
    void on_pbStop_clicked() override { calls << QStringLiteral("Stop"); }
    double supportHeightBox() const override { return supportHeight; }
    void setSupportHeightBox(double shown) override
    {
        calls << QStringLiteral("setSupportHeightBox %1").arg(shown);
        supportHeight = shown;
    }
    void syncHeightFields() override { calls << QStringLiteral("syncHeightFields"); }
    bool outputBounds(Rect2 &bounds) override
    {
        // Filled in even when the answer is false; callers have to go by the return value.
        bounds = output;
        return hasOutputBounds;
    }
    bool isGenerating() const override { return generating; }
    bool isWindowActive() const override { return windowActive; }
    bool debugDrawing() const override { return debugDrawingOn; }
    bool continuousJogAvailable() override { return jogContinuous; }
    void JogXPos_pressed() override { calls << QStringLiteral("JogXPos_pressed"); }
    void JogXNeg_pressed() override { calls << QStringLiteral("JogXNeg_pressed"); }
    void JogYPos_pressed() override { calls << QStringLiteral("JogYPos_pressed"); }
    void JogYNeg_pressed() override { calls << QStringLiteral("JogYNeg_pressed"); }
    void JogXPos_released() override { calls << QStringLiteral("JogXPos_released"); }
    void JogXNeg_released() override { calls << QStringLiteral("JogXNeg_released"); }
    void JogYPos_released() override { calls << QStringLiteral("JogYPos_released"); }
    void JogYNeg_released() override { calls << QStringLiteral("JogYNeg_released"); }
    // Numbers are written in their short form: a jog of 10 and 0 is entered as "JogXY 10 0".
    void JogXY(float dx, float dy) override { calls << QStringLiteral("JogXY %1 %2").arg(dx).arg(dy); }
    void setTextToolFlag(bool on) override
    {
        textToolFlag = on;
        if (canvas)
            canvas->setTextEditing(on);
    }
    TextShape *createTextShape() override
    {
        calls << QStringLiteral("createTextShape");
        // The host keeps no pointer to the new text, so the caller has to take ownership. It
        // becomes barText only through setTextShape.
        return textFactory ? textFactory() : new TextShape;
    }
    void setTextShape(TextShape *text, bool existing) override
    {
        barText = text;
        // Clearing the bar with a null text also clears the flag, whatever existing says.
        barTextExisting = text && existing;
    }
    bool modelessDialogOpen() const override { return !modelessDialog.isNull(); }
    // Accepts one dialog at a time and registers it without showing it. A refused dialog is not
    // entered in calls, and its callback is dropped unused.
    bool showModelessDialog(QDialog *dialog, std::function<void(int)> closed) override
    {
        // The dialog already held is refused here, ahead of the next check, which would otherwise
        // schedule the open dialog itself for deletion.
        if (!dialog || dialog == modelessDialog)
            return false;
        // As the window does: a refused dialog goes later.
        if (modelessDialogOpen()) {
            dialog->deleteLater();
            return false;
        }
        calls << QStringLiteral("showModelessDialog %1").arg(dialog->objectName());
        modelessDialog = dialog;
        modelessClosed = std::move(closed);
        return true;
    }
    // The dialog finishes with the result: the callback runs while it is
    // still registered, then it goes.
    void closeModeless(int result)
    {
        QDialog *dialog = modelessDialog.data();
        if (!dialog)
            return;
        // While the callback below runs, modelessDialogOpen() is still true, so a new dialog
        // offered from inside it is refused and deleted later.
        dialog->done(result);
        if (modelessClosed)
            modelessClosed(result);
        modelessClosed = nullptr;
        // Both members are emptied before the delete, so code that runs as the dialog is destroyed
        // finds none open.
        modelessDialog = nullptr;
        delete dialog;
    }
    void CreateBarCode_CallBack(int result) override { calls << QStringLiteral("CreateBarCode_CallBack %1").arg(result); }
    void SetLaserPosition(const Point2 &position) override { laserPositions << position; }

protected:
    // Takes the types from QEvent::User + 1 to QEvent::User + 40 as laser events; QEvent::User
    // itself and all others go to QObject.
    bool event(QEvent *event) override
    {
        const int type = int(event->type());
        if (type > QEvent::User && type <= QEvent::User + 40) {
            laserEvents << type;
            if (canvas)
                canvas->laserEvent(type);
            // Comes after the canvas has handled the event, so the switch to tool 1 has the last
            // word. It goes through selectTool and is therefore entered in calls as well.
            if (type == SelectDefaultTool)
                selectTool(1);
            return true;
        }
        return QObject::event(event);
    }
};
