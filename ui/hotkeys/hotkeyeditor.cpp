// The hot-key editor over the program's registry.

#include "ui/hotkeys/hotkeyeditor.h"

#include "app/core/settingsfolders.h"
#include "app/core/statictables.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/hotkeys/hotkeyregistry.h"
#include "ui/widgets/qkeysequenceeditcustom.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolBar>
#include <QTreeWidget>

namespace {

bool isExactly(const QObject *o, const QMetaObject &type)
{
    return o && o->metaObject() == &type;
}

} // namespace

HotKeyEditor::HotKeyEditor(QWidget *parent) : QDialog(parent)
{
    buildForm();
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    twCommands->setSortingEnabled(true);
    twCommands->sortByColumn(0, Qt::AscendingOrder);

    m_uncategorized = tr("Uncategorized");
    // Qt's portable names: Page Down is "PgDown" and Print Screen "Print".
    // "Break" names no Qt key and so never matches.
    m_bareKeys = {QStringLiteral("PgUp"),
                  QStringLiteral("PgDown"),
                  QStringLiteral("Print"),
                  QStringLiteral("ScrollLock"),
                  QStringLiteral("Pause"),
                  QStringLiteral("Break"),
                  QStringLiteral("F5"),
                  QStringLiteral("F6"),
                  QStringLiteral("F7"),
                  QStringLiteral("F8"),
                  QStringLiteral("F9"),
                  QStringLiteral("F10"),
                  QStringLiteral("F11"),
                  QStringLiteral("F12"),
                  QStringLiteral("Toggle Media Play/Pause"),
                  QStringLiteral("Media Play"),
                  QStringLiteral("Media Stop"),
                  QStringLiteral("Media Next"),
                  QStringLiteral("Media Previous"),
                  QStringLiteral("Volume Mute"),
                  QStringLiteral("Volume Up"),
                  QStringLiteral("Volume Down")};

    QMetaObject::connectSlotsByName(this);
    fillCategories();
}

HotKeyEditor::~HotKeyEditor() = default;

void HotKeyEditor::buildForm()
{
    setObjectName(QStringLiteral("HotKeyEditor"));
    setWindowTitle(tr("Hotkey Editor"));
    resize(660, 464);

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setColumnStretch(0, 3);

    label_2 = new QLabel(tr("Categories:"), this);
    label_2->setObjectName(QStringLiteral("label_2"));
    grid->addWidget(label_2, 1, 0);

    auto *searchRow = new QHBoxLayout;
    label_3 = new QLabel(tr("Commands:"), this);
    label_3->setObjectName(QStringLiteral("label_3"));
    searchRow->addWidget(label_3);
    searchRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    leSearch = new QLineEdit(this);
    leSearch->setObjectName(QStringLiteral("leSearch"));
    leSearch->setPlaceholderText(tr("Search"));
    searchRow->addWidget(leSearch);
    grid->addLayout(searchRow, 1, 1, 1, 2);

    lwCategories = new QListWidget(this);
    lwCategories->setObjectName(QStringLiteral("lwCategories"));
    lwCategories->setSortingEnabled(true);
    grid->addWidget(lwCategories, 2, 0, 9, 1);

    twCommands = new QTreeWidget(this);
    twCommands->setObjectName(QStringLiteral("twCommands"));
    twCommands->setColumnCount(2);
    twCommands->setHeaderLabels({tr("Command"), tr("Shortcut")});
    twCommands->setAlternatingRowColors(true);
    twCommands->setRootIsDecorated(false);
    twCommands->header()->setSortIndicatorShown(true);
    grid->addWidget(twCommands, 2, 1, 1, 2);

    lblStatus_2 = new QLabel(tr("Select a command, click in the window below, then type the new shortcut"), this);
    lblStatus_2->setObjectName(QStringLiteral("lblStatus_2"));
    grid->addWidget(lblStatus_2, 3, 1, 1, 2);

    auto *keyRow = new QHBoxLayout;
    label = new QLabel(tr("Shortcut:"), this);
    label->setObjectName(QStringLiteral("label"));
    keyRow->addWidget(label);
    ksEditKey = new QKeySequenceEditCustom(this);
    ksEditKey->setObjectName(QStringLiteral("ksEditKey"));
    ksEditKey->setEnabled(false);
    keyRow->addWidget(ksEditKey);
    pbClear = new QPushButton(tr("Clear"), this);
    pbClear->setObjectName(QStringLiteral("pbClear"));
    keyRow->addWidget(pbClear);
    grid->addLayout(keyRow, 5, 1, 1, 2);

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    grid->addWidget(lblStatus, 6, 1, 1, 2);

    pbExport = new QPushButton(tr("Export"), this);
    pbExport->setObjectName(QStringLiteral("pbExport"));
    grid->addWidget(pbExport, 7, 1);
    pbImport = new QPushButton(tr("Import"), this);
    pbImport->setObjectName(QStringLiteral("pbImport"));
    grid->addWidget(pbImport, 7, 2);

    label_5 = new QLabel(this);
    label_5->setObjectName(QStringLiteral("label_5"));
    grid->addWidget(label_5, 8, 1, 1, 2);

    pbResetAll = new QPushButton(tr("Reset All"), this);
    pbResetAll->setObjectName(QStringLiteral("pbResetAll"));
    pbResetAll->setToolTip(tr("Reset all hotkeys to their original values"));
    grid->addWidget(pbResetAll, 11, 0);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(buttonBox, 11, 1, 1, 2);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    setTabOrder(leSearch, lwCategories);
    setTabOrder(lwCategories, twCommands);
    setTabOrder(twCommands, ksEditKey);
    setTabOrder(ksEditKey, pbClear);
    setTabOrder(pbClear, pbExport);
    setTabOrder(pbExport, pbImport);
    setTabOrder(pbImport, pbResetAll);
}

