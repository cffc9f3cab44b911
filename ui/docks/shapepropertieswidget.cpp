// The Shape Properties dock.

#include "ui/docks/shapepropertieswidget.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/shape.h"
#include "model/shapes/shapeiterator.h"
#include "model/undo/undohooks.h"
#include "model/undo/undomanager.h"
#include "model/undo/undoselectioncommands.h"
#include "model/undo/undoshapepropertycommands.h"
#include "ui/canvas/editcommandgate.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <utility>

namespace {

// Keeps rows of label and editor in step with the selected shapes and turns edits into undo
// commands. Events drive it one way: a new selection is copied into m_shapes and the rows are
// rebuilt, while a change to the shapes only rewrites the editors. The other way, an editor's
// signal runs a slot that walks the rows, skips those that show no single value or one already
// held, and hands the rest to apply, which pushes commands. m_loading has to be set while code
// fills the editors, or their signals would count as user edits.
constexpr int kBaseRows = 3;
constexpr int kEditorMinimumWidth = 50;

// showMulti writes this text and the spin box slots compare a box's text with it to tell an
// undecided row from a real value, so both sides must use this function.
QString multiText()
{
    return ShapePropertiesWidget::tr("multi");
}

// Read afresh on each call, so a units change takes effect the next time the rows are filled.
float lengthFactor()
{
    return appState().deviceUnits.lengthFactor;
}

bool isFloatKind(int kind)
{
    return kind == PropertyFloat || kind == PropertyLength;
}

// The first shape's value of a row, as the row's kind reads it.
PropertyValue valueOf(const Shape *shape, int kind, int index)
{
    PropertyValue value;
    value.kind = kind;
    // Bool rows share the integer getter with int rows.
    if (isFloatKind(kind))
        shape->getFloatProperty(index, value.floatValue);
    else
        shape->getIntProperty(index, value.intValue);
    return value;
}

// What a float box shows for a stored value.
double shownFloat(int kind, float value)
{
    // With a factor of 0.5 a stored 50 shows as 25, and doubleSpinBox_valueChanged divides 25 by
    // 0.5 to get 50 back. The two conversions must stay inverse.
    return kind == PropertyLength ? double(value) * double(lengthFactor()) : double(value);
}

// Floats are compared in this text form, so noise past the chosen decimals does not count: at four
// decimals 12.34561 and 12.34564 both give 12.3456.
QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// Every shape an edit reaches: the selected ones and, for the base
// properties of a group, everything inside it.
template <class Visit>
bool anyShape(const QList<Shape *> &shapes, int index, Visit &&visit)
{
    for (Shape *s : shapes) {
        if (visit(s))
            return true;
        // A group's children are asked only about rows 0 to 2; from index 3 on the group answers
        // for itself alone.
        if (s->type() != ShapeType::Group || index >= kBaseRows)
            continue;
        ShapeIterator it(static_cast<GroupShape *>(s)->firstChild());
        while (Shape *inner = it.current()) {
            if (visit(inner))
                return true;
            it.next(true);
        }
    }
    return false;
}

// Hides an editor at once and deletes it once its signal, if it is in one,
// has returned.
void discard(QWidget *widget)
{
    if (!widget)
        return;
    widget->hide();
    // Without a parent the widget is no longer destroyed along with dwContents, so deleteLater is
    // what frees it.
    widget->setParent(nullptr);
    widget->deleteLater();
}

class Loading
{
public:
    explicit Loading(bool &flag) : m_flag(flag), m_old(std::exchange(flag, true)) {}
    // Putting back the old value instead of false matters when scopes nest: an inner one that
    // found the flag true leaves it true for the outer one.
    ~Loading() { m_flag = m_old; }
    Loading(const Loading &) = delete;
    Loading &operator=(const Loading &) = delete;

private:
    bool &m_flag;
    bool m_old;
};

} // namespace

// Builds only the empty frame; rows appear once takeSelection has found shapes. The stretch below
// the grid takes the spare height, so a few rows stay at the top.
ShapePropertiesWidget::ShapePropertiesWidget(QWidget *parent) : QDockWidget(parent)
{
    setObjectName(QStringLiteral("ShapePropertiesWidget"));
    resize(337, 172);
    dwContents = new QWidget(this);
    dwContents->setObjectName(QStringLiteral("dwContents"));
    dwContents->setMinimumHeight(150);
    verticalLayout = new QVBoxLayout(dwContents);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(2, 2, 10, 2);
    gridLayout = new QGridLayout;
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    verticalLayout->addLayout(gridLayout);
    verticalLayout->addStretch(1);
    setWidget(dwContents);
    retranslate();
}

