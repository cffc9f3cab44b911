// The Laser dock's three combos: the port list for the active device's
// connection type, the device list after device changes (with the report of
// an imported profile), the release of the active protocol, and the
// Start-from combo kept to what the controller can do.

#include "ui/mainwindow/mainwindow.h"

#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/connection/connection_cdm.h"
#include "CoreGui/laser/connection/connection_libusb.h"
#include "CoreGui/laser/connection/connection_serial.h"
#include "CoreGui/laser/connection/portdiscovery.h"
#include "CoreGui/laser/dsp/protocol_trocen.h"
#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "model/document/jobsettingssnapshot.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "ui/alerts/alertbox.h"

#include "ui_mainwindow.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>
#include <utility>

namespace {

constexpr int kSerial = 0, kCdm = 1, kLibUsb = 5;

// The first port item: its caption is translated, its data stays the marker
// the job road and the port slot compare with.
void addPortMarker(QComboBox *combo, bool automatic)
{
    if (automatic)
        combo->addItem(QCoreApplication::translate("MainWindow", "(Auto)",
                                                   "software can make an automatic selection"),
                       MainWindow::kAutoPort);
    else
        combo->addItem(QCoreApplication::translate("MainWindow", "(Choose)", "user needs to choose an option"),
                       MainWindow::kChoosePort);
}

// Adds a port whose data is data, selecting it (signals blocked) when its
// caption is the one the list showed before, or its port is (a port shown
// as missing before may be back).
void addPort(QComboBox *combo, const QString &text, const QString &data, const QString &remembered,
             const QString &rememberedPort)
{
    combo->addItem(text, data);
    if (text == remembered || data == rememberedPort) {
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(combo->count() - 1);
    }
}

void logPort(const SerialPortRecord &port, bool candidate)
{
    qDebug() << "Port:" << port.name;
    qDebug() << "      Valid Candidate: " << candidate;
    qDebug() << "      PID:" << port.productId << "VID:" << port.vendorId;
    qDebug() << "      Manufacturer:" << port.manufacturer;
    qDebug() << "      Description:" << port.description;
    qDebug() << "      System Loc:" << port.systemLocation;
    qDebug() << "      Serial:" << port.serialNumber;
    qDebug() << "";
}

} // namespace

QList<SerialPortRecord> MainWindow::orderedPortCandidates(const QList<SerialPortRecord> &ports,
                                                          const QList<quint32> &usbIds,
                                                          QList<bool> *candidates)
{
    QList<SerialPortRecord> ordered;
    for (const SerialPortRecord &p : ports)
        if (p.hasVendorId || p.hasProductId)
            ordered.append(p);
    for (const SerialPortRecord &p : ports)
        if (!p.hasVendorId && !p.hasProductId)
            ordered.append(p);
    QList<SerialPortRecord> out;
    for (const SerialPortRecord &p : ordered) {
        bool candidate = false;
        if (usbIds.isEmpty())
            candidate = serialPortInfoMatches(p, 0);
        else
            candidate = std::any_of(usbIds.cbegin(), usbIds.cend(),
                                    [&](quint32 id) { return serialPortInfoMatches(p, id); });
        if (candidates)
            candidates->append(candidate);
        out.append(p);
    }
    return out;
}

QString MainWindow::libUsbPortCaption(const QString &deviceString)
{
    if (deviceString.size() >= 2 && deviceString.startsWith(QLatin1Char('<')) &&
        deviceString.endsWith(QLatin1Char('>')) && deviceString.contains(QLatin1Char('|'))) {
        const QString first = deviceString.mid(1, deviceString.size() - 2).section(QLatin1Char('|'), 0, 0);
        return tr("PORT #:%1").arg(first);
    }
    return deviceString;
}

void MainWindow::enumeratePorts()
{
    AppState &state = appState();
    QComboBox *combo = ui->cbSerialPort;
    // The chosen item's caption, not a half-typed path in the box.
    const QString remembered = combo->itemText(combo->currentIndex());
    const QString rememberedPort = combo->currentData().toString();
    const int type = state.device ? state.device->connectionTypeId : -1;
    Protocol *protocol = state.protocol;
    const bool automatic = !protocol || protocol->supportsAutoPort();

    // Each listed type: busy while rebuilt, the marker first, shown after.
    const auto begin = [&](const char *what, bool offerAuto) {
        m_deviceComboBusy = true;
        if (debugLogFlag)
            qDebug() << what;
        combo->clear();
        addPortMarker(combo, offerAuto);
    };
    const auto finish = [&] {
        addMissingPort(remembered, rememberedPort);
        m_deviceComboBusy = false;
        combo->show();
    };
    if (type == kSerial) {
        begin("Enumerating ports:", automatic);
        setPortBoxEditable(true);
        QList<quint32> ids;
        if (protocol)
            protocol->usbIds(ids);
        // A path the user typed is listed again while its node exists.
        QString entered;
        if (state.device)
            state.device->getSettingString("CommPort", entered);
        QList<bool> candidate;
        const QList<SerialPortRecord> ports =
            orderedPortCandidates(Connection_Serial::availablePorts(entered), ids, &candidate);
        for (qsizetype i = 0; i < ports.size(); ++i) {
            // The user named it: no USB id filter stands in its way.
            if (candidate.at(i) || ports.at(i).entered)
                addPort(combo, ports.at(i).name, ports.at(i).name, remembered, rememberedPort);
            if (debugLogFlag)
                logPort(ports.at(i), candidate.at(i));
        }
        finish();
        return;
    }
    setPortBoxEditable(false);
    if (type == kCdm) {
        begin("Enumerating ports:", automatic);
        Connection_CDM lister;
        for (const QString &name : lister.listDevices())
            addPort(combo, name, name, remembered, rememberedPort);
        finish();
        return;
    }
    if (type == kLibUsb) {
        begin("Enumerating LibUSB devices:", true);
        if (protocol) {
            QList<quint32> ids;
            protocol->usbIds(ids);
            Connection_LibUSB lister;
            lister.allowedIds = QList<uint32_t>(ids.cbegin(), ids.cend());
            QStringList found;
            lister.listDevices(found);
            for (const QString &s : std::as_const(found))
                addPort(combo, libUsbPortCaption(s), s, remembered, rememberedPort);
        }
        finish();
        return;
    }
    combo->hide();
}