void HotKeyEditor::fillCategories()
{
    lwCategories->clear();
    const auto &groups = hotkeyRegistry().groups();
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        const HotkeyGroup *group = it.value();
        if (group->actions.isEmpty())
            continue;
        QString text;
        const QWidget *w = group->widget;
        if (group->name.isEmpty()) {
            text = m_uncategorized;
        } else if (isExactly(w, QMenu::staticMetaObject)) {
            text = static_cast<const QMenu *>(w)->title().remove(QLatin1Char('&')) + tr(" Menu");
        } else if (isExactly(w, QToolBar::staticMetaObject)) {
            text = w->windowTitle() + tr(" Toolbar");
        }
        auto *item = new QListWidgetItem(text);
        item->setData(Qt::UserRole, it.key());
        lwCategories->addItem(item);
    }
    ksEditKey->setEnabled(false);
    if (lwCategories->count() > 0)
        lwCategories->setCurrentRow(0);
}

void HotKeyEditor::addCommandRow(QAction *action)
{
    auto *item = new QTreeWidgetItem(twCommands);
    item->setText(0, hotkeyRegistry().displayText(action));
    item->setText(1, action->shortcut().toString(QKeySequence::NativeText));
    item->setToolTip(0, action->toolTip());
    item->setData(0, Qt::UserRole, action->objectName());
}

void HotKeyEditor::on_lwCategories_currentRowChanged(int row)
{
    if (!m_searchText.isEmpty())
        return;
    twCommands->clear();
    if (row < 0 || row >= lwCategories->count())
        return;
    const QString name = lwCategories->item(row)->data(Qt::UserRole).toString();
    const HotkeyGroup *group = hotkeyRegistry().groups().value(name);
    if (!group)
        return;
    for (QAction *action : group->actions)
        addCommandRow(action);
    twCommands->resizeColumnToContents(0);
    twCommands->resizeColumnToContents(1);
}

void HotKeyEditor::on_twCommands_itemSelectionChanged()
{
    m_current = nullptr;
    const QList<QTreeWidgetItem *> selected = twCommands->selectedItems();
    if (selected.size() != 1) {
        ksEditKey->clear();
        ksEditKey->setEnabled(false);
        return;
    }
    const QVariant name = selected.first()->data(0, Qt::UserRole);
    if (name.isNull())
        return;
    QAction *action = hotkeyRegistry().actionByName(name.toString());
    if (!action)
        return;
    m_current = action;
    {
        const QSignalBlocker blocker(ksEditKey);
        ksEditKey->setKeySequence(action->shortcut());
    }
    ksEditKey->setEnabled(true);
}

void HotKeyEditor::on_ksEditKey_editingFinished()
{
    if (!m_current)
        return;
    HotkeyRegistry &registry = hotkeyRegistry();
    const QKeySequence sequence = ksEditKey->keySequence();

    if (QAction *holder = registry.actionByShortcut(sequence)) {
        lblStatus->setText(tr("%0 is already used by %1")
                               .replace(QLatin1String("%0"), sequence.toString(QKeySequence::NativeText))
                               .replace(QLatin1String("%1"), registry.displayText(holder)));
        ksEditKey->clear();
        return;
    }

    const QStringList chords =
        sequence.toString(QKeySequence::PortableText).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &chord : chords) {
        // The text puts a blank after each comma: a bare key in a later
        // chord is still that key.
        const QString part = chord.trimmed();
        if (!part.contains(QLatin1String("Alt+")) && !part.contains(QLatin1String("Ctrl+"))
            && !m_bareKeys.contains(part)) {
            lblStatus->setText(tr("%0 uses an un-modified character key")
                                   .replace(QLatin1String("%0"), sequence.toString(QKeySequence::NativeText)));
            ksEditKey->clear();
            return;
        }
    }

    registry.applyActionShortcut(m_current, sequence);
    const QList<QTreeWidgetItem *> selected = twCommands->selectedItems();
    if (selected.size() == 1)
        selected.first()->setText(1, m_current->shortcut().toString(QKeySequence::NativeText));
}

