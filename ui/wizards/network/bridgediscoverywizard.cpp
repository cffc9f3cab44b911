// The bridge discovery wizard: its four pages, the sweep tick, the relay
// probes of new neighbours, the controller question behind an open bridge,
// the found list and the button rules.

#include "ui/wizards/network/bridgediscoverywizard.h"

#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/connection/connection_tcprelay.h"
#include "CoreGui/laser/connection/connectiontype.h"
#include "CoreGui/laser/dsp/protocol_ruida.h"
#include "CoreGui/laser/protocoldescriptor.h"
#include "app/core/debuglog.h"
#include "model/document/laserdevice.h"
#include "ui/help/desktopurl.h"

#include <QAbstractButton>
#include <QDebug>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QThread>
#include <QTimerEvent>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWizardPage>

namespace {

void logLine(const QString &text)
{
    if (debugLogFlag)
        qDebug().noquote() << text;
}

// Large labels are 12 point and forced to plain text, so nothing in them is taken for markup;
// small ones keep the label's automatic format detection.
QLabel *pageLabel(QWidget *page, const char *name, const QString &text, bool large)
{
    auto *l = new QLabel(text, page);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignCenter);
    if (large) {
        QFont font = l->font();
        font.setPointSize(12);
        l->setFont(font);
        l->setTextFormat(Qt::PlainText);
    }
    return l;
}

void addSpacer(QVBoxLayout *layout)
{
    layout->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

// Both the text on the set-up page and the button that opens the browser take the address from
// here, so the two cannot drift apart.
QString bridgePageUrl()
{
    return QStringLiteral("http://") + QLatin1String(BridgeDiscoveryWizard::kDefaultBridgeAddress);
}

} // namespace

