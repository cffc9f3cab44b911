// The saved positions editor: the form, the list rows in the user's units,
// and edits that always land in the entry the editors show.

#include "ui/dialogs/job/storedcoordinateseditor.h"

#include "app/core/appstate.h"
#include "app/core/units.h"
#include "ui/widgets/qdragtreewidget.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <algorithm>
#include <numeric>

namespace {
QLabel *caption(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    return l;
}

// The box keeps Qt's default range of 0 to 99.99 until the constructor sets up all three together.
QDoubleSpinBox *coordinateBox(QWidget *parent, const char *name)
{
    auto *b = new QDoubleSpinBox(parent);
    b->setObjectName(QLatin1String(name));
    return b;
}
} // namespace

StoredCoordinatesEditor::StoredCoordinatesEditor(QWidget *parent)
    : QDialog(parent), m_units(appState().deviceUnits)
{
    setObjectName(QStringLiteral("StoredCoordinatesEditor"));
    setWindowTitle(tr("Saved Positions"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(483, 300);

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));

    twList = new QDragTreeWidget(this);
    twList->setObjectName(QStringLiteral("twList"));
    twList->setColumnCount(2);
    twList->setHeaderLabels({tr("Name"), tr("Position")});
    // Rows can be dragged, yet row i must stand for m_coords[i] throughout. on_twList_itemMoved
    // repeats each move in the working copy to keep that true.
    twList->setDragDropMode(QAbstractItemView::InternalMove);
    grid->addWidget(twList, 0, 1, 4, 2);

    grpEditInfo = new QGroupBox(tr("Edit Info:"), this);
    grpEditInfo->setObjectName(QStringLiteral("grpEditInfo"));
    auto *edit = new QGridLayout(grpEditInfo);
    lblName = caption(grpEditInfo, "lblName", tr("Name:"));
    leName = new QLineEdit(grpEditInfo);
    leName->setObjectName(QStringLiteral("leName"));
    lblName_2 = caption(grpEditInfo, "lblName_2", tr("X:"));
    sbXPos = coordinateBox(grpEditInfo, "sbXPos");
    lblName_3 = caption(grpEditInfo, "lblName_3", tr("Y:"));
    sbYPos = coordinateBox(grpEditInfo, "sbYPos");
    cbIncludeZ = new QCheckBox(tr("Enable Z axis"), grpEditInfo);
    cbIncludeZ->setObjectName(QStringLiteral("cbIncludeZ"));
    lblName_4 = caption(grpEditInfo, "lblName_4", tr("Z:"));
    sbZPos = coordinateBox(grpEditInfo, "sbZPos");
    edit->addWidget(lblName, 0, 0);
    edit->addWidget(leName, 0, 1);
    edit->addWidget(lblName_2, 1, 0);
    edit->addWidget(sbXPos, 1, 1);
    edit->addWidget(lblName_3, 2, 0);
    edit->addWidget(sbYPos, 2, 1);
    edit->addWidget(cbIncludeZ, 3, 0, 1, 2);
    edit->addWidget(lblName_4, 4, 0);
    edit->addWidget(sbZPos, 4, 1);
    grid->addWidget(grpEditInfo, 0, 3);

    lblOrigin = new QLabel(tr("All positions are stored in machine coordinates"), this);
    lblOrigin->setObjectName(QStringLiteral("lblOrigin"));
    lblOrigin->setAlignment(Qt::AlignCenter);
    lblOrigin->setWordWrap(true);
    grid->addWidget(lblOrigin, 1, 3, 2, 1);

    pbSortByName = new QPushButton(tr("Sort by Name"), this);
    pbSortByName->setObjectName(QStringLiteral("pbSortByName"));
    grid->addWidget(pbSortByName, 3, 3);
    pbAddNew = new QPushButton(QIcon(QStringLiteral(":/res/icons/plus-5-128.png")), tr("Add New"), this);
    pbAddNew->setObjectName(QStringLiteral("pbAddNew"));
    grid->addWidget(pbAddNew, 4, 1);
    pbDelete = new QPushButton(QIcon(QStringLiteral(":/res/icons/delete-128.png")), tr("Delete"), this);
    pbDelete->setObjectName(QStringLiteral("pbDelete"));
    grid->addWidget(pbDelete, 4, 2);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(buttonBox, 4, 3);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The slots are live from here on. The range setup below may fire them, but editedEntry()
    // returns null while m_index is -1, so nothing is written.
    QMetaObject::connectSlotsByName(this);

    grpEditInfo->setEnabled(false);
    for (QDoubleSpinBox *box : {sbXPos, sbYPos, sbZPos})
        m_units.setupLengthSpinBox(box, 0, 10000, 1, 2);
    lblOrigin->hide();
}