ShapePropertiesWidget::~ShapePropertiesWidget() = default;

bool ShapePropertiesWidget::event(QEvent *event)
{
    const int type = int(event->type());
    if (type == TextOrLayerEdited) {
        takeSelection();
    } else if (type == ShapePropertiesChanged) {
        // A list that no longer matches the window's may name shapes that
        // are gone; take the selection again rather than read them.
        if (m_shapes != currentSelection())
            takeSelection();
        else
            refreshValues();
    }
    return QDockWidget::event(event);
}

void ShapePropertiesWidget::refresh()
{
    // Works on the shapes already in m_shapes without asking for the selection again, so they must
    // still exist.
    rebuildRows();
}

void ShapePropertiesWidget::retranslate()
{
    setWindowTitle(tr("Shape Properties"));
}

// Sets the two flags that rebuildRows reads, so they must be settled before that call. An empty
// selection leaves both false and ends with no rows.
void ShapePropertiesWidget::takeSelection()
{
    m_shapes = currentSelection();
    m_multiple = false;
    m_sameType = false;
    if (m_shapes.size() == 1) {
        // A single group is treated like several shapes: m_sameType stays false, so it gets just
        // the base rows, and its edits take the grouped branch of apply.
        if (m_shapes.first()->type() == ShapeType::Group)
            m_multiple = true;
    } else if (m_shapes.size() > 1) {
        m_multiple = true;
        const ShapeType first = m_shapes.first()->type();
        m_sameType = true;
        for (const Shape *s : std::as_const(m_shapes)) {
            if (s->type() != first) {
                m_sameType = false;
                break;
            }
        }
    }
    rebuildRows();
}

void ShapePropertiesWidget::clearRows()
{
    // The list is emptied right after its widgets are discarded, so no row keeps a pointer to an
    // editor that is waiting for deletion.
    for (Row &row : m_rows) {
        gridLayout->removeWidget(row.label);
        gridLayout->removeWidget(row.editor);
        discard(row.label);
        discard(row.editor);
    }
    m_rows.clear();
}

void ShapePropertiesWidget::rebuildRows()
{
    // Comes before the empty check, so losing the selection also empties the dock.
    clearRows();
    if (m_shapes.isEmpty())
        return;
    // Spin boxes emit valueChanged on setValue too, and they are connected before they are filled.
    // Without the guard, merely selecting shapes would run the slots and could push undo commands.
    Loading loading(m_loading);
    const Shape *first = m_shapes.first();
    // Two shapes of one type with five properties get up to five rows; shapes of different types,
    // or one group, get at most three.
    const int count = !m_multiple || m_sameType ? first->propertyCount() : kBaseRows;
    for (int index = 0; index < count; ++index) {
        PropertyInfo info;
        // A property that is not described is skipped, so a row's property index can differ from
        // its position in m_rows.
        if (!first->propertyNames(index, info))
            continue;
        Row row;
        row.kind = info.type;
        row.index = index;
        row.label = new QLabel(info.name, dwContents);
        row.label->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
        if (info.type == PropertyBool) {
            auto *box = new QCheckBox(dwContents);
            // QCheckBox emits clicked for user clicks but not for setCheckState, so filling the
            // box does not raise it.
            connect(box, &QCheckBox::clicked, this, &ShapePropertiesWidget::boolCheckbox_valueChanged);
            row.editor = box;
        } else if (info.type == PropertyInt) {
            auto *box = new QSpinBox(dwContents);
            box->setRange(info.minimum.i, info.maximum.i);
            box->setSingleStep(info.step.i);
            // With keyboard tracking off the signal waits for Enter or loss of focus: typing 125
            // makes one edit, not one each for 1, 12 and 125.
            box->setKeyboardTracking(false);
            connect(box, &QSpinBox::valueChanged, this, &ShapePropertiesWidget::spinBox_valueChanged);
            row.editor = box;
        } else {
            auto *box = new QDoubleSpinBox(dwContents);
            const double minimum = info.minimum.f;
            const double maximum = info.maximum.f;
            // A range of 0 to 1 gets four decimals, one of 0 to 100 gets three.
            box->setDecimals(maximum - minimum <= 10.0 ? 4 : 3);
            box->setRange(minimum, maximum);
            box->setSingleStep(info.step.f);
            box->setKeyboardTracking(false);
            connect(box, &QDoubleSpinBox::valueChanged, this, &ShapePropertiesWidget::doubleSpinBox_valueChanged);
            row.editor = box;
            // Any kind left over is folded into float here, so isFloatKind holds for each row with
            // a double spin box and the slot does not pass it over.
            row.kind = info.type == PropertyLength ? PropertyLength : PropertyFloat;
        }
        row.editor->setMinimumWidth(kEditorMinimumWidth);
        if (!info.description.isEmpty()) {
            row.label->setToolTip(info.description);
            row.editor->setToolTip(info.description);
        }
        gridLayout->addWidget(row.label, index, 0);
        gridLayout->addWidget(row.editor, index, 1);
        showValue(row, false);
        if (m_multiple && !allHold(row))
            showMulti(row);
        m_rows.append(row);
    }
    gridLayout->setColumnStretch(0, 3);
    gridLayout->setColumnStretch(1, 1);
}