// Builds the pages once with fixed texts; what depends on a scan is filled in when the scan page
// is entered. The order of work after that is currentIdChanged, startScan(), a sweepTick() per
// timer event, and the selection slot, which decides which button the user gets.
BridgeDiscoveryWizard::BridgeDiscoveryWizard(QWidget *parent) : QWizard(parent)
{
    setObjectName(QStringLiteral("BridgeDiscoveryWizard"));
    setWindowTitle(tr("Bridge Discovery Wizard"));
    resize(792, 396);
    setWizardStyle(QWizard::ModernStyle);

    wizardPage1 = new QWizardPage(this);
    wizardPage1->setObjectName(QStringLiteral("wizardPage1"));
    {
        auto *layout = new QVBoxLayout(wizardPage1);
        addSpacer(layout);
        label = pageLabel(wizardPage1, "label",
                          tr("Find the Vantor Bridge device using the\nWIFI connection on your computer or phone,\n"
                             "and select it as your network."),
                          true);
        layout->addWidget(label);
        addSpacer(layout);
        label_3 = pageLabel(wizardPage1, "label_3",
                            tr("(If you have already connected the bridge to your\nnetwork, skip ahead to the "
                               "scanning page)"),
                            false);
        layout->addWidget(label_3);
        addSpacer(layout);
    }
    setPage(IntroPage, wizardPage1);

    wizardPage2 = new QWizardPage(this);
    wizardPage2->setObjectName(QStringLiteral("wizardPage2"));
    {
        auto *layout = new QVBoxLayout(wizardPage2);
        addSpacer(layout);
        label_7 = pageLabel(wizardPage2, "label_7",
                            tr("If using a mobile device to configure the bridge,\nbrowse to ") + bridgePageUrl(),
                            true);
        layout->addWidget(label_7);
        addSpacer(layout);
        pbLaunchConfig = new QPushButton(tr("To open the Vantor Bridge page\non this computer, click here"),
                                         wizardPage2);
        pbLaunchConfig->setObjectName(QStringLiteral("pbLaunchConfig"));
        QFont font = pbLaunchConfig->font();
        font.setPointSize(12);
        pbLaunchConfig->setFont(font);
        layout->addWidget(pbLaunchConfig, 0, Qt::AlignHCenter);
        addSpacer(layout);
        label_2 = pageLabel(wizardPage2, "label_2",
                            tr("In the browser, choose your WIFI network and enter\nyour password to connect the "
                               "Vantor Bridge to your WIFI."),
                            true);
        layout->addWidget(label_2);
        addSpacer(layout);
        label_4 = pageLabel(wizardPage2, "label_4",
                            tr("Re-connect your computer or mobile device\nto your WIFI network if necessary"), true);
        layout->addWidget(label_4);
        addSpacer(layout);
    }
    setPage(ConfigPage, wizardPage2);

    wizardPage_Devs = new QWizardPage(this);
    wizardPage_Devs->setObjectName(QStringLiteral("wizardPage_Devs"));
    {
        auto *layout = new QVBoxLayout(wizardPage_Devs);
        lblScanStatus = pageLabel(wizardPage_Devs, "lblScanStatus",
                                  tr("Scanning your network for Vantor Bridge devices..."), true);
        layout->addWidget(lblScanStatus);
        addSpacer(layout);
        pbProgress = new QProgressBar(wizardPage_Devs);
        pbProgress->setObjectName(QStringLiteral("pbProgress"));
        layout->addWidget(pbProgress);
        addSpacer(layout);
        label_6 = pageLabel(wizardPage_Devs, "label_6", tr("Select your device, if found, from the list below:"),
                            true);
        layout->addWidget(label_6);
        tvDevices = new QTreeWidget(wizardPage_Devs);
        tvDevices->setObjectName(QStringLiteral("tvDevices"));
        tvDevices->setRootIsDecorated(false);
        tvDevices->header()->setStretchLastSection(true);
        layout->addWidget(tvDevices);
    }
    setPage(ScanPage, wizardPage_Devs);

    wizardPage5 = new QWizardPage(this);
    wizardPage5->setObjectName(QStringLiteral("wizardPage5"));
    {
        auto *layout = new QVBoxLayout(wizardPage5);
        addSpacer(layout);
        label_5 = pageLabel(wizardPage5, "label_5",
                            tr("Your device does not appear to be connected to a laser.\n\nPlease verify that the "
                               "laser is set to the ip address specified\nin the bridge config file, the laser is "
                               "powered and\nconnected to the bridge device."),
                            true);
        layout->addWidget(label_5);
        addSpacer(layout);
    }
    setPage(NoLaserPage, wizardPage5);

    setStartId(IntroPage);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setPixmap(QWizard::BackgroundPixmap, QPixmap(QStringLiteral(":/res/icons/logo-blur.png")));
    setButtonText(QWizard::NextButton, tr("Next", "go to the next page"));
    // Connects the slots by object name, the wizard's own signals included:
    // on_BridgeDiscoveryWizard_currentIdChanged works because the wizard was named above. Renaming
    // the wizard, tvDevices or pbLaunchConfig without the matching slot would silently cut that
    // connection.
    QMetaObject::connectSlotsByName(this);
}

BridgeDiscoveryWizard::~BridgeDiscoveryWizard()
{
    stopTimer();
    clearTests();
    clearProcesses();
}

// Has to be called before the wizard is shown, as the start page is read when it starts. Besides
// skipping the set-up pages, the flag lets a bridge without a laser be selected and changes the
// Finish caption.
void BridgeDiscoveryWizard::setScanOnly(bool scanOnly)
{
    m_scanOnly = scanOnly;
    setStartId(scanOnly ? ScanPage : IntroPage);
}

// Zero stands for no running timer, so repeated calls do no harm, and startScan() can tell from it
// whether it has to start one.
void BridgeDiscoveryWizard::stopTimer()
{
    if (m_timerId) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}

void BridgeDiscoveryWizard::timerEvent(QTimerEvent *event)
{
    // Timers other than the sweep's belong to the base class and must reach it.
    if (event->timerId() != m_timerId || m_timerId == 0) {
        QWizard::timerEvent(event);
        return;
    }
    if (currentId() == ScanPage)
        sweepTick();
}

