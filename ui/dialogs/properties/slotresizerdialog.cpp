/*
 * Lets the user set an old and a new thickness and a tolerance, searches the given shapes through
 * slotResizer and commits the resized copies as one undo group. The owner hands over the selection
 * with setShapes(); the first show and each later size change run update(), which searches and
 * asks for a canvas repaint. Both Apply and acceptResize() go through applyResize(), which pairs
 * shapes and results by index. The spin boxes hold display units, slotResizer and the remembered
 * values hold unscaled ones, and m_factor converts between them.
 */
#include "ui/dialogs/properties/slotresizerdialog.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "app/core/progress.h"
#include "model/shapes/shape.h"
#include "model/undo/undoaddshapes.h"
#include "model/undo/undodeleteshapes.h"
#include "model/undo/undomanager.h"
#include "model/undo/undoselectioncommands.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

namespace {

// The order matters: a QDoubleSpinBox rounds to its decimals and clamps to its range, so both are
// set before the value.
QDoubleSpinBox *sizeBox(QWidget *parent, const char *name, double minimum, double maximum, double step,
                        double value)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setDecimals(3);
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    box->setValue(value);
    return box;
}

QLabel *caption(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QLabel *unitLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(QStringLiteral("mm"), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

// One record for the whole run of the program, shared by successive dialogs: the constructor reads
// it and the destructor writes it. The values are kept without the display factor, so they survive
// a change of units.
SlotResizerDialog::Remembered &SlotResizerDialog::remembered()
{
    static Remembered values;
    return values;
}

SlotResizerDialog::SlotResizerDialog(QWidget *parent) : QDialog(parent)
{
    // The slots are already connected when this returns, so later changes to the spin boxes reach
    // them unless blocked.
    buildForm();
    m_firstShow = true;

    const Units &units = appState().deviceUnits;
    for (QLabel *l : {lblOldUnits, lblNewUnits, lblTolUnits})
        l->setText(units.lengthAbbrev);
    // Other modes keep the ranges and steps that buildForm() gave.
    if (units.mode >= 2 && units.mode <= 5) {
        units.setupLengthSpinBox(sbOldSize, 0, 200, 0.5, 3);
        units.setupLengthSpinBox(sbNewSize, 0, 200, 0.5, 3);
        units.setupLengthSpinBox(sbTolerance, 0, 5, 0.05, 3);
    }
    // The slots and the destructor divide by this factor, so zero or a negative value falls back
    // to 1.
    m_factor = units.lengthFactor > 0.0f ? units.lengthFactor : 1.0f;

    const Remembered &r = remembered();
    {
        // Showing them is no edit: the record is given them below.
        const QSignalBlocker b1(sbTolerance), b2(sbNewSize), b3(sbOldSize);
        // With a factor of 0.04, for example, a remembered 3.0 shows as 0.12, and 0.12 / 0.04
        // gives 3.0 back. Unblocked, each of these calls would start a search.
        sbTolerance->setValue(r.tolerance * m_factor);
        sbNewSize->setValue(r.newSize * m_factor);
        sbOldSize->setValue(r.oldSize * m_factor);
    }
    // Given from the record and not read back from the boxes, so rounding to the shown decimals
    // does not enter here. These assignments also replace whatever the slots stored earlier in the
    // constructor.
    slotResizer.setTolerance(r.tolerance, kSecondTolerance);
    slotResizer.newSize = r.newSize;
    slotResizer.oldSize = r.oldSize;
}

// Runs after OK and Cancel alike, so the sizes are remembered either way. The spin boxes can still
// be read because child widgets are deleted later, in the base class destructor. What is kept is
// the value as the box rounded it.
SlotResizerDialog::~SlotResizerDialog()
{
    Remembered &r = remembered();
    r.tolerance = float(sbTolerance->value() / m_factor);
    r.newSize = float(sbNewSize->value() / m_factor);
    r.oldSize = float(sbOldSize->value() / m_factor);
}

void SlotResizerDialog::buildForm()
{
    setObjectName(QStringLiteral("SlotResizerDialog"));
    setWindowTitle(tr("Resize Slots"));
    resize(363, 210);

    auto *gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(6, 3, 6, 3);
    gridLayout->setColumnStretch(0, 2);

    label = caption(this, "label", tr("Old Material Thickness"));
    sbOldSize = sizeBox(this, "sbOldSize", 0.1, 200, 0.5, 3.0);
    lblOldUnits = unitLabel(this, "lblOldUnits");
    label_2 = caption(this, "label_2", tr("New Material Thickness"));
    sbNewSize = sizeBox(this, "sbNewSize", 0.1, 200, 0.5, 3.0);
    lblNewUnits = unitLabel(this, "lblNewUnits");
    label_3 = caption(this, "label_3", tr("Tolerance:"));
    sbTolerance = sizeBox(this, "sbTolerance", 0, 5, 0.05, 0.1);
    sbTolerance->setToolTip(tr("Amount of variation allowed when searching for matching slots"));
    lblTolUnits = unitLabel(this, "lblTolUnits");
    gridLayout->addWidget(label, 0, 0);
    gridLayout->addWidget(sbOldSize, 0, 1);
    gridLayout->addWidget(lblOldUnits, 0, 2);
    gridLayout->addWidget(label_2, 1, 0);
    gridLayout->addWidget(sbNewSize, 1, 1);
    gridLayout->addWidget(lblNewUnits, 1, 2);
    gridLayout->addWidget(label_3, 2, 0);
    gridLayout->addWidget(sbTolerance, 2, 1);
    gridLayout->addWidget(lblTolUnits, 2, 2);

    groupBox = new QGroupBox(tr("Adjust:"), this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    groupBox->setMinimumSize(0, 0);
    auto *modes = new QHBoxLayout(groupBox);
    modes->setContentsMargins(5, 1, 5, 1);
    const QString slotTip = tr("Resize rectangular slots (inward from shape edges) to a new thickness.");
    rbSlotDepth = new QRadioButton(tr("Slot Depth"), groupBox);
    rbSlotDepth->setObjectName(QStringLiteral("rbSlotDepth"));
    rbSlotDepth->setToolTip(slotTip);
    // Only the button is set; slotResizer.setMode() is not called, so this default has to agree
    // with the mode slotResizer starts in.
    rbSlotDepth->setChecked(true);
    rbSlotWidth = new QRadioButton(tr("Slot Width"), groupBox);
    rbSlotWidth->setObjectName(QStringLiteral("rbSlotWidth"));
    rbSlotWidth->setToolTip(slotTip);
    rbTabHeight = new QRadioButton(tr("Tab Height"), groupBox);
    rbTabHeight->setObjectName(QStringLiteral("rbTabHeight"));
    rbTabHeight->setToolTip(tr("Resize rectangular tabs (prodtruding from shape edges) to a new thickness."));
    // The three buttons share groupBox as parent, which is what makes them exclusive.
    for (QRadioButton *b : {rbSlotDepth, rbSlotWidth, rbTabHeight})
        modes->addWidget(b);
    gridLayout->addWidget(groupBox, 3, 0, 1, 3);

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    gridLayout->addWidget(lblStatus, 6, 0, 1, 3);

    auto *horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pbApply = new QPushButton(tr("Apply"), this);
    pbApply->setObjectName(QStringLiteral("pbApply"));
    pbApply->setToolTip(tr("Commit the current changes to the design, but leave the Resize tool open"));
    horizontalLayout_2->addWidget(pbApply);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    horizontalLayout_2->addWidget(buttonBox);
    gridLayout->addLayout(horizontalLayout_2, 7, 0, 1, 3);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    setTabOrder(sbOldSize, sbNewSize);
    setTabOrder(sbNewSize, sbTolerance);
    setTabOrder(sbTolerance, rbSlotDepth);
    setTabOrder(rbSlotDepth, rbSlotWidth);
    setTabOrder(rbSlotWidth, rbTabHeight);
    // Has to come last: it finds the controls by the object names given above and ties them to the
    // on_… slots.
    QMetaObject::connectSlotsByName(this);
}

// Hides QWidget::update(), which is not virtual: a call through a QWidget pointer repaints the
// widget and searches nothing. The search goes first so that the repaint is requested with fresh
// results.
void SlotResizerDialog::update()
{
    slotResizer.findSlots();
    LaserEvent::send(RepaintCanvas);
}

// Replaces the working list and passes it to slotResizer, but does not search; update() has to
// follow, or the first show does it.
void SlotResizerDialog::setShapes(const QList<Shape *> &list)
{
    shapes.clear();
    bool grouped = false, unsupported = false, open = false;
    for (Shape *s : list) {
        if (!s)
            continue;
        const ShapeType type = s->type();
        // Only unlocked paths and rectangles are kept. An open one is mentioned in the message
        // below yet stays in the list.
        if ((type == ShapeType::Path || type == ShapeType::Rect) && !s->isLocked()) {
            shapes.append(s);
            if (!s->isClosed())
                open = true;
        } else if (type == ShapeType::Group) {
            grouped = true;
        } else {
            unsupported = true;
        }
    }
    if (grouped || unsupported || open) {
        QString text = tr("Your selection contains the following unsupported items:\n");
        if (grouped)
            text += tr("- Grouped shapes") + QLatin1Char('\n');
        if (unsupported)
            text += tr("- Shapes that are not paths or rectangles") + QLatin1Char('\n');
        if (open)
            text += tr("- Shapes that are not closed") + QLatin1Char('\n');
        lblStatus->setText(text);
    }

    // The 0 to 1000 range must match the one passed to slotResizer.setShapes() below. The progress
    // object lives until this method returns.
    ProgressDialogRequest request;
    request.context = "CutBuilder";
    request.label = "Computing Inner/Outer shapes...";
    request.minimum = 0;
    request.maximum = 1000;
    request.cancelButton = false;
    std::unique_ptr<Progress> progress = openProgressDialog(request);
    slotResizer.setShapes(shapes, progress.get(), 0, 1000);
}

// Returns the shapes now standing in the design, in the order of the working list, or an empty
// list when nothing was committed. An entry that is the same pointer as before was not resized.
QList<Shape *> SlotResizerDialog::applyResize()
{
    QList<Shape *> results;
    UndoManager *undo = appState().undoManager;
    // Tested in this order, a missing undo manager leaves results empty. The sizes must match
    // because everything below pairs results.at(i) with shapes.at(i).
    if (!undo || !slotResizer.resizeSlots(results) || results.size() != shapes.size()) {
        // Copies made for a list that does not line up are nobody's.
        for (qsizetype i = 0; i < results.size(); ++i)
            if (!shapes.contains(results.at(i)))
                delete results.at(i);
        return {};
    }
    // For shapes A, B, C and results A, B2, C, only B is replaced and only B2 is added, while the
    // new selection is the full A, B2, C.
    QList<Shape *> replaced, added;
    for (qsizetype i = 0; i < results.size(); ++i) {
        if (results.at(i) != shapes.at(i)) {
            replaced.append(shapes.at(i));
            added.append(results.at(i));
        }
    }
    // The group makes a single undo reverse all three commands. Their order counts: the copies are
    // added before the selection names them, and the old shapes are deleted once the selection has
    // moved off them.
    undo->beginGroup();
    undo->setGroupName(tr("Resize Slots"));
    undo->push(new UndoAddNewShapes(added, nullptr, true));
    undo->push(new UndoChangeSelection(results));
    undo->push(new UndoDeleteShapes(replaced, false, true));
    undo->endGroup();
    return results;
}

void SlotResizerDialog::acceptResize()
{
    applyResize();
}

void SlotResizerDialog::on_pbApply_clicked()
{
    // After a commit the replaced shapes are out of the design, so the returned list becomes the
    // working list and a second Apply starts from the new shapes.
    const QList<Shape *> list = applyResize();
    // Nothing committed: the search keeps its shapes.
    if (!list.isEmpty())
        setShapes(list);
    update();
}

void SlotResizerDialog::on_sbOldSize_valueChanged(double value)
{
    // Stored before update(), so that the search sees the new value. Dividing by m_factor undoes
    // the scaling of the display.
    slotResizer.oldSize = float(value / m_factor);
    update();
}

void SlotResizerDialog::on_sbNewSize_valueChanged(double value)
{
    slotResizer.newSize = float(value / m_factor);
    update();
}

void SlotResizerDialog::on_sbTolerance_valueChanged(double value)
{
    // Only the first tolerance follows the box; the second is a constant, the same as in the
    // constructor.
    slotResizer.setTolerance(float(value / m_factor), kSecondTolerance);
    update();
}

// clicked comes from the user and not from setChecked(), so the default chosen in buildForm() does
// not arrive here.
void SlotResizerDialog::on_rbSlotDepth_clicked(bool checked)
{
    if (checked)
        slotResizer.setMode(SelectionTree::SlotDepth);
}

void SlotResizerDialog::on_rbSlotWidth_clicked(bool checked)
{
    if (checked)
        slotResizer.setMode(SelectionTree::SlotWidth);
}

void SlotResizerDialog::on_rbTabHeight_clicked(bool checked)
{
    if (checked)
        slotResizer.setMode(SelectionTree::TabHeight);
}

// The first search waits for the first show, which gives the owner time to call setShapes() after
// construction. Clearing the flag keeps later show events, such as after hiding, from searching
// again.
void SlotResizerDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_firstShow) {
        m_firstShow = false;
        update();
    }
}
