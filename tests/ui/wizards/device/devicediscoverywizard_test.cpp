// The discovery wizard driven through its buttons: the scan over scripted
// serial peers on pseudo-terminals, the fake FTDI and libusb buses and fake
// DSP and galvo boards behind the probe factory, the found-device tree,
// selection and Finish.

#include "ui/wizards/device/devicediscoverywizard.h"

#include "CoreGui/laser/connection/connection_cdm.h"
#include "CoreGui/laser/connection/connection_libusb.h"
#include "CoreGui/laser/connection/connection_serial.h"
#include "CoreGui/laser/connection/portdiscovery.h"
#include "fakes/identify/scriptedpeer.h"
#include "fakes/recordingprotocol.h"
#include "fakes/usb/fakeftdi.h"
#include "fakes/usb/fakelibusb.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The casts are tried in turn, and the first connection class that fits supplies the text that
// tells one port or device from another. A null pointer or a class that is not named here falls
// through to an empty string, so a board tried on such a connection is noted with nothing after
// the "@", as in "TVK@".
QString connectionName(Connection *c)
{
    if (auto *serial = dynamic_cast<Connection_Serial *>(c))
        return serial->portName;
    if (auto *usb = dynamic_cast<Connection_LibUSB *>(c))
        return usb->deviceSelector;
    if (auto *ftdi = dynamic_cast<Connection_CDM *>(c))
        return ftdi->serialName;
    return QString();
}

// The buses and boards of one scan: nothing of the host is listed or opened.
struct Rig
{
    // The members are built before this body runs, so the wizard already exists and its probe
    // factory and waits can be replaced here. This has to happen before the first scan.
    Rig()
    {
        // The lister reads `ports` each time it is called, so ports that a test adds after
        // building the rig are still found by the scan.
        setSerialPortLister([this] { return ports; });
        ProbeProtocolFactory &f = wizard.probeFactory();
        f.createTVK = [this] { return board("TVK"); };
        f.createJCZ = [this] { return board("JCZ"); };
        f.createRuida = [this] { return board("Ruida"); };
        f.createTopWisdom = [this] { return board("TopWisdom"); };
        f.createTrocen = [this] { return board("Trocen"); };
        f.modelName = [](Protocol *) { return QStringLiteral("RDC6445G"); };
        // Model name and bed size are the same for every board, which is why the expected DSP rows
        // all read 600mm x 400mm and the Ruida rows read RDC6445G.
        f.bedSize = [](Protocol *, float &w, float &h) { w = 600.0f, h = 400.0f; };
        f.readBedSize = [](Protocol *) { return true; };
        f.boardType = [](Protocol *) { return 4; };
        // No real board answers these: the waits stay short.
        wizard.probes().bannerMs = 300;
        wizard.probes().connectWaitMs = 20;
        // The scripted peers do answer, but a busy machine can hold a reply
        // back past the real per-line time-outs.
        wizard.probes().lineMs = 1000;
        wizard.probes().statusReadMs = DeviceProbes::kStatusWindowMs;
        wizard.probes().configReadMs = 1000;
    }
    // The installed lister captures this rig. It is cleared while the members are still alive,
    // because a later port listing would otherwise call into a destroyed object.
    ~Rig() { setSerialPortLister({}); }

    // A DSP or galvo board that notes every name it is tried on and answers
    // on the ones listed in `answering`.
    struct Board : RecordingProtocol
    {
        Board(Rig &r, const QString &k) : rig(r), kind(k) {}
        // Notes the attempt before deciding on it, so `tried` holds the failed attempts as well,
        // in the order they were made. With "Ruida@B2" in `answering`, a Ruida board on A1 is
        // noted but stays unconnected, while the one on B2 connects.
        bool init() override
        {
            const QString tried = kind + QLatin1Char('@') + connectionName(connection);
            rig.tried << tried;
            connected = rig.answering.contains(tried);
            // For every kind but TVK a successful init says nothing about a board being there;
            // only `connected` does. A TVK board that does not answer fails init itself.
            return kind != QLatin1String("TVK") || connected;
        }
        Rig &rig;
        QString kind;
    };
    // The new board goes to whoever calls the factory and the rig keeps no pointer to it. The
    // board does refer back to the rig, so it must not outlive it.
    Protocol *board(const char *kind) { return new Board(*this, QLatin1String(kind)); }