StoredCoordinatesEditor::~StoredCoordinatesEditor() = default;

void StoredCoordinatesEditor::showEvent(QShowEvent *event)
{
    // The copy is taken once, so a later show keeps the edits made so far. The device and the Z
    // axis flag therefore have to be set before the first show; without a device the list stays
    // empty.
    if (m_firstShow) {
        m_firstShow = false;
        if (m_device) {
            m_coords = m_device->userCoords;
            cbIncludeZ->setEnabled(m_hasZ);
            fillList();
        }
    }
    QDialog::showEvent(event);
}

QString StoredCoordinatesEditor::positionText(const UserCoord &c) const
{
    // With mode 0 and a factor of 1, 12.5 appears as 12.50, or 12,50 under a locale with a decimal
    // comma. The text is for display and is not parsed back.
    const int decimals = (m_units.mode == 0 || m_units.mode == 1) ? 2 : 4;
    const QLocale locale;
    const auto shown = [&](float mm) { return locale.toString(double(mm) * m_units.lengthFactor, 'f', decimals); };
    if (c.includeZ)
        return tr("X: %1, Y: %2, Z: %3").arg(shown(c.x), shown(c.y), shown(c.z));
    return tr("X: %1, Y: %2").arg(shown(c.x), shown(c.y));
}

void StoredCoordinatesEditor::fillList()
{
    // Clearing also drops the current row, while m_index stays as it was; a caller that wants the
    // shown entry selected again calls selectShownRow afterwards.
    twList->clear();
    for (const UserCoord &c : std::as_const(m_coords))
        twList->addTopLevelItem(new QTreeWidgetItem({c.name, positionText(c)}));
}

void StoredCoordinatesEditor::refreshRow(int index)
{
    QTreeWidgetItem *item = twList->topLevelItem(index);
    if (!item || index < 0 || index >= m_coords.size())
        return;
    item->setText(0, m_coords[index].name);
    item->setText(1, positionText(m_coords[index]));
}

void StoredCoordinatesEditor::showEntry(int index)
{
    if (index < 0 || index >= m_coords.size())
        return;
    const UserCoord &c = m_coords[index];
    // The setters below fire the change slots at once, while m_index still names the previous
    // entry; without the flag the new values would be written into that one. It also protects what
    // the boxes cannot show: an x of -3 appears as 0 but stays -3 in the copy until the box is
    // edited.
    m_loading = true;
    leName->setText(c.name);
    sbXPos->setValue(double(c.x) * m_units.lengthFactor);
    sbYPos->setValue(double(c.y) * m_units.lengthFactor);
    sbZPos->setValue(double(c.z) * m_units.lengthFactor);
    cbIncludeZ->setChecked(c.includeZ);
    m_loading = false;
    grpEditInfo->setEnabled(true);
    m_index = index;
}

UserCoord *StoredCoordinatesEditor::editedEntry()
{
    if (m_loading || m_index < 0 || m_index >= m_coords.size())
        return nullptr;
    // Points into m_coords, so use it at once and do not keep it across an append, removal or
    // sort.
    return &m_coords[m_index];
}

void StoredCoordinatesEditor::selectShownRow()
{
    if (QTreeWidgetItem *item = twList->topLevelItem(m_index))
        twList->setCurrentItem(item);
}

void StoredCoordinatesEditor::on_twList_itemClicked(QTreeWidgetItem *item, int)
{
    // Gives -1 for an item that is not a top-level row, which showEntry ignores.
    showEntry(twList->indexOfTopLevelItem(item));
}

void StoredCoordinatesEditor::on_pbAddNew_clicked()
{
    UserCoord c;
    c.name = tr("<None>");
    c.x = m_curX;
    c.y = m_curY;
    // Z is filled in even though it starts switched off, so ticking the box later brings up the
    // current height.
    c.z = m_curZ;
    c.includeZ = false;
    m_coords.append(c);
    auto *item = new QTreeWidgetItem({c.name, positionText(c)});
    twList->addTopLevelItem(item);
    twList->setCurrentItem(item);
    // Called directly, since setting the current item by code sends no itemClicked.
    showEntry(int(m_coords.size()) - 1);
    leName->setFocus();
}

