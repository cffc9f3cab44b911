// The boolean and align helpers: each press or rest of the pointer on a
// button replaces the step the dialog made before by the new one.

#include "ui/dialogs/helpers/booleanalignhelpers.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/shapes/selection.h"
#include "model/shapes/shape.h"
#include "model/undo/undomanager.h"
#include "ui/canvas/canvashost.h"
#include "ui/help/core_docs.h"
#include "ui/machine/keyboardmodifiers.h"
#include "ui/widgets/clickablewidgets.h"

#include <QDebug>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// What the user picked, as opposed to the window's modes below: both differences share the
// subtract mode and differ only in operand order. NoOperation matches no button, so while it is
// current all four operation buttons show unchecked.
enum BooleanOperation : int { NoOperation = 0, Union = 1, Intersection = 2, Difference1 = 3, Difference2 = 4 };

// The window's boolean modes.
constexpr int kModeSubtract = 0;
constexpr int kModeIntersect = 1;
constexpr int kModeUnion = 2;

// The parent owns the button, so the dialogs keep plain pointers and delete nothing. Checkable is
// meant for buttons that show which operation is applied; reset and the align buttons only
// trigger.
HoverPushButton *helperButton(QWidget *parent, const char *name, const char *icon, const QString &tip,
                              bool checkable)
{
    auto *button = new HoverPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    button->setIconSize(QSize(32, 32));
    button->setMaximumHeight(110);
    button->setToolTip(tip);
    button->setCheckable(checkable);
    return button;
}

