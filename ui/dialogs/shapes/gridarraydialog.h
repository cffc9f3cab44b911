#pragma once

// The non-modal "Create Grid Array" dialog: the selected shapes laid out as
// a grid of copies, either flat (plain copies in the document) or virtual
// (an ArrayShape that regenerates its copies). Every control change rebuilds
// a live preview on the canvas; the main window turns the outcome into undo
// steps when the dialog closes, reading the public state below.

#include "app/core/rect2.h"
#include "model/shapes/gridarraysettings.h"

#include <QDialog>
#include <QList>

class ArrayShape;
class PathShape;
class ProjectDocument;
class QCheckBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class Shape;

class GridArrayDialog : public QDialog
{
    Q_OBJECT
public:
    // With an array to edit the dialog edits it; otherwise a fresh array
    // shape goes into the document at once, so the virtual mode can preview.
    explicit GridArrayDialog(QWidget *parent = nullptr, bool virtualStart = true, ArrayShape *array = nullptr);
    // Clears what preview is left and deletes a new array never handed over.
    ~GridArrayDialog() override;

    // For the owner after the dialog closes.
    // Virtual: the array's generated copies go; flat: the copies leave the
    // document and are deleted.
    void clearPreview();
    // The dialog forgets the array shape (the caller owns it from now on),
    // taking it out of the document first when asked.
    void releaseArrayShape(bool removeFromDocument);
    // A new array only: its copies dropped, out of the document, deleted.
    void deleteTempArray();
    void discardPreview();
    // Forgets every shape it holds (the arrays, the copies, the stand-in
    // and the sources); what stood is someone else's now.
    void letGoOfShapes();

    // The selection the dialog was opened for.
    const QList<Shape *> &originalSelection() const { return m_originalSelection; }

    ArrayShape *editedArray = nullptr; // not owned
    ArrayShape *arrayShape = nullptr;  // owned while a new array is not handed over
    GridArraySettings settings;        // the flat array, with its generated copies
    GridArraySettings savedSettings;   // the edited array's as they were
    GridArraySettings *currentSettings = nullptr;
    bool isEditing = false;
    bool isVirtual = true;
    bool suspendUpdates = false;
    bool updateTotals = true;
    bool showCopyOperations = false;
    Rect2 sourceBounds;
    int32_t columnCenters = 0;
    int32_t rowCenters = 0;

    // The form.
    QGroupBox *gbHorizontal = nullptr;
    QGroupBox *gbVertical = nullptr;
    QSpinBox *sbCols = nullptr;
    QDoubleSpinBox *sbColSpacing = nullptr;
    QDoubleSpinBox *sbTotalWidth = nullptr;
    QDoubleSpinBox *sbColShift = nullptr;
    QRadioButton *rbColSpaceCenters = nullptr;
    QRadioButton *rbColSpaceEdges = nullptr;
    QCheckBox *cbColReverse = nullptr;
    QCheckBox *cbColShiftHalf = nullptr;
    QCheckBox *cbColMirrorAltsX = nullptr;
    QCheckBox *cbColMirrorAltsY = nullptr;
    QSpinBox *sbRows = nullptr;
    QDoubleSpinBox *sbRowSpacing = nullptr;
    QDoubleSpinBox *sbTotalHeight = nullptr;
    QDoubleSpinBox *sbRowShift = nullptr;
    QRadioButton *rbRowSpaceCenters = nullptr;
    QRadioButton *rbRowSpaceEdges = nullptr;
    QCheckBox *cbRowReverse = nullptr;
    QCheckBox *cbRowShiftHalf = nullptr;
    QCheckBox *cbRowMirrorAltsX = nullptr;
    QCheckBox *cbRowMirrorAltsY = nullptr;
    QCheckBox *cbIncVariableText = nullptr;
    QSpinBox *sbVariableInc = nullptr;
    QCheckBox *cbRandomOrientation = nullptr;
    QSpinBox *sbRandomSeed = nullptr;
    QWidget *wdg_CopyOpsHolder = nullptr;
    QCheckBox *cbCopyOperations = nullptr;
    QCheckBox *cbVirtualArray = nullptr;
    QCheckBox *cbSelectResults = nullptr;
    QCheckBox *cbGroupResults = nullptr;
    QLabel *lblTotalSize = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    // The count that fits into a total length (single precision, clamped
    // to the spin boxes' 1 to 200). Public for the tests of its cases.
    static int countForTotal(float total, float spacing, float sourceSize, bool centres);

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_GridArrayDialog_accepted() {}
    void on_GridArrayDialog_cancelled();
    void on_cbIncVariableText_clicked(bool checked);
    void on_cbColShiftHalf_stateChanged(int state);
    void on_cbRowShiftHalf_stateChanged(int state);
    void on_cbRandomOrientation_stateChanged(int state);
    void on_cbVirtualArray_clicked();

private:
    void buildForm();
    void connectControls();
    void prepare(bool firstShow);
    void updateArray();
    void countsFromTotalSize();
    void setColumnSpacingMode(bool centres);
    void setRowSpacingMode(bool centres);
    bool hasSources() const;
    // The flat copies of the settings into the document, or past the
    // preview's bound the stand-in of their boxes.
    Rect2 previewFlat();
    void addStandIn(PathShape *standIn);

    QList<Shape *> m_originalSelection;
    // The boxes drawn in place of a preview of too many copies; owned while
    // it stands in the document.
    PathShape *m_standIn = nullptr;
    ProjectDocument *m_document = nullptr; // the one the preview went into
    bool m_shown = false;
};
