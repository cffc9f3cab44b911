// The controller file list: refresh, selection, start, time, delete and
// upload, by row or by name as the protocol addresses its files.

#include "ui/docks/laserfileswidget.h"

#include "app/core/appstate.h"
#include "CoreGui/laser/controllerfile.h"
#include "CoreGui/laser/protocol.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/jobroadhost.h"
#include "ui/machine/keyboardmodifiers.h"

#include "ui_laserfileswidget.h"

#include <QEventLoop>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

Protocol *activeProtocol()
{
    return appState().protocol;
}

bool shiftHeld()
{
    return heldKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

// The window's job road, or its window-less defaults.
JobRoadHost &jobRoad()
{
    static JobRoadHost windowless;
    JobRoadHost *host = jobRoadHost();
    return host ? *host : windowless;
}

} // namespace

LaserFilesWidget::LaserFilesWidget(QWidget *parent) : QDockWidget(parent), ui(std::make_unique<Ui::LaserFilesWidget>())
{
    ui->setupUi(this);
    ui->pbDownload->hide();
    setHeaderLabels();
    ui->twFiles->setColumnWidth(0, 50);
    ui->twFiles->setColumnWidth(1, 100);
    ui->twFiles->setColumnWidth(2, 100);
}

LaserFilesWidget::~LaserFilesWidget() = default;

void LaserFilesWidget::setHeaderLabels()
{
    ui->twFiles->setHeaderLabels({tr(" # "), tr("Name", "name of file on laser"), tr("Info", "info about file on laser")});
}

void LaserFilesWidget::setAvailable(bool on)
{
    ui->container->setEnabled(on);
    for (QWidget *button : {static_cast<QWidget *>(ui->pbRun), static_cast<QWidget *>(ui->pbUpload)}) {
        button->setVisible(true);
        button->setEnabled(true);
    }
}

void LaserFilesWidget::updateStartCaption()
{
    const Protocol *protocol = activeProtocol();
    if (protocol && protocol->name() == QLatin1String("Faelite Pro"))
        ui->pbRun->setText(tr("Queue", "Queue selected file for execution"));
    else
        ui->pbRun->setText(tr("Start", "Start running selected file"));
}

void LaserFilesWidget::retranslate()
{
    // The header keeps the language it was built in.
    QTreeWidgetItem *header = ui->twFiles->headerItem();
    QStringList labels;
    for (int column = 0; column < header->columnCount(); ++column)
        labels << header->text(column);
    ui->retranslateUi(this);
    ui->twFiles->setHeaderLabels(labels);
    ui->pbRun->setText(tr("Start", "Start running selected file"));
}

void LaserFilesWidget::refreshList()
{
    Protocol *protocol = activeProtocol();
    if (!protocol)
        return;
    QList<ControllerFile> files;
    if (!protocol->listControllerFiles(files, true))
        return;
    QTreeWidget *tree = ui->twFiles;
    tree->clear();
    int position = 1;
    for (const ControllerFile &file : files) {
        auto *item = new QTreeWidgetItem(tree);
        item->setText(0, QString::number(position++));
        item->setText(1, QString::fromUtf8(file.name));
        item->setText(2, QString::fromUtf8(file.info));
        // Sent back as listed: a name that is not plain ASCII would not
        // survive a round trip through the shown text.
        item->setData(1, kNameBytesRole, file.name);
    }
    for (int column = 0; column < 3; ++column)
        tree->resizeColumnToContents(column);
}

int LaserFilesWidget::selectedIndex() const
{
    const QList<QTreeWidgetItem *> items = ui->twFiles->selectedItems();
    if (items.isEmpty())
        return -1;
    return ui->twFiles->indexOfTopLevelItem(items.first());
}

QByteArray LaserFilesWidget::selectedName() const
{
    const QList<QTreeWidgetItem *> items = ui->twFiles->selectedItems();
    if (items.isEmpty())
        return QByteArray();
    return items.first()->data(1, kNameBytesRole).toByteArray();
}