QLabel *centredLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QFrame *sunkenLine(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Ok and Cancel merely end the dialog. Ok needs no further handling because the step shown is
// already made on the real shapes; Cancel reaches the rejected handlers of the two helpers, which
// take that step back.
QDialogButtonBox *okCancel(QDialog *dialog)
{
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    box->setObjectName(QStringLiteral("buttonBox"));
    box->setOrientation(Qt::Horizontal);
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

// Undoes whatever is newest, without checking whose step it is. Callers must first know from their
// applied flag that the dialog's own step is on top, or the user's earlier work would be undone
// instead. Does nothing without an undo manager.
void undoNewest()
{
    if (UndoManager *undo = appState().undoManager)
        undo->undo();
}

} // namespace

// ---- the Boolean Assistant ----

BooleanHelper::BooleanHelper(QWidget *parent, CanvasHost &host) : QDialog(parent), m_host(host)
{
    // The dialog previews on the real shapes: at most one boolean step of its own stands at a
    // time, and applied together with currentOperation says which. The host is held by reference
    // and must outlive the dialog.
    setObjectName(QStringLiteral("BooleanHelper"));
    setWindowTitle(tr("Boolean Assistant"));
    resize(447, 192);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    pbUnion = helperButton(this, "pbUnion", ":/res/icons/bool-union.png",
                           tr("Keeps the full area covered by either of the two selected shapes (similar to weld)."),
                           true);
    pbIntersection = helperButton(this, "pbIntersection", ":/res/icons/bool-intersection.png",
                                  tr("Keeps the common area shared by the two selected shapes."), true);
    pbDiff1 = helperButton(this, "pbDiff1", ":/res/icons/bool-difference.png",
                           tr("Subtracts the second shape from the first."), true);
    pbDiff2 = helperButton(this, "pbDiff2", ":/res/icons/bool-difference2.png",
                           tr("Subtracts the first shape from the second."), true);
    pbReset = helperButton(this, "pbReset", ":/res/icons/undo-5-128.png", tr("Reset to the original shapes"), false);
    // The order here fixes the column of each button, and the captions in row 1 are placed by hand
    // to match it. It is also the tab order, chained pairwise below.
    const QList<HoverPushButton *> buttons{pbUnion, pbIntersection, pbDiff1, pbDiff2, pbReset};
    for (int i = 0; i < buttons.size(); ++i) {
        buttons[i]->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        grid->addWidget(buttons[i], 0, i);
    }
    grid->addWidget(centredLabel(this, "label", tr("Union\nA or B")), 1, 0);
    grid->addWidget(centredLabel(this, "label_2", tr("Intersection\nA and B")), 1, 1);
    grid->addWidget(centredLabel(this, "label_3", tr("Subtract\nA - B")), 1, 2);
    grid->addWidget(centredLabel(this, "label_4", tr("Subtract\nB - A")), 1, 3);
    grid->addWidget(centredLabel(this, "label_6", tr("Reset")), 1, 4);
    grid->addWidget(sunkenLine(this), 2, 0, 1, 5);
    label_5 = new QLabel(
        tr("Press a button to view the action.\nPress 'Ok' to keep the result, or 'Cancel' to discard it."), this);
    label_5->setObjectName(QStringLiteral("label_5"));
    label_5->setWordWrap(true);
    grid->addWidget(label_5, 3, 0, 1, 4);
    buttonBox = okCancel(this);
    grid->addWidget(buttonBox, 5, 0, 1, 5);
    grid->setRowStretch(0, 1);
    for (int i = 1; i < buttons.size(); ++i)
        setTabOrder(buttons[i - 1], buttons[i]);

    // A click usually comes after a hover that has already applied the same operation;
    // applyOperation recognises this and makes no second step.
    connect(pbUnion, &QPushButton::clicked, this, &BooleanHelper::doUnion);
    connect(pbIntersection, &QPushButton::clicked, this, &BooleanHelper::doIntersection);
    connect(pbDiff1, &QPushButton::clicked, this, &BooleanHelper::doDifference1);
    connect(pbDiff2, &QPushButton::clicked, this, &BooleanHelper::doDifference2);
    connect(pbReset, &QPushButton::clicked, this, &BooleanHelper::doReset);
    connect(pbUnion, &HoverPushButton::HoverTrigger, this, &BooleanHelper::doUnion_hover);
    connect(pbIntersection, &HoverPushButton::HoverTrigger, this, &BooleanHelper::doIntersection_hover);
    connect(pbDiff1, &HoverPushButton::HoverTrigger, this, &BooleanHelper::doDifference1_hover);
    connect(pbDiff2, &HoverPushButton::HoverTrigger, this, &BooleanHelper::doDifference2_hover);
    connect(pbReset, &HoverPushButton::HoverTrigger, this, &BooleanHelper::doReset_hover);
    // Rejected rolls back, while finished comes for Ok and Cancel alike and only stores the window
    // position. Accepting has no handler because the applied step simply stays.
    connect(this, &QDialog::rejected, this, &BooleanHelper::on_BooleanHelper_rejected);
    connect(this, &QDialog::finished, this, &BooleanHelper::on_BooleanHelper_finished);

    // Taken once, at construction, so the shapes must be selected before the dialog is made.
    // Operations and Cancel work from this list, since the live selection changes with each
    // preview.
    savedSelection = m_host.selection().shapes;
    // With fewer than two shapes there is no pair to combine: nothing is
    // previewed and the operations do nothing.
    if (savedSelection.size() >= 2) {
        // With A first and B second in the selection, this holds (B, A), which lets the one
        // subtract mode produce B - A as well. It staying empty is also the mark for "no pair"
        // that the operations test.
        swappedPair = {savedSelection.at(1), savedSelection.at(0)};
        // Hovering would run a boolean on every rest of the pointer, so it is allowed only while
        // the first two shapes together stay below the limit; a sum equal to it already turns
        // hovering off. Clicks work at any size.
        hoverPreviewsAllowed =
            savedSelection.at(1)->totalPrimCount() + savedSelection.at(0)->totalPrimCount() < kHoverPrimLimit;
    }
}

void BooleanHelper::doUnion()
{
    applyOperation(Union);
}

void BooleanHelper::doUnion_hover()
{
    if (hoverPreviewsAllowed)
        applyOperation(Union);
}

void BooleanHelper::doIntersection()
{
    applyOperation(Intersection);
}

void BooleanHelper::doIntersection_hover()
{
    if (hoverPreviewsAllowed)
        applyOperation(Intersection);
}

void BooleanHelper::doDifference1()
{
    applyOperation(Difference1);
}

void BooleanHelper::doDifference1_hover()
{
    if (hoverPreviewsAllowed)
        applyOperation(Difference1);
}

void BooleanHelper::doDifference2()
{
    applyOperation(Difference2);
}

void BooleanHelper::doDifference2_hover()
{
    if (hoverPreviewsAllowed)
        applyOperation(Difference2);
}

// Replaces the step applied before by the given operation. Afterwards currentOperation is the
// operation if the host made a step, otherwise NoOperation, so a failed operation can be tried
// again by the next click or hover.
void BooleanHelper::applyOperation(int operation)
{
    if (swappedPair.isEmpty()) {
        // The click has already toggled the checkable button, so even when nothing is done the
        // check marks must be set back.
        checkOperationButtons();
        return;
    }
    // A click on the applied operation's button toggled its check; it stays
    // as the applied step says.
    if (operation == currentOperation) {
        checkOperationButtons();
        return;
    }
    // Must come before the new operation: the operands are the original shapes, and the boolean
    // has to work on them rather than on the previous result.
    undoApplied();
    const QList<Shape *> &operands = operation == Difference2 ? swappedPair : savedSelection;
    // booleanShapes is given only a mode, so the operands and their order reach it through the
    // selection, which therefore has to be set first.
    m_host.selection().setShapes(operands);
    // Both differences fall through to subtract. For example Difference2 selects (B, A) and runs
    // mode 0, giving B - A; Difference1 runs the same mode on the saved order, giving A - B.
    const int mode = operation == Union ? kModeUnion : operation == Intersection ? kModeIntersect : kModeSubtract;
    applied = m_host.booleanShapes(mode);
    // Remembered only for a step that was made, as undoApplied reads it only then.
    if (applied)
        m_appliedOn = operands;
    currentOperation = applied ? operation : NoOperation;
    checkOperationButtons();
}

// Takes the preview back but leaves the dialog open. The reset button is not checkable, so the
// early return has no check mark to put right.
void BooleanHelper::doReset()
{
    if (swappedPair.isEmpty())
        return;
    undoApplied();
    currentOperation = NoOperation;
    checkOperationButtons();
}

// Under the same limit as the other hovers: where hovering applies nothing, it does not undo a
// clicked result either.
void BooleanHelper::doReset_hover()
{
    if (hoverPreviewsAllowed)
        doReset();
}

// Safe to call repeatedly: the flag is cleared with the undo, so a second call cannot reach past
// the dialog's own step into older ones.
void BooleanHelper::undoApplied()
{
    if (!applied)
        return;
    undoNewest();
    // The step's undo re-selects its operands in drawing order; the list
    // goes back to the order the step was made on (B, A for B - A).
    m_host.selection().setShapes(m_appliedOn);
    applied = false;
}

// Makes the buttons follow currentOperation, whatever a click toggled. setChecked does not emit
// clicked, so this cannot start another operation.
void BooleanHelper::checkOperationButtons()
{
    pbUnion->setChecked(currentOperation == Union);
    pbIntersection->setChecked(currentOperation == Intersection);
    pbDiff1->setChecked(currentOperation == Difference1);
    pbDiff2->setChecked(currentOperation == Difference2);
}

void BooleanHelper::on_BooleanHelper_rejected()
{
    // The undo comes first because it sets the selection to the operands of the undone step,
    // possibly (B, A). Restoring the saved selection last gives the user back the original order.
    undoApplied();
    currentOperation = NoOperation;
    m_host.selection().setShapes(savedSelection);
}

void BooleanHelper::on_BooleanHelper_finished(int)
{
    // pos() and the move() in showEvent both mean the corner of the window frame, so storing and
    // restoring does not shift the window by its title bar.
    if (AppPrefs *prefs = appState().prefs) {
        prefs->boolHelpPosX = float(pos().x());
        prefs->boolHelpPosY = float(pos().y());
    }
}

void BooleanHelper::keyPressEvent(QKeyEvent *event)
{
    // F1 is consumed even when no help is available. Other keys must go on to QDialog, whose
    // Escape handling rejects the dialog and so triggers the rollback.
    if (event->key() == Qt::Key_F1) {
        if (Core_Docs *docs = coreDocs())
            docs->openTopic(QStringLiteral("ModifierBooleanAssist"));
        return;
    }
    QDialog::keyPressEvent(event);
}

void BooleanHelper::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show places the window; a later hide and show leaves it where the user moved
    // it.
    if (!firstShow)
        return;
    const AppPrefs *prefs = appState().prefs;
    // Holding Shift while the dialog opens skips the stored position, as does a stored x below
    // zero; the default placement then stands.
    if (!(heldKeyboardModifiers() & Qt::ShiftModifier) && prefs && prefs->boolHelpPosX >= 0.0f) {
        qDebug() << "restoring preview window";
        const QPoint at(int(prefs->boolHelpPosX), int(prefs->boolHelpPosY));
        // screenAt gives null for a point on no screen, for instance after a monitor was
        // unplugged, and the window is then not moved out of sight.
        if (QGuiApplication::screenAt(at))
            move(at);
    }
    firstShow = false;
}