    // Lists a scripted port under the given USB ids and hands back its peer for scripting. The
    // peer is not started here: the test calls start() before the scan. The reference stays good
    // when more peers are added, since the vector moves the owning pointers and not the peers.
    ScriptedPeer &peer(quint16 vendor, quint16 product)
    {
        peers.push_back(std::make_unique<ScriptedPeer>());
        ScriptedPeer &p = *peers.back();
        SerialPortRecord r = p.record();
        r.vendorId = vendor, r.productId = product;
        ports.append(r);
        return p;
    }

    // The whole scan runs inside this click: the tests read the rows and counters as soon as it
    // returns, without waiting for anything.
    void next()
    {
        // A QWizard enters its start page when it is first shown, so without this there would be
        // no page for Next to leave.
        if (!wizard.isVisible())
            wizard.show();
        QTest::mouseClick(wizard.button(QWizard::NextButton), Qt::LeftButton);
    }
    void back() { QTest::mouseClick(wizard.button(QWizard::BackButton), Qt::LeftButton); }
    QAbstractButton *finish() { return wizard.button(QWizard::FinishButton); }
    // Joins the first two columns of each row and leaves out the connection column. The order is
    // that of the tree, so a comparison checks the order of discovery too.
    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < wizard.tvDevices->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = wizard.tvDevices->topLevelItem(i);
            out << item->text(0) + QLatin1String(" | ") + item->text(1);
        }
        return out;
    }
    void select(int row) { wizard.tvDevices->setCurrentItem(wizard.tvDevices->topLevelItem(row)); }

    // The fakes and lists are declared ahead of the wizard, so they exist before it is built and
    // are destroyed after it.
    fakes::FakeLibusb usb;
    fakes::FakeFtdi ftdi;
    QList<SerialPortRecord> ports;
    std::vector<std::unique_ptr<ScriptedPeer>> peers;
    QStringList tried, answering;
    DeviceDiscoveryWizard wizard;
};

} // namespace