void LaserFilesWidget::pause(int ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool LaserFilesWidget::machineHeld() const
{
    const Protocol *protocol = activeProtocol();
    return m_deleting || (protocol && protocol->isTransferring());
}

void LaserFilesWidget::on_pbRefresh_clicked()
{
    if (!machineHeld())
        refreshList();
}

void LaserFilesWidget::on_pbUpload_clicked()
{
    if (machineHeld())
        return;
    if (m_upload)
        m_upload();
    refreshList();
}

void LaserFilesWidget::on_twFiles_itemSelectionChanged()
{
    const int count = int(ui->twFiles->selectedItems().size());
    const bool one = count == 1;
    const Protocol *protocol = activeProtocol();
    ui->pbDelete->setEnabled(count > 0);
    ui->pbRun->setEnabled(one);
    ui->pbCalcTime->setEnabled(one && protocol && protocol->supportsFileTimeEstimate());
    ui->pbDownload->setEnabled(one && protocol && protocol->supportsFileDownload());
}

void LaserFilesWidget::on_pbRun_clicked()
{
    Protocol *protocol = activeProtocol();
    // Start stays on after setAvailable even without a row: nothing to run.
    if (!protocol || selectedIndex() < 0 || machineHeld())
        return;
    // As the window's own starts: nothing over a running job (quietly), the
    // questions of every start (an alarm, the door), and the test fire goes
    // off first (a fire that did not go off starts nothing).
    JobRoadHost &road = jobRoad();
    if (road.refusesStart(true) || road.refusesJobStart(true, this))
        return;
    const bool started = protocol->filesAddressedByIndex() ? protocol->runControllerFileByIndex(selectedIndex())
                                                           : protocol->runControllerFileByName(selectedName());
    // The controller's own refusal (a job it runs, a file gone) is said.
    if (!started)
        showAlertWarning(tr("File not started"),
                         tr("The machine did not start '%1'.\nIt may be running a job, or the file may be gone: "
                            "refresh the list and try again.")
                             .arg(QString::fromUtf8(selectedName())),
                         false, false, this);
}

void LaserFilesWidget::on_pbCalcTime_clicked()
{
    Protocol *protocol = activeProtocol();
    if (!protocol || selectedName().isEmpty() || machineHeld())
        return;
    if (protocol->filesAddressedByIndex())
        protocol->estimateFileTimeByIndex(selectedIndex());
    else
        protocol->estimateFileTimeByName(selectedName());
    pause(calcTimeWaitMs);
    refreshList();
}

void LaserFilesWidget::on_pbDelete_clicked()
{
    // One deletion at a time: a second press while the first waits for the
    // controller would take rows the first is still removing. Nor inside a
    // transfer's wait.
    if (machineHeld())
        return;
    Protocol *protocol = activeProtocol();
    QTreeWidget *tree = ui->twFiles;
    const QList<QTreeWidgetItem *> selected = tree->selectedItems();
    if (!protocol || selected.isEmpty())
        return;
    if (!shiftHeld()) {
        const QString text = selected.size() == 1
                                 ? tr("Are you sure you want to delete '%1'?").arg(selected.first()->text(1))
                                 : tr("Are you sure you want to delete the selected files?");
        if (!showAlertWarning(tr("Delete file(s)?"), text, true, false, this))
            return;
    }
    // Highest row first, so the rows still to go keep their numbers.
    QList<int> rows;
    QList<QByteArray> names;
    for (QTreeWidgetItem *item : selected)
        rows.append(tree->indexOfTopLevelItem(item));
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows)
        names.append(tree->topLevelItem(row)->data(1, kNameBytesRole).toByteArray());
    const bool byIndex = protocol->filesAddressedByIndex();
    // The waits run the window's events: the protocol may go (a device
    // released by another road) or lose its machine, and the dock itself
    // may go with the window. Nothing more is sent then.
    const QPointer<LaserFilesWidget> self(this);
    const QPointer<Protocol> target(protocol);
    m_deleting = true;
    for (QPushButton *button : {ui->pbDelete, ui->pbDeleteAll, ui->pbRun, ui->pbCalcTime})
        button->setEnabled(false);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const bool ok = byIndex ? target->deleteControllerFileByIndex(rows[i])
                                : target->deleteControllerFileByName(names[i]);
        pause(deleteWaitMs);
        if (!self)
            return;
        if (!ok || !target || target != activeProtocol() || !target->isConnected())
            break;
    }
    m_deleting = false;
    ui->pbDeleteAll->setEnabled(true);
    on_twFiles_itemSelectionChanged();
    refreshList();
}

void LaserFilesWidget::on_pbDeleteAll_clicked()
{
    Protocol *protocol = activeProtocol();
    if (!protocol || machineHeld())
        return;
    if (!shiftHeld()
        && !showAlertWarning(tr("Delete all files?"), tr("Are you sure you want to delete all hosted files?"), true,
                             false, this))
        return;
    protocol->deleteAllControllerFiles();
    refreshList();
}