void ShapePropertiesWidget::showValue(Row &row, bool onlyWhenDifferent)
{
    const PropertyValue value = valueOf(m_shapes.first(), row.kind, row.index);
    if (auto *check = qobject_cast<QCheckBox *>(row.editor)) {
        const Qt::CheckState state = value.intValue != 0 ? Qt::Checked : Qt::Unchecked;
        if (!onlyWhenDifferent || check->checkState() != state) {
            // showMulti may have left the third state on; it goes off first, or later clicks would
            // cycle through partial again.
            check->setTristate(false);
            check->setCheckState(state);
        }
    } else if (auto *box = qobject_cast<QSpinBox *>(row.editor)) {
        if (!onlyWhenDifferent || box->value() != value.intValue)
            box->setValue(value.intValue);
    } else if (auto *box = qobject_cast<QDoubleSpinBox *>(row.editor)) {
        const double shown = shownFloat(row.kind, value.floatValue);
        // The refresh compares at two decimals: 1.001 and 1.004 both read 1.00 and leave the box
        // alone, while 1.00 against 1.01 rewrites it.
        if (!onlyWhenDifferent || fixed(box->value(), 2) != fixed(shown, 2))
            box->setValue(shown);
    }
}

void ShapePropertiesWidget::showMulti(Row &row)
{
    if (auto *check = qobject_cast<QCheckBox *>(row.editor)) {
        check->setTristate(true);
        check->setCheckState(Qt::PartiallyChecked);
    } else if (auto *box = qobject_cast<QSpinBox *>(row.editor)) {
        box->setSpecialValueText(multiText());
        // A spin box shows its special text only at its minimum, and setValue clamps to the range:
        // with a minimum of 0 this value lands on 0 and the box reads "multi".
        box->setValue(kMultiInt);
    } else if (auto *box = qobject_cast<QDoubleSpinBox *>(row.editor)) {
        box->setSpecialValueText(multiText());
        box->setValue(kMultiFloat);
    }
}

bool ShapePropertiesWidget::allHold(const Row &row) const
{
    // The first shape is the yardstick, so callers must rule out an empty list beforehand.
    return Shape::allShareProperty(row.index, valueOf(m_shapes.first(), row.kind, row.index), m_shapes);
}

void ShapePropertiesWidget::refreshValues()
{
    if (m_shapes.isEmpty())
        return;
    Loading loading(m_loading);
    for (Row &row : m_rows) {
        // The slots set changed before they call apply, so a refresh that arrives while only some
        // shapes hold the new value does not turn the row back to "multi".
        if (!m_multiple || row.changed) {
            showValue(row, true);
        } else if (!allHold(row)) {
            showMulti(row);
        } else {
            // The shapes agree again (an edit elsewhere, an undo): the row
            // shows what they hold, not "multi" or an older value.
            if (auto *box = qobject_cast<QAbstractSpinBox *>(row.editor))
                box->setSpecialValueText(QString());
            // If the special text were still set, a shared value equal to the box's minimum would
            // read "multi".
            showValue(row, true);
        }
    }
}