void StoredCoordinatesEditor::on_pbDelete_clicked()
{
    // Deletes the list's current row, which need not be the entry in the editors; m_index is
    // adjusted separately below.
    QTreeWidgetItem *item = twList->currentItem();
    const int row = item ? twList->indexOfTopLevelItem(item) : -1;
    if (row < 0 || row >= m_coords.size())
        return;
    m_coords.removeAt(row);
    // Deleting the item takes it out of the tree, so rows and entries match again.
    delete item;
    // Entries after the removed one move up: with entry 3 shown and row 1 deleted, m_index becomes
    // 2.
    if (m_index == row)
        m_index = -1;
    else if (m_index > row)
        --m_index;
    // The view may have chosen another current row. It is loaded by hand, as no click announces
    // it.
    if (QTreeWidgetItem *next = twList->currentItem()) {
        showEntry(twList->indexOfTopLevelItem(next));
        return;
    }
    m_index = -1;
    m_loading = true;
    leName->clear();
    m_loading = false;
    grpEditInfo->setEnabled(false);
}

void StoredCoordinatesEditor::on_buttonBox_accepted()
{
    // Replaces the whole list, order included, so the device must still exist when OK is pressed.
    if (m_device)
        m_device->userCoords = m_coords;
}

void StoredCoordinatesEditor::on_leName_textChanged(const QString &text)
{
    if (UserCoord *c = editedEntry()) {
        c->name = text;
        refreshRow(m_index);
    }
}

void StoredCoordinatesEditor::on_sbXPos_valueChanged(double value)
{
    if (UserCoord *c = editedEntry()) {
        // Back to mm: with a factor of 0.1, a typed 2.5 is stored as 25.
        c->x = float(value / m_units.lengthFactor);
        refreshRow(m_index);
    }
}

void StoredCoordinatesEditor::on_sbYPos_valueChanged(double value)
{
    if (UserCoord *c = editedEntry()) {
        c->y = float(value / m_units.lengthFactor);
        refreshRow(m_index);
    }
}

void StoredCoordinatesEditor::on_sbZPos_valueChanged(double value)
{
    if (UserCoord *c = editedEntry()) {
        c->z = float(value / m_units.lengthFactor);
        refreshRow(m_index);
    }
}

void StoredCoordinatesEditor::on_cbIncludeZ_stateChanged(int state)
{
    if (UserCoord *c = editedEntry()) {
        // A partly checked state would count as ticked.
        c->includeZ = state != Qt::Unchecked;
        refreshRow(m_index);
    }
}

void StoredCoordinatesEditor::on_pbSortByName_clicked()
{
    // Sorts positions instead of entries, so the shown entry can be traced: order[new] holds the
    // old index. For the names C, A, B it becomes 1, 2, 0, and if C was shown, m_index goes from 0
    // to 2. Equal names keep their order.
    QList<int> order(m_coords.size());
    std::iota(order.begin(), order.end(), 0);
    // QString's operator< compares UTF-16 code units, case first.
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return m_coords[a].name < m_coords[b].name; });
    QList<UserCoord> sorted;
    sorted.reserve(order.size());
    for (int i : std::as_const(order))
        sorted.append(m_coords[i]);
    m_coords = sorted;
    // The editors keep the entry they show, wherever it now stands.
    if (m_index >= 0)
        m_index = int(order.indexOf(m_index));
    fillList();
    selectShownRow();
}

void StoredCoordinatesEditor::on_twList_itemMoved(int from, int to)
{
    // Both indexes are checked before anything changes, so a bad pair leaves the copy and m_index
    // alone.
    if (from < 0 || to < 0 || from >= m_coords.size() || to >= m_coords.size())
        return;
    // QList::move takes to as the final position: moving 0 to 2 in A, B, C gives B, C, A. With a
    // move from 1 to 3, a shown entry 1 becomes 3 and a shown entry 2 becomes 1. The rows
    // themselves are not touched here, since the drag has moved them.
    m_coords.move(from, to);
    // The shown entry follows its row; the rows between shift by one.
    if (m_index == from)
        m_index = to;
    else if (from < m_index && m_index <= to)
        --m_index;
    else if (to <= m_index && m_index < from)
        ++m_index;
    selectShownRow();
}