void BridgeDiscoveryWizard::on_BridgeDiscoveryWizard_currentIdChanged(int id)
{
    switch (id) {
    case ConfigPage:
        // Scan captions are not for the set-up pages.
        setButtonText(QWizard::NextButton, tr("Next", "go to the next page"));
        button(QWizard::NextButton)->setEnabled(true);
        // Stops the ticks when the user goes back from the scan page. Probes already started stay
        // in m_probes until startScan(), the no-laser page or the destructor clears them.
        stopTimer();
        break;
    case ScanPage:
        // Each entry to this page is a complete new scan. The old timer goes first, so that no
        // scan begins with a timer left from the one before.
        stopTimer();
        setupDeviceColumns();
        startScan();
        break;
    case NoLaserPage:
        stopTimer();
        // From the first visit here the scan page counts as a final page too, so the wizard can
        // offer Finish on it when the user goes back, although another page follows.
        wizardPage_Devs->setFinalPage(true);
        clearTests();
        clearProcesses();
        break;
    default:
        break;
    }
}

void BridgeDiscoveryWizard::setupDeviceColumns()
{
    tvDevices->setColumnCount(3);
    tvDevices->setHeaderLabels({tr("Device info"), tr("Type", "device type"), tr("Address", "IP address")});
    tvDevices->setColumnWidth(0, 200);
    tvDevices->setColumnWidth(1, 120);
    tvDevices->setColumnWidth(2, 120);
}

// Shows a message as the single row of the device list. m_placeholder records that the row is no
// device, so that refreshDeviceList() removes it before the first real one goes in.
void BridgeDiscoveryWizard::showStatusRow(const QString &text)
{
    tvDevices->clear();
    new QTreeWidgetItem(tvDevices, QStringList{text});
    m_placeholder = true;
}

void BridgeDiscoveryWizard::startScan()
{
    showStatusRow(tr("Checking found devices..."));
    // Nothing can be chosen yet; the selection slot enables Next or Finish once a device row is
    // selected.
    button(QWizard::NextButton)->setEnabled(false);
    // Forgetting the tested addresses is what lets a repeated scan probe the same neighbours
    // again; checkArpTable() skips whatever is listed here.
    m_tested.clear();
    m_found.clear();
    clearTests();
    m_sweep.takeLocalBase(debugLogFlag);
    m_sweep.takeGateway();
    pbProgress->setRange(0, m_sweep.progressMaximum());
    pbProgress->setValue(0);
    lblScanStatus->setText(tr("Scanning your network for Vantor Bridge devices..."));
    m_sweep.startSweep();
    if (!m_sweep.hasBase()) {
        // No network of our own: nothing to ping, so nothing will be found.
        logLine(QStringLiteral("No local IPv4 address to scan from"));
        lblScanStatus->setText(tr("Network scan complete."));
        showStatusRow(tr("No Vantor Bridge devices found."));
        return;
    }
    if (!m_timerId)
        m_timerId = startTimer(tickPeriodMs, Qt::CoarseTimer);
}

void BridgeDiscoveryWizard::sweepTick()
{
    logLine(QStringLiteral("timerEvent %1").arg(m_sweep.progressValue()));
    m_sweep.tick();
    pbProgress->setValue(m_sweep.progressValue());
    // Cleared before each refresh, so that a true value below can only come from the ARP check of
    // this very tick.
    m_arpIdle = false;
    refreshDeviceList();
    // The scan goes on until every host has had its turn and the last ping has ended; the device
    // list is refreshed in the meantime, so early finds show up before the sweep is over.
    if (m_sweep.nextHost() < SubnetSweep::kHosts || m_sweep.runningPings() > 0)
        return;
    // Finished pings are not enough: an address may have just appeared, or a probe may still await
    // its answer. The timer keeps running, and later ticks check again until a check finds
    // neither.
    if (!m_arpIdle) {
        // Checks still find addresses or probes are pending.
        m_sweep.stepPastEnd();
        return;
    }
    stopTimer();
    logLine(QStringLiteral("All found"));
    lblScanStatus->setText(tr("Network scan complete."));
    if (m_found.isEmpty())
        showStatusRow(tr("No Vantor Bridge devices found."));
}