bool ShapePropertiesWidget::anyIntDiffers(int index, int value) const
{
    // A shape without the property returns false and does not count as differing, so a value that
    // no shape can hold leads to no command.
    return anyShape(m_shapes, index, [&](const Shape *s) {
        int held = 0;
        return s->getIntProperty(index, held) && held != value;
    });
}

bool ShapePropertiesWidget::anyFloatDiffers(int index, float value) const
{
    // Four decimals absorb the error of the unit division and the float conversion: a held
    // 10.00001 against a wanted 10 gives 10.0000 twice, hence no edit.
    const QString wanted = fixed(value, 4);
    return anyShape(m_shapes, index, [&](const Shape *s) {
        float held = 0.0f;
        return s->getFloatProperty(index, held) && fixed(held, 4) != wanted;
    });
}

void ShapePropertiesWidget::boolCheckbox_valueChanged()
{
    if (m_loading)
        return;
    // Goes by index and reads the size again on each turn, because apply can lead back into
    // rebuildRows and replace m_rows. For the same reason row must not be touched after apply.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        Row &row = m_rows[i];
        auto *check = qobject_cast<QCheckBox *>(row.editor);
        // A partial box is still undecided and has to stay so when the user clicks a different
        // one.
        if (row.kind != PropertyBool || !check || check->checkState() == Qt::PartiallyChecked)
            continue;
        const int value = check->isChecked() ? 1 : 0;
        if (!anyIntDiffers(row.index, value))
            continue;
        // The click took the box from partial to checked; with the third state off, further clicks
        // just toggle it.
        check->setTristate(false);
        row.changed = true;
        apply(PropertyBool, row.index, value, 0.0f);
    }
}

void ShapePropertiesWidget::spinBox_valueChanged()
{
    if (m_loading)
        return;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        Row &row = m_rows[i];
        auto *box = qobject_cast<QSpinBox *>(row.editor);
        // A box that reads "multi" really sits at its minimum. Without this test, editing another
        // row would write that minimum to the shapes.
        if (row.kind != PropertyInt || !box || box->text() == multiText())
            continue;
        const int value = box->value();
        if (!anyIntDiffers(row.index, value))
            continue;
        row.changed = true;
        apply(PropertyInt, row.index, value, 0.0f);
    }
}

void ShapePropertiesWidget::doubleSpinBox_valueChanged()
{
    if (m_loading)
        return;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        Row &row = m_rows[i];
        auto *box = qobject_cast<QDoubleSpinBox *>(row.editor);
        if (!isFloatKind(row.kind) || !box || box->text() == multiText())
            continue;
        double value = box->value();
        if (row.kind == PropertyLength)
            value /= double(lengthFactor());
        if (!anyFloatDiffers(row.index, float(value)))
            continue;
        row.changed = true;
        // Length rows are passed as PropertyFloat too: the value is back in stored units, and
        // apply takes the float argument for that kind alone.
        apply(PropertyFloat, row.index, 0, float(value));
    }
}

void ShapePropertiesWidget::apply(int kind, int index, int intValue, float floatValue)
{
    UndoManager *undo = appState().undoManager;
    if (!undo || m_shapes.isEmpty())
        return;
    // A tool's preview copies may be the selection; the rows then go back
    // to the shapes' own values.
    if (!programEditCommandsAllowed()) {
        // The refused edit is still in the editor, so it is overwritten here; m_loading keeps that
        // from starting another edit.
        refreshValues();
        return;
    }
    const ShapePropertyValue value =
        kind == PropertyFloat ? ShapePropertyValue::ofFloat(floatValue) : ShapePropertyValue::ofInt(kind, intValue);
    // The commands' events may reach this panel; work on a copy of the list.
    const QList<Shape *> shapes = m_shapes;
    if (!m_multiple) {
        undo->push(new UndoChangeShapeProperties(shapes.first(), index, value, true));
        return;
    }
    // For three shapes the group holds five commands, undone as one step. Nothing may return
    // before endGroup, or the group would stay open.
    undo->beginGroup();
    undo->setGroupName(tr("Edit Shape Properties"));
    // The group undoes its newest command first: events at both ends let
    // the panels read the values after an undo as well as after a redo.
    undo->push(new UndoShapeLEEvents);
    for (Shape *s : shapes)
        undo->push(new UndoChangeShapeProperties(s, index, value, false));
    undo->push(new UndoShapeLEEvents);
    undo->endGroup();
}
