#pragma once

// What the canvas and its tools ask of the main window. The canvas sits
// below the window, so it reaches the window only through this interface,
// which the window implements and hands to the canvas.

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class BitmapShape;
class QAction;
class QDialog;
class QToolBar;
class Selection;
class Shape;
class TextShape;
struct Point2;
struct Rect2;

class CanvasHost
{
public:
    virtual ~CanvasHost();

    // ---- tools and the selection ----
    // Records the id and makes that tool current on the canvas.
    virtual void selectTool(int id) = 0;
    // Deletes (or, with cut, cuts) the selection unless the tool refuses.
    virtual void deleteSelection(bool cut) = 0;
    // The window's selection of the design (the canvas selection kind).
    virtual Selection &selection() = 0;
    // The position label of the status bar.
    virtual void setPositionText(const QString &text) = 0;
    // The panels that show the selection (after Escape).
    virtual void refreshSelectionPanels() = 0;
    // The highlighted status message: info style, or success style.
    virtual void showHighlitMessage(const QString &text, bool info) = 0;
    virtual void ClearHighlitMessage_Slot() = 0;
    // Rotates the selection about the centre of its bounds, one undo step.
    virtual void rotateSelection(float radians) = 0;
    // A press on the canvas has ended. What the tool refused while its
    // button was held (the commands on the selection) may apply again, to a
    // selection the press may have changed. Nothing by default.
    virtual void toolPressEnded() {}

    // ---- what the drawing tools ask of the window ----
    // The canvas's text-editing flag, set while the text tool edits.
    virtual void setTextToolFlag(bool on) = 0;
    // The text options bar: a new text with the bar's font, height, spacing
    // and flags (the caller owns it), and the text the bar shows (existing:
    // it is already in the document; null clears the bar's text).
    virtual TextShape *createTextShape() = 0;
    virtual void setTextShape(TextShape *text, bool existing) = 0;
    // The one modeless tool dialog: whether one is open, and handing one to
    // the window (the canvas stays enabled); false when the window refuses
    // it (one is open already), and the window then deletes it later, so a
    // caller keeps no pointer to it. The callback runs with the dialog's
    // result when it closes.
    virtual bool modelessDialogOpen() const = 0;
    virtual bool showModelessDialog(QDialog *dialog, std::function<void(int)> closed) = 0;
    // Called when the properties dialog of a barcode the tool drew closes.
    virtual void CreateBarCode_CallBack(int result) = 0;
    // The preferences import (a preferences or bundle file the user picks);
    // the device list may change. Nothing without a window.
    virtual void importPrefsFromDialog(bool flag) { (void)flag; }
    // Before the device list's commit replaces the device records: the
    // window lets go of the device the active protocol works on. false,
    // after saying why, while a job runs or is paused; nothing may change
    // then. True without a window.
    virtual bool releaseDeviceForDeviceList() { return true; }
    // Moves the machine's head to a design point.
    virtual void SetLaserPosition(const Point2 &position) = 0;

    // ---- what the docks ask of the window ----
    // Pastes shape-list bytes (the clipboard's XML) as one undo step; with
    // centre on the target (useTarget) or the canvas's last pointer place.
    // offset comes back as the move the shapes got. Nothing without a
    // window.
    virtual void pasteShapeList(const QByteArray &bytes, bool centre, bool useTarget, Point2 &offset,
                                const Point2 &target);
    // A design or image file read into one new shape (the caller owns it),
    // centred on position with place unless Shift is held; null, after the
    // importer's own message, when nothing imports.
    virtual Shape *loadFileAsShape(const QString &path, const Point2 &position, bool place);

    // ---- the selection tool's letter commands ----
    virtual void on_actionAlign_Bottom_triggered() = 0;
    virtual void on_actionAlign_Vertical_Centers_triggered() = 0;
    virtual void on_actionAlign_Horizontal_Centers_triggered() = 0;
    virtual void on_actionFlip_Horizontal_triggered() = 0;
    virtual void on_actionAlign_Left_triggered() = 0;
    virtual void on_actionMove_to_Page_Center_triggered() = 0;
    virtual void on_actionAlign_Right_triggered() = 0;
    virtual void on_actionAlign_Top_triggered() = 0;
    virtual void on_actionFlip_Vertical_triggered() = 0;

    // ---- what the boolean and align helpers ask of the window ----
    // Both centres onto the last operand's, one "Align" step (or none).
    virtual void on_actionAlign_Centers_triggered() = 0;
    // Combines the two selected shapes (0 the second taken from the first,
    // 1 intersection, 2 union) into one that replaces them, one undo step;
    // false, with nothing recorded, unless exactly two are selected and a
    // result was made.
    virtual bool booleanShapes(int operation) = 0;