// Adds a row for each found device that has none yet, compared by the address in column 2. Rows
// are appended in the order of m_found, and the selection slots use a row number directly as an
// index into it, so sorting or removing rows would make them pick the wrong device.
void BridgeDiscoveryWizard::refreshDeviceList()
{
    checkArpTable();
    if (!m_found.isEmpty() && m_placeholder) {
        tvDevices->clear();
        m_placeholder = false;
    }
    for (const FoundDevice &d : m_found) {
        bool listed = false;
        for (int i = 0; i < tvDevices->topLevelItemCount() && !listed; ++i)
            listed = tvDevices->topLevelItem(i)->text(2) == d.address;
        if (listed)
            continue;
        QString info = d.description;
        // A width above 0 means a controller reported its bed. Fractions are cut off, not rounded:
        // 600.0 by 399.9 becomes " (600mm x 399mm)".
        if (d.width > 0.0f)
            info += QString::asprintf(" (%dmm x %dmm)", int(d.width), int(d.height));
        const ConnectionType *type = findConnectionType(d.connectionType);
        new QTreeWidgetItem(tvDevices, {info, type ? type->displayName : QString(), d.address});
        // Selecting the first row triggers on_tvDevices_itemSelectionChanged when the row was not
        // selected before, so the user can go on with a find while the sweep is still running.
        if (tvDevices->topLevelItemCount() > 0 && !m_placeholder)
            tvDevices->topLevelItem(0)->setSelected(true);
    }
}

// Works in two passes: first it starts a probe for each new neighbour as far as the limit allows,
// then it looks through the pending probes for those that opened or gave up. Nothing waits for an
// answer here; a probe is looked at again on each tick until it is settled.
void BridgeDiscoveryWizard::checkArpTable()
{
    bool sawNew = false;
    for (const ArpEntry &entry : readArpTable()) {
        if (m_tested.contains(entry.address))
            continue;
        // Set before the limit is checked, so an address that finds no free place still keeps the
        // scan from ending.
        sawNew = true;
        logLine(QStringLiteral("Found new device - ") + entry.address);
        // Left out of the tested list, so a later check meets it again.
        if (int(m_probes.size()) >= kMaxPendingProbes)
            continue;
        logLine(QStringLiteral("Added to tests - ") + entry.address);
        // Noted before the connection is made, so an address is tried once per scan even if no
        // connection can be created for it. This also keeps addresses in m_found unique.
        m_tested.append(entry.address);
        ProbeTest probe;
        probe.connection.reset(createConnection(4, false));
        probe.address = entry.address;
        if (!probe.connection)
            continue;
        // Ports and host have to be set before start(), which begins connecting with them.
        probe.connection->setPorts(kBridgePort, kBridgePort);
        if (auto *relay = qobject_cast<Connection_TCP_Relay *>(probe.connection.get()))
            relay->setHost(entry.address);
        probe.connection->start();
        probe.started.start();
        m_probes.push_back(std::move(probe));
        // Spaces out the launches. The pause runs on the wizard's own thread, so each probe
        // started lengthens this tick by that much.
        QThread::msleep(kProbeLaunchPauseMs);
    }

    // Runs from the back, so that erasing a probe moves only those already visited: with three
    // probes, removing index 2 leaves 1 and 0 in place. The test before the decrement ends the
    // unsigned index at 0.
    for (auto i = m_probes.size(); i-- > 0;) {
        ProbeTest &probe = m_probes[i];
        if (probe.connection->isOpen()) {
            // Has to come before the erase, which destroys the connection that identify() talks
            // through.
            identify(probe);
            m_probes.erase(m_probes.begin() + qsizetype(i));
        } else if (probe.started.elapsed() > probeLimitMs || probe.connection->isRelayUnreachable()) {
            // The probe ran out of time or its relay was reported unreachable. The address stays
            // in m_tested, so this scan does not try it again.
            logLine(QStringLiteral("test purged - ") + probe.address);
            m_probes.erase(m_probes.begin() + qsizetype(i));
        }
    }

    // Idle needs both conditions: no untested address in the table and no probe left after the
    // pass above.
    if (!sawNew && m_probes.empty())
        m_arpIdle = true;
}