TEST(DeviceDiscoveryWizard, NothingConnectedGivesAnEmptyListAndNoFinish)
{
    Rig rig;
    rig.wizard.show();
    EXPECT_EQ(rig.wizard.windowTitle(), "Device Discovery Wizard");
    EXPECT_EQ(rig.wizard.size(), QSize(792, 396));
    EXPECT_EQ(rig.wizard.wizardStyle(), QWizard::ModernStyle);
    EXPECT_FALSE(rig.wizard.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_FALSE(rig.wizard.pixmap(QWizard::BackgroundPixmap).isNull());
    EXPECT_EQ(rig.wizard.buttonText(QWizard::NextButton), "Next");
    EXPECT_TRUE(rig.wizard.label->text().startsWith("Be sure your device is connected via USB, and click Next\n\n"));
    EXPECT_EQ(rig.wizard.label->font().pointSize(), 12);

    rig.next();
    ASSERT_EQ(rig.wizard.currentId(), 1);
    QTreeWidget *tree = rig.wizard.tvDevices;
    EXPECT_EQ(tree->headerItem()->text(0), "Device info");
    EXPECT_EQ(tree->headerItem()->text(1), "Type");
    EXPECT_EQ(tree->headerItem()->text(2), "Connection");
    EXPECT_EQ(tree->columnWidth(1), 60);
    EXPECT_FALSE(tree->rootIsDecorated());
    QProgressDialog *progress = rig.wizard.progressDialog();
    ASSERT_NE(progress, nullptr);
    // The range is two steps for each listed port plus four, here 2 * 0 + 4. The value stops at 1,
    // the step taken after the FTDI devices, because there is no port to count.
    EXPECT_EQ(progress->maximum(), 4);
    EXPECT_EQ(progress->value(), 1);
    EXPECT_EQ(progress->labelText(), "Scanning for connected devices...");
    EXPECT_FALSE(progress->isVisible());
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_EQ(rig.finish()->text(), "Add Device");
    EXPECT_FALSE(rig.finish()->isEnabled());
    // The bus was opened and given back.
    EXPECT_EQ(rig.usb.initCalls, 1);
    EXPECT_EQ(rig.usb.exitCalls, 1);
    // With no device on either bus and no port listed, no board is even tried.
    EXPECT_TRUE(rig.tried.isEmpty());
}

// One scan over a port of every row of the id table that needs a peer, and
// one outside the port rule. Each silent G-code try waits out its windows,
// so the table is kept to the rows whose choice of probes differs.
TEST(DeviceDiscoveryWizard, SerialPortsAreProbedByTheirUsbIds)
{
    Rig rig;
    ScriptedPeer &grbl = rig.peer(0x1234, 0x5678); // any other: G-code, hint 0
    grbl.banner = "Grbl 1.1f ['$' for help]\r\n";
    grbl.on("", "ok\r\n");
    grbl.on("$i", "[VER:1.1f.20170801:]\r\n[OPT:V,15,128]\r\nok\r\n");
    // These two settings are the bed size in the first row: 400.000 and 300.000 become 400mm x
    // 300mm.
    grbl.on("$$", "$130=400.000\r\n$131=300.000\r\nok\r\n");
    ScriptedPeer &fpro = rig.peer(0x1234, 0x5679); // announces itself
    fpro.banner = "Smoothie\r\n";
    fpro.on("?", "<Idle|MPos:0.0,0.0,0.0|MTYP:FPRO>\r\n");
    // The row for this peer reads 510mm x 320mm and not 300 x 200, so the size of a board that
    // reports FPRO is not taken from these two lines.
    fpro.on("cat sd/config.txt", "alpha_max 300 # bed\r\nbeta_max\t200\r\n");
    ScriptedPeer &smoothie = rig.peer(0x1D50, 0x6015); // silent until asked: hint 2
    smoothie.on("?", "<Idle|MPos:0.0,0.0,0.0>\r\n");
    // Neither line gives a usable length: the first is commented out and the second is another
    // axis. The row therefore shows 10mm x 10mm.
    smoothie.on("cat sd/config.txt", "# alpha_max 300\r\ngamma_max 100\r\n");
    // The four peers from here on have no script. They never answer, and the test looks only at
    // what was sent to them and which boards were tried.
    ScriptedPeer &ch340 = rig.peer(0x1A86, 0x7523);
    ScriptedPeer &ruida8 = rig.peer(0x0525, 0xA4A7);
    ScriptedPeer &faelite = rig.peer(0x1FC9, 0x81D9);
    ScriptedPeer &ftdi = rig.peer(0x0403, 0x6001);
    // This port counts towards the range of the progress bar but is not probed and takes no step.
    SerialPortRecord outside;
    outside.name = "notaport";
    outside.systemLocation = "/var/notaport";
    rig.ports.append(outside);
    for (auto &p : rig.peers)
        p->start();

    rig.next();
    // Rows follow the order of the ports. Only the first one names a baud rate; the Faelite Pro
    // record, checked at the end, holds 0 there.
    EXPECT_EQ(rig.rows(), (QStringList{
                              "GRBL (400mm x 300mm) at " + grbl.portName() + " 115200 baud | (GCode)",
                              "Faelite Pro (510mm x 320mm) at " + fpro.portName() + " | (GCode)",
                              "Smoothieware (10mm x 10mm) at " + smoothie.portName() + " | (GCode)",
                          }));
    QProgressDialog *progress = rig.wizard.progressDialog();
    ASSERT_NE(progress, nullptr);
    // Eight ports are listed, seven peers and the one outside the rule, so the range is 20. The
    // value ends at 8 because the outside port adds no step.
    EXPECT_EQ(progress->maximum(), 2 * 8 + 4);
    // One step after the FTDI devices and one per port that passes the rule.
    EXPECT_EQ(progress->value(), 1 + 7);

    // The CH340 board: first at 115200 as a GRBL board, then as an xTool.
    const QByteArray ch340Sent = ch340.received();
    EXPECT_TRUE(ch340Sent.startsWith("\n$i\n")) << ch340Sent.toStdString();
    EXPECT_TRUE(ch340Sent.contains("M17\nM100\n")) << ch340Sent.toStdString();
    // The Ruida 8 series port gets the Ruida probe and nothing else; the
    // Faelite 2 port is left alone; the FTDI port tries Ruida, TopWisdom,
    // then G-code.
    EXPECT_TRUE(ruida8.received().isEmpty());
    EXPECT_TRUE(faelite.received().isEmpty());
    EXPECT_TRUE(ftdi.received().startsWith("\n$i\n"));
    // The order matters here. The Ruida 8 port was added before the FTDI port, and on the latter
    // TopWisdom comes up only after Ruida has failed to connect.
    EXPECT_EQ(rig.tried, (QStringList{"Ruida@" + ruida8.portName(), "Ruida@" + ftdi.portName(),
                                      "TopWisdom@" + ftdi.portName()}));
    EXPECT_TRUE(fpro.received().startsWith("?\ncat sd/config.txt\n"));

    // The board found first is selected and can be added.
    EXPECT_EQ(rig.wizard.tvDevices->currentItem(), rig.wizard.tvDevices->topLevelItem(0));
    EXPECT_TRUE(rig.finish()->isEnabled());
    // Row 1 is picked because row 0 is already current: the checks below then show that the chosen
    // device follows the selection and not just the first record.
    rig.select(1);
    QTest::mouseClick(rig.finish(), Qt::LeftButton);
    EXPECT_EQ(rig.wizard.result(), QDialog::Accepted);
    EXPECT_EQ(rig.wizard.chosenDevice().typeName, "Faelite Pro");
    EXPECT_EQ(rig.wizard.chosenDevice().port, fpro.portName());
    EXPECT_EQ(rig.wizard.chosenDevice().baudRate, 0);
}

TEST(DeviceDiscoveryWizard, UsbDevicesAreProbedByTheirIdsAndAnUnsupportedOneCannotBeAdded)
{
    Rig rig;
    // The expected selectors combine the place in this list with the fourth number of the entry.
    // TopWisdom is at index 2 with 4 as its last number, hence "<2|4>"; the JCZ entry at index 3
    // with 5 gives "<3|5>". Reordering the list changes the selectors.
    rig.usb.devices = {
        {0x04B4, 0x1004, 1, 2},                 // TVK: found without opening
        {0x1FC9, 0x0083, 1, 3},                 // Trocen
        {0x1FC9, 0x201E, 1, 4},                 // TopWisdom with its model text
        {0x9588, 0x9899, 1, 5},                 // JCZ
        {0x1A86, 0x5512, 1, 6},                 // M2 Nano: listed, unsupported
        {0x1FC9, 0x0085, 1, 7},                 // cannot be opened: passed over
        {0x9588, 0x9899, 1, 8},                 // no descriptor: passed over
    };
    rig.usb.devices[2].productString = "TW-6040";
    rig.usb.devices[5].openResult = -3;
    rig.usb.devices[6].descriptorFails = true;
    rig.answering = {"TVK@", "Trocen@<1|3>", "TopWisdom@<2|4>", "JCZ@<3|5>"};

    rig.next();
    EXPECT_EQ(rig.rows(), (QStringList{
                              "TVKFiber (110mm x 110mm) | (Galvo)",
                              "Trocen-AWC (600mm x 400mm) | (DSP)",
                              "TopWisdom TW-6040 (600mm x 400mm) at <2|4> | (DSP)",
                              "JCZFiber (LMC4) (110mm x 110mm) | (Galvo)",
                              "LihuiyuLabs (Not Supported) (0mm x 0mm) | (Not Supported)",
                          }));
    // Five rows come from four tries: the M2 Nano is listed from its ids alone. The two devices
    // that are passed over do not get as far as a board.
    EXPECT_EQ(rig.tried, (QStringList{"TVK@", "Trocen@<1|3>", "TopWisdom@<2|4>", "JCZ@<3|5>"}));
    EXPECT_EQ(rig.usb.productReads, 1);
    // The device list and every handle must be given back, also for the entries that failed on the
    // way.
    EXPECT_EQ(rig.usb.listedDevices, 0);
    EXPECT_EQ(rig.usb.openHandles, 0);
    EXPECT_EQ(rig.usb.exitCalls, rig.usb.initCalls);

    // Records and rows share their order, so index 4 is the last row. The record is flagged as a
    // DSP, yet its row says "(Not Supported)": the missing support takes precedence in the type
    // column.
    const DiscoveredDevice &nano = rig.wizard.foundDevices().at(4);
    EXPECT_EQ(nano.typeName, "M2 Nano");
    EXPECT_TRUE(nano.port.isEmpty());
    EXPECT_EQ(nano.connectionType, 5);
    EXPECT_TRUE(nano.isDSP);
    rig.select(4);
    EXPECT_EQ(rig.wizard.lblStatus->text(), "The selected device is not currently supported by Vantor.");
    EXPECT_FALSE(rig.finish()->isEnabled());
    // Moving to a supported row has to clear the message and enable Finish again, so neither may
    // stick from the row before.
    rig.select(1);
    EXPECT_TRUE(rig.wizard.lblStatus->text().isEmpty());
    EXPECT_TRUE(rig.finish()->isEnabled());
    rig.wizard.tvDevices->clearSelection();
    EXPECT_FALSE(rig.finish()->isEnabled());
}

TEST(DeviceDiscoveryWizard, AFailingUsbLibraryLeavesOnlyItsStepOut)
{
    // The library can fail in two places, and each needs a fresh rig because the call counters add
    // up. The M2 Nano is on the bus in both runs but never gets a row, while the FTDI board is
    // still found.
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "the device list throws" : "init fails");
        Rig rig;
        rig.usb.devices = {{0x1A86, 0x5512, 1, 6}};
        rig.usb.initResult = throws ? 0 : -1;
        rig.usb.listThrows = throws;
        rig.ftdi.devices.resize(1);
        rig.ftdi.devices[0].detail.serialNumber = "A1";
        rig.answering = {"Ruida@A1"};
        rig.next();
        EXPECT_EQ(rig.rows(), QStringList{"Ruida RDC6445G (600mm x 400mm) at A1 | (DSP)"});
        // Exit pairs with a successful init only: when the list throws, the library was
        // initialised and must be closed once; when init fails there is nothing to close.
        EXPECT_EQ(rig.usb.exitCalls, throws ? 1 : 0);
        EXPECT_TRUE(rig.finish()->isEnabled());
    }
}

