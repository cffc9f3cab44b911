// The grid's rows, their values and the one editor of the current row.

#include "ui/dialogs/machinesettings/propertygrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>
#include <limits>

namespace {

// Everything a row carries lives in its first column.
constexpr int kKindRole = Qt::UserRole + 1;
constexpr int kValueRole = Qt::UserRole + 2;
// Holds a QVariantMap from attribute name to value. The model keeps it as one piece, so changing
// an attribute means reading the map, altering the copy and storing it again.
constexpr int kAttributesRole = Qt::UserRole + 3;

QVariantMap attributes(const QTreeWidgetItem *property)
{
    return property->data(0, kAttributesRole).toMap();
}

// The fallback stands in for a missing attribute only. One that is present but not numeric goes
// through toInt and reads as 0.
int intAttribute(const QTreeWidgetItem *property, const char *name, int fallback)
{
    const QVariant v = attributes(property).value(QLatin1String(name));
    return v.isValid() ? v.toInt() : fallback;
}

double doubleAttribute(const QTreeWidgetItem *property, const char *name, double fallback)
{
    const QVariant v = attributes(property).value(QLatin1String(name));
    return v.isValid() ? v.toDouble() : fallback;
}

} // namespace

PropertyGrid::PropertyGrid(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderLabels({tr("Property"), tr("Value")});
    setRootIsDecorated(false);
    setAlternatingRowColors(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // The view's own text editing stays off, since openEditor places a widget of the right kind on
    // the current row.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Nested groups open by their branch mark, top-level ones by a click.
    setExpandsOnDoubleClick(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Moving to another row closes the old editor and opens the new one. A null current row, as
    // when the grid empties, just closes it.
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { openEditor(current); });
    connect(this, &QTreeWidget::itemExpanded, this, &PropertyGrid::expanded);
}

// Gives the row its kind and a neutral value straight through setData, so making a row announces
// nothing. The value must be in place before showValue reads it back for the second column.
QTreeWidgetItem *PropertyGrid::createProperty(Kind kind, const QString &name) const
{
    auto *item = new QTreeWidgetItem;
    item->setText(0, name);
    item->setData(0, kKindRole, int(kind));
    switch (kind) {
    case Kind::Group:
        break;
    case Kind::Bool:
        item->setData(0, kValueRole, false);
        break;
    case Kind::Int:
        item->setData(0, kValueRole, 0);
        break;
    case Kind::Double:
        item->setData(0, kValueRole, 0.0);
        break;
    case Kind::Enum:
        // Position -1 means nothing is chosen yet. Once setAttribute supplies a non-empty
        // "enumNames", the check in normalised moves the value to 0, and that change is announced.
        item->setData(0, kValueRole, -1);
        break;
    case Kind::Text:
        item->setData(0, kValueRole, QString());
        break;
    }
    if (kind == Kind::Group) {
        // Rows without a value are marked, so the groups stand out.
        QFont bold = font();
        bold.setBold(true);
        item->setFont(0, bold);
        for (int column = 0; column < 2; ++column)
            item->setBackground(column, palette().brush(QPalette::Midlight));
    }
    showValue(item);
    return item;
}

void PropertyGrid::addProperty(QTreeWidgetItem *property, QTreeWidgetItem *parent)
{
    if (parent)
        parent->addChild(property);
    else
        addTopLevelItem(property);
}

void PropertyGrid::clearProperties()
{
    // Has to come before clear(), which deletes the rows: closeEditor still uses m_editorItem, and
    // the editor's connections hold a pointer to the same row.
    closeEditor();
    clear();
}

PropertyGrid::Kind PropertyGrid::kind(const QTreeWidgetItem *property)
{
    // An item without the role reads as 0, which is Kind::Group, so it counts as a row without a
    // value.
    return Kind(property->data(0, kKindRole).toInt());
}

QVariant PropertyGrid::attribute(const QTreeWidgetItem *property, const QString &name)
{
    return attributes(property).value(name);
}

QVariant PropertyGrid::value(const QTreeWidgetItem *property)
{
    return property->data(0, kValueRole);
}

bool PropertyGrid::isEditable(const QTreeWidgetItem *property)
{
    switch (kind(property)) {
    case Kind::Group:
        return false;
    case Kind::Text:
        // A missing "readOnly" reads as false, so text rows are editable unless told otherwise.
        return !attribute(property, QStringLiteral("readOnly")).toBool();
    default:
        return true;
    }
}

// The attribute is stored first because setValue checks the old value against it. With value 50,
// setting "maximum" to 20 leaves 20 and emits valueChanged.
void PropertyGrid::setAttribute(QTreeWidgetItem *property, const QString &name, const QVariant &value)
{
    QVariantMap all = attributes(property);
    all.insert(name, value);
    property->setData(0, kAttributesRole, all);
    // A new range or option list may leave the value outside it.
    setValue(property, PropertyGrid::value(property));
    // Needed even when the value stays the same: new "decimals" or "enumNames" alter the text, yet
    // setValue returns early on an equal value.
    showValue(property);
    // Editors read their range, step and options only while being built, so an open one is
    // rebuilt.
    if (property == m_editorItem)
        openEditor(property);
}

// Turns any incoming value into one the row may hold, in the kind's own type. setValue relies on
// that type when it compares the result with the stored value.
QVariant PropertyGrid::normalised(const QTreeWidgetItem *property, const QVariant &value) const
{
    switch (kind(property)) {
    case Kind::Group:
        return {};
    case Kind::Bool:
        return value.toBool();
    case Kind::Int: {
        const int low = intAttribute(property, "minimum", std::numeric_limits<int>::min());
        const int high = intAttribute(property, "maximum", std::numeric_limits<int>::max());
        // std::clamp requires low not to exceed high. With minimum 10 and maximum 5 the upper
        // bound becomes 10, so the result is 10.
        return std::clamp(value.toInt(), low, std::max(low, high));
    }
    case Kind::Double: {
        const double low = doubleAttribute(property, "minimum", -std::numeric_limits<double>::max());
        const double high = doubleAttribute(property, "maximum", std::numeric_limits<double>::max());
        return std::clamp(value.toDouble(), low, std::max(low, high));
    }
    case Kind::Enum: {
        const int count = int(attribute(property, QStringLiteral("enumNames")).toStringList().size());
        const int position = value.toInt();
        if (count == 0)
            return -1;
        // A position off the list stays where it was; an unset one takes the first.
        if (position < 0 || position >= count) {
            // With three names, a request for 7 keeps a stored 1, while a stored -1 gives 0. When
            // the list shrinks below the stored position, the old one fails the test too and 0 is
            // taken.
            const int old = PropertyGrid::value(property).toInt();
            return old >= 0 && old < count ? old : 0;
        }
        return position;
    }
    case Kind::Text:
        return value.toString();
    }
    return {};
}

// The one path for changes from editors and from the program. It stores the value, refreshes the
// text and the open editor, then announces the change.
void PropertyGrid::setValue(QTreeWidgetItem *property, const QVariant &value)
{
    if (kind(property) == Kind::Group)
        return;
    const QVariant v = normalised(property, value);
    // Stops repeats: a line edit that finishes with unchanged text, for instance, causes no
    // signal.
    if (v == PropertyGrid::value(property))
        return;
    property->setData(0, kValueRole, v);
    showValue(property);
    if (property == m_editorItem && m_editor) {
        // Without the blocker, updating the widget would send its change signal back into setValue
        // through the connection made in openEditor.
        const QSignalBlocker quiet(m_editor);
        if (auto *box = qobject_cast<QCheckBox *>(m_editor))
            box->setChecked(v.toBool());
        else if (auto *spin = qobject_cast<QSpinBox *>(m_editor))
            spin->setValue(v.toInt());
        else if (auto *dspin = qobject_cast<QDoubleSpinBox *>(m_editor))
            dspin->setValue(v.toDouble());
        else if (auto *combo = qobject_cast<QComboBox *>(m_editor))
            combo->setCurrentIndex(v.toInt());
        else if (auto *line = qobject_cast<QLineEdit *>(m_editor))
            line->setText(v.toString());
    }
    // Emitted last, so a receiver that reads the row finds the new value already stored and shown.
    emit valueChanged(property, v);
}

void PropertyGrid::showValue(QTreeWidgetItem *property) const
{
    const QVariant v = value(property);
    QString text;
    switch (kind(property)) {
    case Kind::Group:
        break;
    case Kind::Bool:
        text = v.toBool() ? tr("True") : tr("False");
        break;
    case Kind::Int:
        text = QLocale().toString(v.toInt());
        break;
    case Kind::Double:
        text = QLocale().toString(v.toDouble(), 'f', intAttribute(property, "decimals", 2));
        break;
    case Kind::Enum:
        // QStringList::value gives an empty string for a position off the list, so an unset -1
        // shows as blank.
        text = attribute(property, QStringLiteral("enumNames")).toStringList().value(v.toInt());
        break;
    case Kind::Text:
        text = v.toString();
        break;
    }
    property->setText(1, text);
}

void PropertyGrid::closeEditor()
{
    if (m_editor) {
        // Nothing the editor still says may reach a row that may go.
        disconnect(m_editor, nullptr, this, nullptr);
        if (m_editorItem)
            removeItemWidget(m_editorItem, 1);
    }
    m_editor = nullptr;
    m_editorItem = nullptr;
}

// Replaces whatever editor is open with one for the given row, so there is one at a time. In each
// case below the widget gets its value before its signal is connected; otherwise opening a row
// could already change it. The lambdas keep the bare row pointer, so the editor must be closed
// before its row is deleted.
void PropertyGrid::openEditor(QTreeWidgetItem *current)
{
    closeEditor();
    if (!current || !isEditable(current))
        return;
    const QVariant v = value(current);
    QWidget *editor = nullptr;
    switch (kind(current)) {
    case Kind::Group:
        return;
    case Kind::Bool: {
        auto *box = new QCheckBox;
        box->setChecked(v.toBool());
        connect(box, &QCheckBox::toggled, this, [this, current](bool on) { setValue(current, on); });
        editor = box;
        break;
    }
    case Kind::Int: {
        auto *spin = new QSpinBox;
        // The range comes before the value: a new spin box allows 0 to 99 and would cut a stored
        // 500 to 99.
        spin->setRange(intAttribute(current, "minimum", std::numeric_limits<int>::min()),
                       intAttribute(current, "maximum", std::numeric_limits<int>::max()));
        spin->setSingleStep(intAttribute(current, "singleStep", 1));
        spin->setKeyboardTracking(false); // the value counts once typed, not per keystroke
        spin->setValue(v.toInt());
        connect(spin, &QSpinBox::valueChanged, this, [this, current](int n) { setValue(current, n); });
        editor = spin;
        break;
    }
    case Kind::Double: {
        auto *spin = new QDoubleSpinBox;
        // Decimals come before the range, because the bounds are rounded to the current precision.
        // At the default two decimals a maximum of 0.0005 would become 0.
        spin->setDecimals(intAttribute(current, "decimals", 2));
        spin->setRange(doubleAttribute(current, "minimum", -std::numeric_limits<double>::max()),
                       doubleAttribute(current, "maximum", std::numeric_limits<double>::max()));
        spin->setSingleStep(doubleAttribute(current, "singleStep", 1.0));
        // Typing 12.5 would otherwise count as the changes 1, 12 and 12.5.
        spin->setKeyboardTracking(false);
        spin->setValue(v.toDouble());
        connect(spin, &QDoubleSpinBox::valueChanged, this, [this, current](double d) { setValue(current, d); });
        editor = spin;
        break;
    }
    case Kind::Enum: {
        auto *combo = new QComboBox;
        // Filling an empty combo box selects its first entry by itself, so the stored position is
        // set afterwards and the signal connected last.
        combo->addItems(attribute(current, QStringLiteral("enumNames")).toStringList());
        combo->setCurrentIndex(v.toInt());
        connect(combo, &QComboBox::currentIndexChanged, this, [this, current](int index) {
            if (index >= 0)
                setValue(current, index);
        });
        editor = combo;
        break;
    }
    case Kind::Text: {
        auto *line = new QLineEdit(v.toString());
        // Fires on Return or when the focus leaves, so the text is taken whole and not letter by
        // letter.
        connect(line, &QLineEdit::editingFinished, this,
                [this, current, line] { setValue(current, line->text()); });
        editor = line;
        break;
    }
    }
    // The row's text stays in the column beneath the widget and would show through a transparent
    // one.
    editor->setAutoFillBackground(true);
    editor->installEventFilter(this);
    m_editorItem = current;
    m_editor = editor;
    // The view takes ownership of the widget here; closeEditor gives it up through
    // removeItemWidget and does not delete it itself.
    setItemWidget(current, 1, editor);
}

void PropertyGrid::mousePressEvent(QMouseEvent *event)
{
    QTreeWidgetItem *item = itemAt(event->position().toPoint());
    // Nested groups are left to the base class, whose branch mark already toggles them. A press
    // below the last row gives a null item.
    if (item && !item->parent() && kind(item) == Kind::Group && event->button() == Qt::LeftButton)
        item->setExpanded(!item->isExpanded());
    QTreeWidget::mousePressEvent(event);
}

bool PropertyGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // With keyboard tracking off the typed text is still pending. interpretText turns it
            // into a value, and valueChanged carries that to setValue.
            if (auto *spin = qobject_cast<QAbstractSpinBox *>(m_editor))
                spin->interpretText();
            else if (auto *line = qobject_cast<QLineEdit *>(m_editor))
                emit line->editingFinished();
            return true;
        }
    }
    return QTreeWidget::eventFilter(watched, event);
}