    // ---- dialogs and commands the canvas opens ----
    virtual void ShowEditTextDialog() = 0;
    virtual void on_actionEditText_triggered() = 0;
    virtual void on_actionEdit_BarCode_triggered() = 0;
    virtual void on_actionFrame_Selection_triggered() = 0;

    // ---- window state ----
    // The enabled state of "Save Background Capture".
    virtual void setSaveBackgroundCaptureEnabled(bool enabled) = 0;
    // Applies a tool-button size step to the tool bars (and the tool's bar).
    virtual void setToolButtonSize(int step) = 0;
    // The display font at that size (a height, or the high-DPI offset).
    virtual void applyFontSize(float size) = 0;
    // Loads the preferences' SHX folder into the font registry again.
    virtual void loadShxFonts() = 0;
    // Puts a tool's own bar on a new row of the left tool-bar area (a break,
    // then the bar). The default does so on the bar's parent when that is
    // a main window; the window may size the bar's buttons too.
    virtual void placeToolBarLeft(QToolBar *bar);
    // The fillet radius entry's value, always in millimetres (an entry
    // showing inches is converted).
    virtual float filletRadius() const = 0;
    // Shows or hides the fillet radius label and entry (the fillet tool's
    // lifetime).
    virtual void showFilletRadius(bool show) = 0;
    // Recounts how many shapes use each layer (after a tool changed the
    // drawing without counting), through the window's layer list.
    virtual void recountLayerUse() = 0;
    // The job's start-from mode (2 absolute coordinates).
    virtual int startFromMode() = 0;
    // Sets it; a mode the controller cannot take is ignored. Nothing by default.
    virtual void setStartFromMode(int mode, bool warn)
    {
        (void)mode;
        (void)warn;
    }

    // ---- the open project and the job buttons (the camera wizards) ----
    // Closes the open project, offering to save a modified one; false when
    // the user cancels or saving fails. False without a window.
    virtual bool closeProject() { return false; }
    // Replaces the open project by a new empty one. Nothing by default.
    virtual void newProject() {}
    // The window's Frame, Start and Stop on the open project. Nothing by
    // default.
    virtual void on_pbFrame_clicked() {}
    virtual void on_pbStart_clicked() {}
    virtual void on_pbStop_clicked() {}
    // The support-height box, in display units; setting it stores the
    // support height as the box's own edit does. 0 and nothing by default.
    virtual double supportHeightBox() const { return 0.0; }
    virtual void setSupportHeightBox(double shown) { (void)shown; }
    // Sets the support-height and material-height boxes from the preferences
    // and the open document where they differ. Nothing by default.
    virtual void syncHeightFields() {}

    // ---- the camera dock ----
    // The enabled state of Capture Camera Image. Nothing by default.
    virtual void setCameraCaptureEnabled(bool enabled) { (void)enabled; }
    // Traces a bitmap into outlines laid over it (the camera overlay's
    // Trace). Nothing by default.
    virtual void traceBitmap(BitmapShape *bitmap) { (void)bitmap; }
    // The window's camera actions for the dock's menu, in this order: the
    // camera chooser, the lens calibration, the camera calibration and the
    // camera alignment. None by default.
    virtual QList<QAction *> cameraActions() { return {}; }
    // The job's output bounds; false when nothing would be output.
    virtual bool outputBounds(Rect2 &bounds) = 0;
    // A job is being written: the canvas's timer rests meanwhile.
    virtual bool isGenerating() const = 0;
    virtual bool isWindowActive() const = 0;
    // The debug drawing switch: the paint statistics are shown.
    virtual bool debugDrawing() const = 0;

    // ---- jogging from the numeric keypad ----
    // Continuous jogs run from a press to its release; otherwise a key
    // makes one step.
    virtual bool continuousJogAvailable() = 0;
    virtual void JogXPos_pressed() = 0;
    virtual void JogXNeg_pressed() = 0;
    virtual void JogYPos_pressed() = 0;
    virtual void JogYNeg_pressed() = 0;
    virtual void JogXPos_released() = 0;
    virtual void JogXNeg_released() = 0;
    virtual void JogYPos_released() = 0;
    virtual void JogYNeg_released() = 0;
    // One step in the direction (each -1, 0 or +1), modifiers honoured.
    virtual void JogXY(float dx, float dy) = 0;
};