TEST(DeviceDiscoveryWizard, BackAndNextScanAgainFromAnEmptyList)
{
    Rig rig;
    // Only the second FTDI device answers, so the first is tried in each scan without leaving a
    // row.
    rig.ftdi.devices.resize(2);
    rig.ftdi.devices[0].detail.serialNumber = "A1";
    rig.ftdi.devices[1].detail.serialNumber = "B2";
    rig.answering = {"Ruida@B2"};
    rig.usb.devices = {{0x1A86, 0x5512, 1, 6}};
    rig.next();
    const QStringList first = rig.rows();
    EXPECT_EQ(first, (QStringList{"Ruida RDC6445G (600mm x 400mm) at B2 | (DSP)",
                                  "LihuiyuLabs (Not Supported) (0mm x 0mm) | (Not Supported)"}));
    rig.back();
    rig.next();
    // Equal rows show that the second scan replaced the first one's records instead of adding to
    // them, while `tried` and the init count double because every device is really probed again.
    EXPECT_EQ(rig.rows(), first);
    EXPECT_EQ(rig.wizard.foundDevices().size(), 2);
    EXPECT_EQ(rig.usb.initCalls, 2);
    EXPECT_EQ(rig.tried, (QStringList{"Ruida@A1", "Ruida@B2", "Ruida@A1", "Ruida@B2"}));

    // Finish without a selection keeps the default record.
    rig.wizard.tvDevices->clearSelection();
    // Finish is disabled without a selection, so accept() is called directly to reach this case.
    rig.wizard.accept();
    EXPECT_TRUE(rig.wizard.chosenDevice().typeName.isEmpty());
    EXPECT_EQ(rig.wizard.chosenDevice().baudRate, 115200);
}