void MainWindow::addMissingPort(const QString &remembered, const QString &rememberedPort)
{
    // The device's own port stays in the list while it is unplugged: taking
    // another port in its place would open a stranger as if it were the
    // machine.
    const LaserDevice *device = appState().device;
    QString stored;
    if (!device || (device->connectionTypeId != kSerial && device->connectionTypeId != kCdm)
        || !device->getSettingString("CommPort", stored) || stored.isEmpty() || stored == QLatin1String(kAutoPort)
        || stored == QLatin1String(kChoosePort))
        return;
    // A port the user excluded is not wanted back: it is not missing.
    if (const AppPrefs *prefs = appState().prefs; prefs && prefs->serialPortExcludes.contains(stored))
        return;
    QComboBox *combo = ui->cbSerialPort;
    if (combo->findData(stored) >= 0)
        return;
    addPort(combo, tr("%1 (missing)", "a remembered port that is not plugged in").arg(stored), stored, remembered,
            rememberedPort);
}

void MainWindow::setPortBoxEditable(bool editable)
{
    QComboBox *combo = ui->cbSerialPort;
    if (combo->isEditable() == editable)
        return;
    combo->setEditable(editable);
    if (!editable)
        return;
    // A typed path is taken on Return, never inserted by the combo itself,
    // and never completed into a longer listed name.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    QLineEdit *edit = combo->lineEdit();
    connect(edit, &QLineEdit::returnPressed, this, &MainWindow::enterSerialPort);
    // The port menu stays on the box, over its text too.
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(edit, &QWidget::customContextMenuRequested, this, [this, edit](const QPoint &pos) {
        on_cbSerialPort_customContextMenuRequested(edit->mapTo(ui->cbSerialPort, pos));
    });
}