void HotKeyEditor::on_pbClear_clicked()
{
    if (!m_current)
        return;
    ksEditKey->clear();
    on_ksEditKey_editingFinished();
}

void HotKeyEditor::on_leSearch_textChanged(const QString &text)
{
    m_searchText = text;
    if (text.isEmpty()) {
        on_lwCategories_currentRowChanged(lwCategories->currentRow());
        return;
    }
    twCommands->clear();
    for (QAction *action : hotkeyRegistry().search(text))
        addCommandRow(action);
    twCommands->resizeColumnToContents(0);
    twCommands->resizeColumnToContents(1);
}

void HotKeyEditor::on_pbExport_clicked()
{
    const QStringList paths =
        getFileNameExt(this, tr("Export Hotkeys"), tr("%1 Hotkey file (*.%2)").arg(productName(), QStringLiteral("vthk")),
                       defaultDocumentsFolder(), FileDialogSaveFile, QString(), QString());
    if (!paths.isEmpty() && !paths.first().isEmpty())
        saveOrWarn(paths.first());
}

void HotKeyEditor::on_pbImport_clicked()
{
    const QStringList paths =
        getFileNameExt(this, tr("Import Hotkeys"), tr("%1 Hotkey file (*.%2)").arg(productName(), QStringLiteral("vthk")),
                       defaultDocumentsFolder(), FileDialogOpenFile, QString(), QString());
    if (paths.isEmpty() || paths.first().isEmpty())
        return;
    const QString path = QDir::toNativeSeparators(paths.first());
    QString problem;
    if (!hotkeyRegistry().loadFile(paths.first(), &problem)) {
        showAlertWarning(tr("Hotkeys Not Imported"),
                         tr("No hotkeys were imported from %1.\n%2").arg(path, problem), false, false, this);
        return;
    }
    fillCategories();
    if (!problem.isEmpty())
        showAlertWarning(tr("Hotkeys Not All Imported"),
                         tr("Not everything in %1 was imported.\n%2").arg(path, problem), false, false, this);
}

void HotKeyEditor::on_pbResetAll_clicked()
{
    if (!showAlertWarning(tr("Are you sure?"),
                          tr("This will reset all shortcut keys back to their original values.\nAre you sure?"), true,
                          false, this))
        return;
    hotkeyRegistry().restoreDefaults();
    fillCategories();
}

void HotKeyEditor::on_HotKeyEditor_accepted()
{
    const QString path = QDir::toNativeSeparators(HotkeyRegistry::userFilePath());
    const HotkeyRegistry::UserFileSave save = hotkeyRegistry().saveUserFile();
    if (save.unreadable && save.keptAs.isEmpty()) {
        showAlertCritical(tr("Hotkeys Not Saved"),
                          tr("%1 could not be read and could not be moved aside, so nothing was written over "
                             "it.\nThe changes stay in effect until %2 is closed.")
                              .arg(path, productName()),
                          false, false, this);
        return;
    }
    if (!save.saved) {
        warnNotSaved(HotkeyRegistry::userFilePath());
        return;
    }
    if (!save.keptAs.isEmpty())
        showAlertWarning(tr("Hotkeys File Kept"),
                         tr("%1 could not be read, so the hotkeys it held were not in effect. It was kept as %2, "
                            "and the hotkeys shown here were saved in its place.")
                             .arg(path, QDir::toNativeSeparators(save.keptAs)),
                         false, false, this);
}

void HotKeyEditor::saveOrWarn(const QString &path)
{
    if (!hotkeyRegistry().saveFile(path))
        warnNotSaved(path);
}

void HotKeyEditor::warnNotSaved(const QString &path)
{
    showAlertCritical(tr("Hotkeys Not Saved"),
                      tr("The hotkeys could not be written to %1.\nThe changes stay in effect until %2 is closed.")
                          .arg(QDir::toNativeSeparators(path), productName()),
                      false, false, this);
}
