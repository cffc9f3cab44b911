// The controller file list: refresh, selection, start, time, delete and
// upload, by row or by name as the protocol addresses its files.

#include "ui/docks/laserfileswidget.h"

#include "app/core/appstate.h"
#include "CoreGui/laser/controllerfile.h"
#include "CoreGui/laser/protocol.h"
#include "ui/alerts/alertbox.h"
#include "ui/machine/keyboardmodifiers.h"

#include "ui_laserfileswidget.h"

#include <QEventLoop>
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

void LaserFilesWidget::on_pbRefresh_clicked()
{
    refreshList();
}

void LaserFilesWidget::on_pbUpload_clicked()
{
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
    if (!protocol || selectedIndex() < 0)
        return;
    if (protocol->filesAddressedByIndex())
        protocol->runControllerFileByIndex(selectedIndex());
    else
        protocol->runControllerFileByName(selectedName());
}

void LaserFilesWidget::on_pbCalcTime_clicked()
{
    Protocol *protocol = activeProtocol();
    if (!protocol || selectedName().isEmpty())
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
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const bool ok = byIndex ? protocol->deleteControllerFileByIndex(rows[i])
                                : protocol->deleteControllerFileByName(names[i]);
        pause(deleteWaitMs);
        if (!ok)
            break;
    }
    refreshList();
}

void LaserFilesWidget::on_pbDeleteAll_clicked()
{
    Protocol *protocol = activeProtocol();
    if (!protocol)
        return;
    if (!shiftHeld()
        && !showAlertWarning(tr("Delete all files?"), tr("Are you sure you want to delete all hosted files?"), true,
                             false, this))
        return;
    protocol->deleteAllControllerFiles();
    refreshList();
}