// ---- the Align Tools Helper ----

namespace {

// The dialog's own numbering, used to choose the command and to recognise a repeat; NoAlignment
// has no case in applyAlignment and runs nothing.
enum Alignment : int {
    NoAlignment = 0,
    AlignLeft = 1,
    AlignRight = 2,
    AlignTop = 3,
    AlignBottom = 4,
    AlignCentres = 5,
    AlignVerticalCentres = 6,
    AlignHorizontalCentres = 7,
};

} // namespace

// Like the Boolean Assistant, this previews on the real shapes with at most one step of its own
// standing. It has no reset button and no limit on hovering, so the original placement comes back
// only through Cancel. The host must outlive the dialog.
AlignToolsHelper::AlignToolsHelper(QWidget *parent, CanvasHost &host) : QDialog(parent), m_host(host)
{
    setObjectName(QStringLiteral("AlignToolsHelper"));
    setWindowTitle(tr("Align Tools Helper"));
    resize(360, 280);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    pbAlignTop = helperButton(this, "pbAlignTop", ":/res/icons/align-top-128.png",
                              tr("Align selected objects along top edges"), false);
    pbAlignHCenter = helperButton(this, "pbAlignHCenter", ":/res/icons/align-h-center-128.png",
                                  tr("Align selected objects along their vertical centers"), false);
    pbAlignBottom = helperButton(this, "pbAlignBottom", ":/res/icons/align-bottom-128.png",
                                 tr("Align selected objects along bottom edges"), false);
    pbAlignLeft = helperButton(this, "pbAlignLeft", ":/res/icons/align-left-128.png",
                               tr("Align selected objects along left edges"), false);
    pbAlignVCenter = helperButton(this, "pbAlignVCenter", ":/res/icons/align-center-128.png",
                                  tr("Align selected objects along their horizontal centers"), false);
    pbAlignRight = helperButton(this, "pbAlignRight", ":/res/icons/align-right-128.png",
                                tr("Align selected objects along right edges"), false);
    pbAlignCenter = helperButton(this, "pbAlignCenter", ":/res/icons/center-both-icon-128.png",
                                 tr("Align both vertical and horizontal centers"), false);
    grid->addWidget(pbAlignTop, 0, 0);
    grid->addWidget(centredLabel(this, "label_2", tr("Align Top")), 1, 0);
    grid->addWidget(pbAlignHCenter, 0, 1);
    grid->addWidget(centredLabel(this, "label_6", tr("Align Centers")), 1, 1);
    grid->addWidget(pbAlignBottom, 0, 2);
    grid->addWidget(centredLabel(this, "label", tr("Align Bottom")), 1, 2);
    grid->addWidget(pbAlignLeft, 2, 0);
    grid->addWidget(centredLabel(this, "label_4", tr("Align Left")), 3, 0);
    grid->addWidget(pbAlignVCenter, 2, 1);
    grid->addWidget(centredLabel(this, "label_7", tr("Align Centers")), 3, 1);
    grid->addWidget(pbAlignRight, 2, 2);
    grid->addWidget(centredLabel(this, "label_3", tr("Align Right")), 3, 2);
    auto *column = new QVBoxLayout;
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    column->addWidget(pbAlignCenter);
    column->addWidget(centredLabel(this, "label_5", tr("Align Center")));
    column->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // Spans rows 0 to 2 of the fourth column; the expanding spacers above and below keep the
    // button and its caption centred beside the two rows of buttons.
    grid->addLayout(column, 0, 3, 3, 1);
    grid->addWidget(sunkenLine(this), 4, 0, 1, 4);
    auto *hint = new QLabel(tr("Hover or click a button to see how the alignment changes.\nThe last item selected will "
                               "be the one the others align to."),
                            this);
    hint->setObjectName(QStringLiteral("label_8"));
    hint->setWordWrap(true);
    grid->addWidget(hint, 8, 0, 1, 4);
    buttonBox = okCancel(this);
    grid->addWidget(buttonBox, 9, 0, 1, 4);
    for (int row : {0, 2, 4})
        grid->setRowStretch(row, 1);

    // A further alignment needs an entry here as well as its enumerator, its slot and a case in
    // applyAlignment; without the entry its button would do nothing.
    const std::pair<HoverPushButton *, void (AlignToolsHelper::*)()> buttonSlots[] = {
        {pbAlignLeft, &AlignToolsHelper::doAlignLeft},       {pbAlignRight, &AlignToolsHelper::doAlignRight},
        {pbAlignTop, &AlignToolsHelper::doAlignTop},         {pbAlignBottom, &AlignToolsHelper::doAlignBottom},
        {pbAlignCenter, &AlignToolsHelper::doAlignCenter},   {pbAlignHCenter, &AlignToolsHelper::doAlignHCenter},
        {pbAlignVCenter, &AlignToolsHelper::doAlignVCenter},
    };
    for (const auto &[button, slot] : buttonSlots) {
        // Pressed acts as the mouse button goes down, without waiting for the release. Sharing one
        // slot with the hover is harmless, because applyAlignment returns at once for the
        // alignment already current.
        connect(button, &QPushButton::pressed, this, slot);
        connect(button, &HoverPushButton::HoverTrigger, this, slot);
    }
    connect(this, &QDialog::rejected, this, &AlignToolsHelper::on_AlignToolsHelper_rejected);
}