TEST(DeviceDiscoveryWizard, FillDeviceListShowsEachRecordAndArmsFinish)
{
    DeviceDiscoveryWizard wizard;
    // An empty fill already sets the button text and disables Finish, before any scan has taken
    // place.
    wizard.fillDeviceList();
    QAbstractButton *finish = wizard.button(QWizard::FinishButton);
    EXPECT_EQ(finish->text(), "Add Device");
    EXPECT_FALSE(finish->isEnabled());
    EXPECT_EQ(wizard.tvDevices->topLevelItemCount(), 0);

    DiscoveredDevice grbl;
    grbl.typeName = grbl.description = "GRBL";
    grbl.port = "ttyUSB0";
    // The fractions show that sizes are cut and not rounded: 400.9 is expected as 400mm, where
    // rounding would give 401mm.
    grbl.width = 400.9f;
    grbl.height = 300.2f;
    DiscoveredDevice ruida;
    ruida.typeName = "Ruida";
    ruida.description = "Ruida RDC6445G";
    ruida.width = 600.0f;
    ruida.height = 400.0f;
    // A baud rate of 0 keeps the rate out of the row, and the port left empty drops the "at" part.
    // Other records keep the default of 115200 unless they set it.
    ruida.baudRate = 0;
    ruida.isDSP = true;
    ruida.connectionType = 5;
    DiscoveredDevice jcz;
    jcz.description = "JCZFiber (Unknown)";
    jcz.width = jcz.height = 110.0f;
    jcz.baudRate = 0;
    jcz.isGalvo = true;
    jcz.connectionType = 5;
    DiscoveredDevice nano;
    nano.description = "LihuiyuLabs (Not Supported)";
    nano.baudRate = 0;
    nano.isDSP = true;
    nano.isSupported = false;
    for (const DiscoveredDevice &d : {grbl, ruida, jcz, nano})
        wizard.appendDevice(d);
    wizard.fillDeviceList();

    struct Row { const char *info; const char *kind; };
    const Row rows[] = {
        {"GRBL (400mm x 300mm) at ttyUSB0 115200 baud", "(GCode)"},
        {"Ruida RDC6445G (600mm x 400mm)", "(DSP)"},
        {"JCZFiber (Unknown) (110mm x 110mm)", "(Galvo)"},
        {"LihuiyuLabs (Not Supported) (0mm x 0mm)", "(Not Supported)"},
    };
    ASSERT_EQ(wizard.tvDevices->topLevelItemCount(), 4);
    for (int i = 0; i < 4; ++i) {
        QTreeWidgetItem *item = wizard.tvDevices->topLevelItem(i);
        EXPECT_EQ(item->text(0), rows[i].info);
        EXPECT_EQ(item->text(1), rows[i].kind);
        EXPECT_FALSE(item->text(2).isEmpty());
    }
    // The first record keeps the default connection type and the second has type 5, so the
    // connection texts must differ.
    EXPECT_NE(wizard.tvDevices->topLevelItem(0)->text(2), wizard.tvDevices->topLevelItem(1)->text(2));
    EXPECT_EQ(wizard.tvDevices->currentItem(), wizard.tvDevices->topLevelItem(0));
    EXPECT_TRUE(finish->isEnabled());

    // Rebuilding does not duplicate rows; an emptied list disables Finish again.
    wizard.fillDeviceList();
    EXPECT_EQ(wizard.tvDevices->topLevelItemCount(), 4);
    wizard.clearFoundDevices();
    wizard.fillDeviceList();
    EXPECT_FALSE(finish->isEnabled());
}

TEST(DeviceDiscoveryWizard, APortThatDoesNotOpenLeavesTheProgressAlone)
{
    DeviceDiscoveryWizard wizard;
    QProgressDialog progress;
    progress.setRange(0, 10);
    progress.setValue(2);
    // A failed open returns false and leaves the dialog at the 2 set above. The second call shows
    // that a null dialog is accepted.
    EXPECT_FALSE(wizard.probeGCodePort("no-such-port", 4, &progress, 5));
    EXPECT_FALSE(wizard.probeGCodePort("no-such-port", 4, nullptr, 5));
    EXPECT_EQ(progress.value(), 2);
    EXPECT_TRUE(wizard.foundDevices().isEmpty());
}