// The open connection already shows that there is a bridge; this finds out whether a laser answers
// behind it. A temporary device and a Ruida protocol are put on the probe's connection, and a
// successful init() supplies the bed size and model. Either way exactly one entry goes into
// m_found, so a bridge without a laser is listed as well.
void BridgeDiscoveryWizard::identify(ProbeTest &probe)
{
    // Declared before the protocol, so the protocol that points at it goes first.
    LaserDevice device;
    device.name = QStringLiteral("Ruida");
    device.connectionTypeId = probe.connection->connectionType();
    std::unique_ptr<Protocol> protocol(ProtocolDescriptor::createProtocol(QStringLiteral("Ruida")));
    bool answered = false;
    FoundDevice found;
    found.address = probe.address;
    if (protocol) {
        protocol->setConnection(probe.connection.get());
        protocol->setDevice(&device);
        // The protocol's start-up opens it again.
        probe.connection->closeAndDiscard();
        answered = protocol->init();
    }
    auto *ruida = dynamic_cast<Protocol_Ruida *>(protocol.get());
    // A missing protocol leaves answered false and makes the cast yield null, so that case ends up
    // in the branch without a laser.
    if (answered && ruida) {
        logLine(QStringLiteral("Found laser: ") + probe.address);
        found.deviceType = QStringLiteral("Ruida");
        found.width = ruida->bedWidth;
        found.height = ruida->bedHeight;
        found.description = QStringLiteral("Ruida ") + ruida->modelTag;
    } else {
        logLine(QStringLiteral("Found bridge: ") + probe.address);
        found.description = QStringLiteral("No Laser Connected");
    }
    m_found.append(found);
    // The protocol must go while the connection it points at still exists; checkArpTable() erases
    // the probe, and the connection with it, right after this returns.
    protocol.reset();
}

int BridgeDiscoveryWizard::selectedRow() const
{
    const QList<QTreeWidgetItem *> selected = tvDevices->selectedItems();
    return selected.isEmpty() ? -1 : tvDevices->indexOfTopLevelItem(selected.first());
}

void BridgeDiscoveryWizard::on_tvDevices_itemSelectionChanged()
{
    QAbstractButton *finish = button(QWizard::FinishButton);
    QAbstractButton *next = button(QWizard::NextButton);
    const int row = selectedRow();
    // The placeholder row can be selected too. It then has index 0 while m_found is empty, fails
    // this test and is treated like no selection.
    if (row >= 0 && row < m_found.size()) {
        const FoundDevice &d = m_found.at(row);
        // A scan-only run accepts any bridge found. Otherwise a device can be added only with a
        // known bed width; a bridge without a laser gets Continue instead of Finish.
        if (m_scanOnly || d.width > 0.0f) {
            setButtonText(QWizard::FinishButton, m_scanOnly ? tr("Select Device") : tr("Add Device"));
            finish->show();
            finish->setEnabled(true);
            next->hide();
        } else {
            finish->hide();
            setButtonText(QWizard::NextButton, tr("Continue"));
            next->show();
            next->setEnabled(true);
        }
        return;
    }
    // With no device selected, Next stays visible but disabled, so the button row keeps its place
    // and shows what a selection will allow.
    finish->hide();
    setButtonText(QWizard::NextButton, tr("Add Device"));
    next->show();
    next->setEnabled(false);
}

// Copies the selected device when the wizard is accepted. With no row or only the placeholder
// selected, m_result keeps the value it had.
void BridgeDiscoveryWizard::on_BridgeDiscoveryWizard_accepted()
{
    const int row = selectedRow();
    if (row >= 0 && row < m_found.size())
        m_result = m_found.at(row);
}

void BridgeDiscoveryWizard::on_pbLaunchConfig_clicked()
{
    openDesktopUrl(QUrl(bridgePageUrl()));
}

// Drops the pending probes together with their connections. m_found and m_tested are left alone,
// so devices already listed can still be selected afterwards.
void BridgeDiscoveryWizard::clearTests()
{
    logLine(QStringLiteral("Clearing tests"));
    m_probes.clear();
}

void BridgeDiscoveryWizard::clearProcesses()
{
    m_sweep.clearProcesses();
}
