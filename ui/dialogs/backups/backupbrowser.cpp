// The backup browser: its form, the list of dated backups and the row and
// menu slots.

#include "ui/dialogs/backups/backupbrowser.h"

#include "model/document/backuphandler.h"

#include <QAction>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSplitter>
#include <QTextBrowser>
#include <QVBoxLayout>

// Lists a handler's dated backups and shows the details of the selected one. The constructor
// builds the widgets, fills the list through refresh and makes the context menu. Selecting a row,
// by the user or by showEvent, goes through on_lstBackups_currentRowChanged, which sets both the
// details and m_selectedPath. The slots index m_files by list row, so the list and m_files have to
// be filled together and in the same order.
BackupBrowser::BackupBrowser(QWidget *parent, const BackupHandler *handler)
    : QDialog(parent), m_handler(handler)
{
    setupForm();
    buttonBox->addButton(tr("Load", "load file button"), QDialogButtonBox::AcceptRole);
    buttonBox->addButton(QDialogButtonBox::Cancel);
    if (m_handler)
        setWindowTitle(m_handler->title());

    // Fills m_files first, since the text on the right depends on whether a backup was found.
    refresh();
    txtBackupDetails->setHtml(
        m_files.isEmpty()
            ? tr("<br/><br/><br/><center><b>No valid backups found.</b></center>",
                 "backup browser message stating no backups found")
            : tr("<br/><br/><br/><center><b>Select any item to the left to view details.</b></center>",
                 "backup browser instructions"));

    lstBackups->setSelectionMode(QAbstractItemView::SingleSelection);
    lstBackups->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstBackups->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lstBackups, &QWidget::customContextMenuRequested, this, &BackupBrowser::on_contextMenu);

    m_menu = new QMenu(this);
    QAction *copyPath = m_menu->addAction(
        tr("Copy Backup Path", "Menu item to copy the path where prefs backups are located onto the clipboard"));
    connect(copyPath, &QAction::triggered, this, &BackupBrowser::on_CopyPath);
    QAction *copyContent = m_menu->addAction(
        tr("Copy Backup Content", "menu item to copy the content of a preferences backup to the clipboard"));
    connect(copyContent, &QAction::triggered, this, &BackupBrowser::on_CopyContent);
}

BackupBrowser::~BackupBrowser() = default;

void BackupBrowser::setupForm()
{
    setObjectName(QStringLiteral("BackupBrowser"));
    resize(753, 700);
    setWindowTitle(tr("Load Preferences Backup"));
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setChildrenCollapsible(false);

    lstBackups = new QListWidget(splitter);
    lstBackups->setObjectName(QStringLiteral("lstBackups"));
    lstBackups->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    lstBackups->setMinimumWidth(300);

    txtBackupDetails = new QTextBrowser(splitter);
    txtBackupDetails->setObjectName(QStringLiteral("txtBackupDetails"));
    txtBackupDetails->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Expanding);
    txtBackupDetails->setMinimumWidth(300);

    splitter->addWidget(lstBackups);
    splitter->addWidget(txtBackupDetails);
    verticalLayout->addWidget(splitter);

    buttonBox = new QDialogButtonBox(Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    verticalLayout->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected before the first refresh, so clearing the list can call the slot with row -1,
    // which validRow turns away.
    connect(lstBackups, &QListWidget::currentRowChanged, this, &BackupBrowser::on_lstBackups_currentRowChanged);
}

void BackupBrowser::refresh()
{
    m_files.clear();
    QStringList rows;
    // Without a handler the list stays empty.
    const QFileInfoList backups = m_handler ? m_handler->backups() : QFileInfoList();
    for (const QFileInfo &backup : backups) {
        const QString date = BackupHandler::backupDate(backup);
        if (date.isEmpty())
            continue;
        // A backup without a date is skipped in both lists, so row i keeps meaning m_files.at(i).
        // A backup of 1536 bytes is listed with the size 1.50 KiB, in the locale's number format.
        m_files.append(backup);
        rows.append(QStringLiteral("%1 (%2)").arg(
            date, locale().formattedDataSize(backup.size(), 2, QLocale::DataSizeIecFormat)));
    }
    lstBackups->clear();
    lstBackups->addItems(rows);
}

void BackupBrowser::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, as when a minimised window returns; the
    // user's selection must survive it.
    if (event->spontaneous() || m_files.isEmpty())
        return;
    // Selecting the last row runs the row slot, so Load gives a path even if the user clicks no
    // row.
    lstBackups->setCurrentRow(int(m_files.size() - 1));
    lstBackups->scrollToBottom();
}

void BackupBrowser::on_lstBackups_currentRowChanged(int row)
{
    // An invalid row leaves the details and m_selectedPath as they were.
    if (!validRow(row) || !m_handler)
        return;
    const QFileInfo &backup = m_files.at(row);
    txtBackupDetails->setHtml(m_handler->describeBackup(backup));
    m_selectedPath = backup.absoluteFilePath();
}

void BackupBrowser::on_contextMenu(const QPoint &position)
{
    // The list is a scroll area, so the position it reports is relative to its viewport, not to
    // the widget's frame.
    m_menu->exec(lstBackups->viewport()->mapToGlobal(position));
}

void BackupBrowser::on_CopyPath()
{
    const int row = lstBackups->currentRow();
    if (validRow(row))
        QGuiApplication::clipboard()->setText(m_files.at(row).absoluteFilePath());
}

void BackupBrowser::on_CopyContent()
{
    const int row = lstBackups->currentRow();
    if (!validRow(row))
        return;
    // The file is read when the menu item is chosen, not when the list is filled, and its bytes
    // are taken as UTF-8. If it cannot be opened, the text copied is empty.
    QFile file(m_files.at(row).absoluteFilePath());
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    QGuiApplication::clipboard()->setText(QString::fromUtf8(bytes));
}