void MainWindow::enterSerialPort()
{
    QComboBox *combo = ui->cbSerialPort;
    const QString typed = combo->currentText().trimmed();
    const auto showCurrent = [combo] { combo->setEditText(combo->itemText(combo->currentIndex())); };
    if (typed.isEmpty() || machineInUse()) {
        showCurrent();
        return;
    }
    // A listed port by its caption or its name (a missing one is captioned).
    int listed = combo->findText(typed, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (listed < 0)
        listed = combo->findData(typed, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (listed >= 0) {
        combo->setCurrentIndex(listed);
        showCurrent();
        return;
    }
    if (!enteredSerialPort(typed)) {
        showCurrent();
        showAlertWarning(tr("Serial port"),
                         tr("%1 is not a serial port.\nType the full path of a serial device, "
                            "for example /dev/ttyUSB0.")
                             .arg(typed),
                         false, false, this);
        return;
    }
    // Choosing it connects and, once connected, stores it as the port.
    combo->addItem(typed, typed);
    combo->setCurrentIndex(combo->count() - 1);
}

void MainWindow::disconnectProtocol()
{
    AppState &state = appState();
    // No laser stays on behind a released controller.
    if (state.protocol)
        laserOffBeforeRun();
    ui->lsLaserStatus->setState(0);
    if (m_galvoTimerId)
        killTimer(std::exchange(m_galvoTimerId, 0));
    // Only what this window made is its to delete; a pair someone else
    // installed is only let go. The protocol's threads end first: they read
    // the connection, which is closed now and may be deleted before the
    // protocol's own deferred delete runs.
    Protocol *protocol = std::exchange(state.protocol, nullptr);
    Connection *connection = std::exchange(state.connection, nullptr);
    if (protocol && (protocol == m_ownProtocol || (connection && connection == m_ownConnection)))
        protocol->stopThreads();
    bool deleted = false;
    if (connection && connection == m_ownConnection)
        connection->close();
    if (protocol && protocol == m_ownProtocol) {
        if (protocol->msgCallback == this)
            protocol->msgCallback = nullptr;
        protocol->deleteLater();
        deleted = true;
    }
    if (connection && connection == m_ownConnection) {
        connection->deleteLater();
        deleted = true;
    }
    m_ownConnection = nullptr;
    m_ownProtocol = nullptr;
    m_machineConnected = false;
    // Whatever the old controller was told, the next one starts with the
    // laser shown off.
    state.toolModel.state().setLaserOn(false, this);
    on_actionReset_Print_Cut_triggered();
    if (deleted)
        QCoreApplication::processEvents();
}

void MainWindow::reloadDeviceList(const QString &preferredName)
{
    m_deviceComboBusy = true;
    // The combo lists only the types this build knows. The others stay in
    // the preferences (the list holds no empty entries), so a profile made
    // by another build is not deleted by merely opening the device list.
    ui->cbDeviceList->refreshDevices(m_importedDevice);
    if (!preferredName.isEmpty()) {
        const int item = ui->cbDeviceList->findText(preferredName);
        if (item >= 0)
            ui->cbDeviceList->setCurrentIndex(item);
    }
    m_deviceComboBusy = false;
    on_cbDeviceList_currentIndexChanged(ui->cbDeviceList->currentIndex());

    LaserDevice *imported = std::exchange(m_importedDevice, nullptr);
    if (!imported)
        return;
    // The import keeps the file's name; a different one means a counter.
    const QString fileName = std::exchange(m_importedDeviceName, QString());
    QString text = tr("<p>The provided device profile has been imported as \"%1\" and is now activated.</p>")
                       .arg(imported->displayName);
    const QString title = tr("Device Profile Imported");
    if (!fileName.isEmpty() && fileName != imported->displayName) {
        text += tr("<p>Note: A counter has been appended to your device name because \"%1\" already exists. </p>")
                    .arg(fileName);
        showAlertInformation(title, text, false, false, this);
    } else {
        showAlertSuccess(title, text, false, false, this);
    }
}

int MainWindow::startFromMode()
{
    if (ui->cbCutOrigin->currentIndex() < 0)
        return 2;
    bool ok = false;
    const int mode = ui->cbCutOrigin->currentData().toInt(&ok);
    return ok ? mode : 2;
}

void MainWindow::setStartFromMode(int mode, bool warn)
{
    if (mode == startFromMode())
        return;
    Protocol *protocol = appState().protocol;
    if (protocol && !protocol->supportsStartFromModes()) {
        if (mode != 2)
            return;
        if (warn && protocol->name() == QLatin1String("Trocen-AWC")) {
            // A controller that does not answer keeps the preset, which is
            // not soft origin, and so gets the advice.
            StartFromMode reported = StartFromMode::CurrentPosition;
            auto *trocen = dynamic_cast<Protocol_Trocen *>(protocol);
            const bool answered = trocen && trocen->readOriginMode(reported);
            if (answered && reported == StartFromMode::AbsoluteCoords)
                return;
            showAlertInformation(tr("Set Controller Origin Mode"),
                                 tr("Using the menu on your controller, set the origin mode to 'Soft Origin' "
                                    "before continuing"),
                                 false, false, this);
        }
        return;
    }
    const int item = ui->cbCutOrigin->findData(mode);
    if (item >= 0)
        ui->cbCutOrigin->setCurrentIndex(item);
    ui->owJobOrigin->setEnabled(mode != 2);
}

void MainWindow::fillStartFromCombo()
{
    AppState &state = appState();
    ProjectDocument *document = state.document;
    if (!document)
        return;
    const bool setBusy = !m_startFromBusy;
    m_startFromBusy = true;
    QComboBox *combo = ui->cbCutOrigin;
    OptimizeSettings &settings = document->optimizeSettings;
    {
        const QSignalBlocker blocker(combo);
        combo->setEnabled(true);
        combo->clear();
        const Protocol *protocol = state.protocol;
        bool onlyController = false;
        if (protocol && protocol->supportsStartFromControllerSetting()) {
            ::setStartFromMode(settings, 3, state.prefs);
            combo->addItem(tr("Controller Setting"), 3);
            if (::startFromMode(settings) == 3)
                combo->setCurrentIndex(0);
            combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            onlyController = !protocol->supportsStartFromModes();
        }
        if (!onlyController) {
            if (protocol && !protocol->supportsStartFromModes()) {
                combo->addItem(tr("Absolute Coords"), 2);
                combo->setCurrentIndex(0);
                combo->setEnabled(false);
                ::setStartFromMode(settings, 2, state.prefs);
            } else {
                combo->addItem(tr("Current Position"), 0);
                combo->addItem(tr("User Origin"), 1);
                combo->addItem(tr("Absolute Coords"), 2);
                const int item = combo->findData(::startFromMode(settings));
                if (item >= 0)
                    combo->setCurrentIndex(item);
            }
        }
    }
    ui->owJobOrigin->setEnabled(::startFromMode(settings) != 2);
    ui->owJobOrigin->setOrigin(anchorH(settings), anchorV(settings));
    on_cbCutOrigin_currentIndexChanged(combo->currentIndex());
    if (setBusy)
        m_startFromBusy = false;
    LaserEvent::send(RepaintCanvas);
}