void AlignToolsHelper::doAlignTop()
{
    applyAlignment(AlignTop);
}

void AlignToolsHelper::doAlignBottom()
{
    applyAlignment(AlignBottom);
}

void AlignToolsHelper::doAlignLeft()
{
    applyAlignment(AlignLeft);
}

void AlignToolsHelper::doAlignRight()
{
    applyAlignment(AlignRight);
}

void AlignToolsHelper::doAlignCenter()
{
    applyAlignment(AlignCentres);
}

void AlignToolsHelper::doAlignHCenter()
{
    applyAlignment(AlignHorizontalCentres);
}

void AlignToolsHelper::doAlignVCenter()
{
    applyAlignment(AlignVerticalCentres);
}

// Replaces the alignment made before by the given one. Nothing runs without an undo manager, since
// the step could then be neither detected nor taken back.
void AlignToolsHelper::applyAlignment(int alignment)
{
    UndoManager *undo = appState().undoManager;
    if (alignment == currentAlignment || !undo)
        return;
    // Without this the alignments would add up: left followed by top would leave the shapes moved
    // along both axes instead of showing top alone.
    if (applied)
        undo->undo();
    applied = false;
    // The commands report nothing: a new newest entry is the step they made.
    const MinNode *before = undo->undoList.head;
    switch (alignment) {
    case AlignLeft:
        m_host.on_actionAlign_Left_triggered();
        break;
    case AlignRight:
        m_host.on_actionAlign_Right_triggered();
        break;
    case AlignTop:
        m_host.on_actionAlign_Top_triggered();
        break;
    case AlignBottom:
        m_host.on_actionAlign_Bottom_triggered();
        break;
    case AlignCentres:
        m_host.on_actionAlign_Centers_triggered();
        break;
    case AlignVerticalCentres:
        m_host.on_actionAlign_Vertical_Centers_triggered();
        break;
    case AlignHorizontalCentres:
        m_host.on_actionAlign_Horizontal_Centers_triggered();
        break;
    default:
        break;
    }
    // Kept even when the command made no step, so resting on the same button again does not run it
    // again. The boolean helper differs here: it falls back to no operation.
    currentAlignment = alignment;
    // Shapes that are already aligned may yield no new entry; the head is then unchanged, applied
    // stays false and Cancel undoes nothing.
    applied = undo->undoList.head != before;
}

// Only the alignment step is taken back; unlike the boolean helper, this dialog saved no selection
// to restore. After Ok this does not run, and the step remains in the undo list as an ordinary
// one.
void AlignToolsHelper::on_AlignToolsHelper_rejected()
{
    if (applied)
        undoNewest();
    applied = false;
}
