// The wireless machine finders: their two pages, the sweep tick with its
// interim list updates, the list by MAC prefix and the firmware page.

#include "ui/wizards/network/wirelessmachinewizard.h"

#include "app/core/debuglog.h"
#include "app/core/statictables.h"
#include "ui/help/desktopurl.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimerEvent>
#include <QUrl>
#include <QVBoxLayout>
#include <QWizardPage>

namespace {

// The row that says nothing was found carries this, so Update leaves it be.
constexpr int kPlaceholderRole = Qt::UserRole + 1;

QHBoxLayout *centredRow(QWidget *middle, int left, int centre, int right)
{
    auto *row = new QHBoxLayout;
    row->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(middle);
    row->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->setStretch(0, left);
    row->setStretch(1, centre);
    row->setStretch(2, right);
    return row;
}

} // namespace

WirelessMachineWizard::WirelessMachineWizard(QWidget *parent, const Texts &texts)
    : QWizard(parent), m_texts(texts)
{
    setObjectName(QLatin1String(texts.objectName));
    setWindowTitle(text(texts.title));
    resize(666, 522);

    wizardPage1 = new QWizardPage(this);
    wizardPage1->setObjectName(QStringLiteral("wizardPage1"));
    {
        auto *layout = new QVBoxLayout(wizardPage1);
        label = new QLabel(text(texts.powerOn), wizardPage1);
        label->setObjectName(QStringLiteral("label"));
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    addPage(wizardPage1);

    wizardPage2 = new QWizardPage(this);
    wizardPage2->setObjectName(QStringLiteral("wizardPage2"));
    {
        auto *layout = new QVBoxLayout(wizardPage2);
        lblScanning = new QLabel(text(texts.caption), wizardPage2);
        lblScanning->setObjectName(QStringLiteral("lblScanning"));
        lblScanning->setAlignment(Qt::AlignCenter);
        layout->addWidget(lblScanning);
        lwList = new QListWidget(wizardPage2);
        lwList->setObjectName(QStringLiteral("lwList"));
        layout->addLayout(centredRow(lwList, 1, 2, 1));
        pbProgress = new QProgressBar(wizardPage2);
        pbProgress->setObjectName(QStringLiteral("pbProgress"));
        pbProgress->setRange(0, m_sweep.progressMaximum());
        pbProgress->setValue(0);
        layout->addWidget(pbProgress);
        pbUpdate = new QPushButton(text(texts.update), wizardPage2);
        pbUpdate->setObjectName(QStringLiteral("pbUpdate"));
        QHBoxLayout *updateRow = centredRow(pbUpdate, 1, 2, 1);
        updateRow->setContentsMargins(0, 0, 0, 0);
        layout->addLayout(updateRow);
        pbRescan = new QPushButton(text("Scan again"), wizardPage2);
        pbRescan->setObjectName(QStringLiteral("pbRescan"));
        layout->addLayout(centredRow(pbRescan, 1, 1, 1));
    }
    addPage(wizardPage2);

    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setPixmap(QWizard::BackgroundPixmap, QPixmap(QLatin1String(texts.background)));
    // Once, here: the list of a later sweep stays on the same subnet.
    m_sweep.takeLocalBase(false);
    connect(this, &QWizard::currentIdChanged, this, [this](int id) {
        if (id == 1)
            startSweep();
    });
    QMetaObject::connectSlotsByName(this);
}

WirelessMachineWizard::~WirelessMachineWizard()
{
    stopTimer();
}

QString WirelessMachineWizard::text(const char *source, const char *context) const
{
    return QCoreApplication::translate(m_texts.objectName, source, context);
}

void WirelessMachineWizard::stopTimer()
{
    if (m_timerId) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}

void WirelessMachineWizard::startSweep()
{
    m_sweep.startSweep();
    if (!m_sweep.hasBase()) {
        // No network of our own: nothing to ping, nothing to find.
        stopTimer();
        lwList->clear();
        showNoneFound();
        return;
    }
    if (!m_timerId)
        m_timerId = startTimer(tickPeriodMs, Qt::CoarseTimer);
}

void WirelessMachineWizard::on_pbRescan_clicked()
{
    startSweep();
}

void WirelessMachineWizard::on_pbUpdate_clicked()
{
    const QList<QListWidgetItem *> selected = lwList->selectedItems();
    if (selected.isEmpty() || selected.first()->data(kPlaceholderRole).toBool())
        return;
    openDesktopUrl(QUrl(QStringLiteral("http://") + selected.first()->text() + QStringLiteral("/firmware")));
}

void WirelessMachineWizard::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId || m_timerId == 0) {
        QWizard::timerEvent(event);
        return;
    }
    sweepTick();
}

void WirelessMachineWizard::sweepTick()
{
    lblScanning->setText(text("Scanning subnet of %1").arg(QHostAddress(m_sweep.base()).toString()));
    m_sweep.tick([this] { checkArpTable(false); });
    pbProgress->setValue(m_sweep.progressValue());
    if (m_sweep.nextHost() == SubnetSweep::kHosts && m_sweep.runningPings() == 0) {
        stopTimer();
        checkArpTable(true);
    }
}

void WirelessMachineWizard::checkArpTable(bool final)
{
    const QList<ArpEntry> entries = readArpTable();
    lwList->clear();
    for (const ArpEntry &entry : entries) {
        if (debugLogFlag)
            qDebug().noquote() << entry.address << entry.mac;
        for (const char *prefix : networkModuleMacPrefixes()) {
            if (!entry.mac.startsWith(QLatin1String(prefix)))
                continue;
            if (debugLogFlag)
                qDebug().noquote() << " ^-- Found ESP32 --^ ";
            lwList->addItem(entry.address);
        }
    }
    if (!final)
        return;
    showNoneFound();
}

void WirelessMachineWizard::showNoneFound()
{
    if (lwList->count() == 0) {
        auto *item = new QListWidgetItem(text("(none found)", m_texts.noneFoundContext), lwList);
        item->setData(kPlaceholderRole, true);
    }
    lblScanning->setText(text(m_texts.caption));
}

FaeliteWirelessWizard::FaeliteWirelessWizard(QWidget *parent)
    : WirelessMachineWizard(parent, {"FaeliteWirelessWizard",
                                     QT_TRANSLATE_NOOP("FaeliteWirelessWizard", "Faelite WiFi scanner"),
                                     QT_TRANSLATE_NOOP("FaeliteWirelessWizard",
                                                       "Make sure your Faelite 2 is powered on, then click Next"),
                                     QT_TRANSLATE_NOOP("FaeliteWirelessWizard", "Update WiFi Firmware"),
                                     QT_TRANSLATE_NOOP("FaeliteWirelessWizard", "Possible Faelite devices found:"),
                                     "No devices found when scanning", ":/res/faelite/ombrel_bulb_blur.png"})
{
}

Tessaly2WirelessWizard::Tessaly2WirelessWizard(QWidget *parent)
    : WirelessMachineWizard(parent, {"Tessaly2WirelessWizard",
                                     QT_TRANSLATE_NOOP("Tessaly2WirelessWizard", "Tessaly 2 WiFi scanner"),
                                     QT_TRANSLATE_NOOP("Tessaly2WirelessWizard",
                                                       "Make sure your Tessaly 2 is powered on, then click Next"),
                                     QT_TRANSLATE_NOOP("Tessaly2WirelessWizard", "Update Firmware"),
                                     QT_TRANSLATE_NOOP("Tessaly2WirelessWizard", "Possible Tessaly2 devices found:"),
                                     "No devices found", ":/res/icons/Tessaly-Blur.png"})
{
}
