// The discovery probes: the G-code port probe with its banner and reply
// identification, the Smoothieware probe, and the DSP and galvo probes.

#include "CoreGui/laser/identify/deviceprobes.h"

#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/connection/connection_cdm.h"
#include "CoreGui/laser/connection/connection_libusb.h"
#include "CoreGui/laser/connection/connection_serial.h"
#include "CoreGui/laser/dsp/protocol_ruida.h"
#include "CoreGui/laser/dsp/protocol_topwisdom.h"
#include "CoreGui/laser/dsp/protocol_trocen.h"
#include "CoreGui/laser/dsp/ruidamodel.h"
#include "CoreGui/laser/galvo/jcz/protocol_jczfiber.h"
#include "CoreGui/laser/protocol.h"
#include "CoreGui/laser/protocoldescriptor.h"
#include "app/core/debuglog.h"
#include "model/document/laserdevice.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QMap>
#include <QThread>

#include <memory>

namespace {

void pause(int ms)
{
    QThread::msleep(ms);
}

void logLine(const QString &text)
{
    if (debugLogFlag)
        qDebug().noquote() << text;
}

void send(Connection *c, const char *text)
{
    c->write(text, int(qstrlen(text)));
    c->flush();
}

// Machine text counts as seen only when every byte is printable ASCII or a
// line end; a port that sends noise gives no record.
bool printableLine(const QByteArray &raw)
{
    for (char ch : raw) {
        const auto u = static_cast<unsigned char>(ch);
        if ((u < 0x20 || u > 0x7E) && ch != '\n' && ch != '\r')
            return false;
    }
    return true;
}

int digitAt(const QString &s, int i)
{
    return i < s.size() && s[i].isDigit() ? s[i].digitValue() : 0;
}

// One line read with its time-out: raw bytes and the trimmed text.
struct LineReader
{
    explicit LineReader(Connection_Serial_Sync *connection) : c(connection) {}
    Connection_Serial_Sync *c;
    QByteArray raw;
    QString text;
    bool read(int timeoutMs)
    {
        raw.clear();
        if (!c->readLine(raw, timeoutMs))
            return false;
        text = QString::fromLatin1(raw).trimmed();
        if (!text.isEmpty())
            logLine(text);
        return true;
    }
};

QJsonArray reverseIntervals(const QString &model)
{
    struct Entry { float shift; float speed; };
    QList<Entry> rows;
    if (model == QLatin1String("xTool D1"))
        rows = {{0.08f, 50.0f}, {0.15f, 100.0f}};
    else if (model == QLatin1String("xTool D1Pro"))
        rows = {{0.06f, 50.0f}, {0.1f, 100.0f}, {0.08f, 200.0f}, {0.08f, 300.0f}, {0.1f, 400.0f}};
    QJsonArray out;
    for (const Entry &e : rows)
        out.append(QJsonObject{{QStringLiteral("LineShift"), double(e.shift)},
                               {QStringLiteral("Speed"), double(e.speed)}});
    return out;
}

QString orturModel(const QString &model, const QString &current)
{
    static const char *const kMap[][2] = {
        {"Ortur Laser Master 3", "Ortur LM3"},
        {"Ortur Laser Master 2 Pro", "Ortur LM2 Pro"},
        {"Ortur Laser Master 2", "Ortur LM2"},
        {"Ortur Aufero", "Ortur Aufero"},
        {"Ortur", "Ortur"},
    };
    for (const auto &row : kMap)
        if (model.startsWith(QLatin1String(row[0])))
            return QLatin1String(row[1]);
    return current;
}

} // namespace

QString jczBoardName(int kind)
{
    static const char *const kNames[] = {"LMC2-Lite", "LMC2-Lite-Digital", "USB-Lite", "LMC4",
                                         "LMC4-Digital", "LMC-Dynamic", "USB-Lite (dual source)"};
    if (kind >= 1 && kind <= 7)
        return QLatin1String(kNames[kind - 1]);
    return QStringLiteral("Unknown");
}

ProbeProtocolFactory defaultProbeFactory()
{
    ProbeProtocolFactory f;
    f.createTVK = [] { return ProtocolDescriptor::createProtocol(QStringLiteral("TVKFiber")); };
    f.createJCZ = [] { return createProtocol_JCZFiber(); };
    f.createRuida = []() -> Protocol * { return new Protocol_Ruida; };
    f.createTopWisdom = []() -> Protocol * { return new Protocol_Topwisdom; };
    f.createTrocen = []() -> Protocol * { return new Protocol_Trocen; };
    f.createConnection = [](int id) { return ::createConnection(id, false); };
    f.boardType = [](Protocol *p) {
        auto *j = dynamic_cast<Protocol_JCZFiber *>(p);
        return j ? j->boardType() : 0;
    };
    f.modelName = [](Protocol *p) {
        auto *r = dynamic_cast<Protocol_Ruida *>(p);
        return r ? ruidaModelName(r->model) : QString();
    };
    f.bedSize = [](Protocol *p, float &w, float &h) {
        if (auto *r = dynamic_cast<Protocol_Ruida *>(p)) {
            w = r->bedWidth, h = r->bedHeight;
        } else if (auto *t = dynamic_cast<Protocol_Topwisdom *>(p)) {
            w = t->bedWidth, h = t->bedHeight;
        } else if (auto *a = dynamic_cast<Protocol_Trocen *>(p)) {
            w = a->bedWidth, h = a->bedHeight;
        }
    };
    f.readBedSize = [](Protocol *p) {
        auto *t = dynamic_cast<Protocol_Trocen *>(p);
        return t && t->readBedSize();
    };
    return f;
}

// ---- G-code ports ----

bool DeviceProbes::probeGCodePort(const QString &port, int familyCode, int progressValue)
{
    auto make = [&](int baud, bool dtr, bool flow) {
        auto c = std::make_unique<Connection_Serial_Sync>();
        c->portName = port;
        c->baudRate = baud;
        c->enableDtr = dtr;
        c->hardwareFlow = flow;
        return c;
    };
    const bool flow = familyCode == 2;
    bool dtr = familyCode == 2 || familyCode == 3;
    const int baud = (familyCode == 3 || familyCode == 5) ? 230400 : 115200;
    if (baud == 230400)
        logLine(QStringLiteral("attempting connection... 230400, %1 DTR setting: %2")
                    .arg(familyCode == 5 ? QStringLiteral("XTool") : QStringLiteral("Gerbil"))
                    .arg(dtr ? QStringLiteral("true") : QStringLiteral("false")));
    else
        logLine(QStringLiteral("attempting connection... 115200, DTR setting: %1")
                    .arg(dtr ? QStringLiteral("true") : QStringLiteral("false")));
    std::unique_ptr<Connection_Serial_Sync> c = make(baud, dtr, flow);
    c->open(kOpenMs);
    if (!c->isOpen() && (familyCode == 0 || familyCode == 1)) {
        c->close();
        c.reset();
        pause(kPauseMs);
        dtr = true;
        logLine(QStringLiteral("attempting connection... 115200, DTR setting: true"));
        c = make(115200, true, false);
        c->open(kOpenMs);
    }
    if (!c->isOpen()) {
        c->close();
        c.reset();
        pause(kPauseMs);
        return false;
    }

    logLine(QStringLiteral("opener"));
    bool found = false;
    bool handled = false;
    LineReader in(c.get());
    QElapsedTimer timer;
    timer.start();
    while (!handled && timer.elapsed() < bannerMs && in.read(bannerMs)) {
        const QString &t = in.text;
        if (t.isEmpty())
            continue;
        int major = 0, minor = 0, kind = 0;
        if (t == QLatin1String("Smoothie")) {
            if (setProgress)
                setProgress(progressValue);
            probeSmoothieware(c.get(), port, found);
            handled = true;
            break;
        }
        if (t.startsWith(QLatin1String("Grbl "))) {
            major = digitAt(t, 5), minor = digitAt(t, 7), kind = 1;
        } else if (t.startsWith(QLatin1String("GrblHAL "))) {
            major = digitAt(t, 8), minor = digitAt(t, 10), kind = 1;
        } else if (t.startsWith(QLatin1String("Orvix"))) {
            major = 1, minor = 1, kind = 4;
        } else if (t.endsWith(QLatin1String("ok:512"))) {
            major = 1, minor = 1, kind = 5;
        } else {
            continue;
        }
        if (setProgress)
            setProgress(progressValue);
        identifyGCodeController(c.get(), major, minor, port, kind, dtr, found);
        handled = true;
    }
    if (!handled) {
        if (setProgress)
            setProgress(progressValue);
        const int kind = familyCode == 3 ? 3 : familyCode == 5 ? 5 : 1;
        if (familyCode == 2)
            probeSmoothieware(c.get(), port, found);
        else if (familyCode == 4 || familyCode == 5)
            identifyGCodeController(c.get(), 1, 1, port, kind, dtr, found);
        else
            identifyGCodeController(c.get(), 0, 0, port, kind, dtr, found);
    }

    QByteArray rest;
    c->read(rest);
    c->flush();
    c->close();
    c.reset();
    pause(kPauseMs);
    return found;
}

void DeviceProbes::identifyGCodeController(Connection_Serial_Sync *c, int major, int minor,
                                           const QString &port, int bannerKind, bool dtr, bool &found)
{
    bool textSeen = false, orvixSeen = false, mksSeen = false, xtool = false;
    QString model;
    int plannerBlocks = 0, rxBuffer = 0;
    QMap<int, float> values;
    LineReader in(c);
    auto readLine = [&](int ms) {
        if (!in.read(ms))
            return false;
        if (!in.text.isEmpty() && printableLine(in.raw))
            textSeen = true;
        return true;
    };
    QElapsedTimer timer;

    if (bannerKind == 5) {
        logLine(QStringLiteral("XTool M100 response"));
        send(c, "M17\nM100\n");
        pause(kPauseMs);
        timer.start();
        while (timer.elapsed() < 700) {
            if (!readLine(lineMs))
                continue;
            if (in.text.startsWith(QLatin1String("M100 xTool"))) {
                xtool = true;
                model = in.text.mid(5).trimmed();
                plannerBlocks = 32;
                rxBuffer = 512;
            }
        }
        send(c, "$i\r\n");
        pause(kPauseMs);
        while (readLine(lineMs)) {
        }
        if (!textSeen) {
            found = false;
            return;
        }
    } else {
        send(c, "\n");
        logLine(QStringLiteral("Wait for initial response..."));
        timer.start();
        while (timer.elapsed() < 1000 && readLine(lineMs)) {
            if (in.text == QLatin1String("ok")) {
                while (readLine(lineMs)) {
                }
                break;
            }
        }

        logLine(QStringLiteral("$i response"));
        send(c, "$i\n");
        pause(kPauseMs);
        timer.start();
        while (timer.elapsed() < 1000 && readLine(lineMs)) {
            const QString &t = in.text;
            if (t.startsWith(QLatin1String("[OPT:"))) {
                const QStringList fields = t.mid(5, t.size() - 6).split(QLatin1Char(','));
                if (fields.size() >= 3) {
                    plannerBlocks = fields[1].toInt();
                    rxBuffer = fields[2].toInt();
                }
            } else if (t.startsWith(QLatin1String("[VER:"))) {
                major = digitAt(t, 5), minor = digitAt(t, 7);
                bannerKind = 1;
            } else if (t.startsWith(QLatin1String("[MODEL:"))) {
                const QString m = t.mid(7).trimmed().chopped(t.mid(7).trimmed().isEmpty() ? 0 : 1);
                model = orturModel(m, model);
            } else if (t.startsWith(QLatin1String("[BUILD:"))) {
                const QString b = t.mid(7).trimmed();
                if (b.startsWith(QLatin1String("Ortur")))
                    model = QStringLiteral("Ortur");
            } else if (t.startsWith(QLatin1String("[MSG:Using machine:"))) {
                if (t.indexOf(QLatin1String("MKS DLC32"), 19) >= 19)
                    mksSeen = true;
            } else if (t.startsWith(QLatin1String("Grbl-Orvix"))) {
                bannerKind = 4;
                orvixSeen = true;
            }
        }
        if (!textSeen) {
            found = false;
            return;
        }

        if (model.isEmpty() && !orvixSeen && !mksSeen) {
            send(c, "$c\n");
            pause(kPauseMs);
            send(c, "$c\n");
            pause(kPauseMs);
            timer.start();
            while (timer.elapsed() < 1500 && readLine(lineMs)) {
                if (in.text.startsWith(QLatin1String("Grbl-Orvix")))
                    orvixSeen = true;
            }
        }
        if (orvixSeen)
            bannerKind = 4;
    }

    if (mksSeen && major == 1 && minor == 1)
        plannerBlocks = 32, rxBuffer = 128;

    timer.start();
    pause(100);
    logLine(QStringLiteral("$$ response"));
    send(c, "$$\n");
    pause(kPauseMs);
    while (timer.elapsed() < 2000) {
        if (!readLine(lineMs)) {
            if (timer.elapsed() >= 1000)
                break;
            continue;
        }
        const QString &t = in.text;
        if (!xtool && t == QLatin1String("ok"))
            break;
        if (!t.startsWith(QLatin1Char('$')) || !t.contains(QLatin1Char('=')))
            continue;
        const QStringList parts = t.split(QLatin1Char('='));
        if (parts.size() != 2)
            continue;
        bool numOk = false;
        const int number = parts[0].mid(1).toInt(&numOk);
        QString valueText = parts[1];
        const int comment = valueText.indexOf(QLatin1String(" ("));
        if (comment > 0)
            valueText = valueText.left(comment);
        bool valueOk = false;
        const float value = valueText.trimmed().toFloat(&valueOk);
        if (numOk && valueOk)
            values[number] = value;
    }

    if (!((plannerBlocks >= 1 && rxBuffer >= 1) || xtool))
        return;

    DiscoveredDevice d;
    d.port = port;
    d.width = values.value(130, xtool ? 432.0f : 10.0f);
    d.height = values.value(131, xtool ? 406.0f : 10.0f);
    d.statusReportMask = int(values.value(10, 0.0f));
    d.homingEnabled = !values.contains(22) || int(values.value(22)) != 0;
    d.sValueMax = int(values.value(30, 255.0f));
    d.laserMode = int(values.value(32, -1.0f));
    const float rateX = values.value(110, 12000.0f);
    const float rateY = values.value(111, 12000.0f);
    const bool accel = values.contains(120) && values.contains(121);
    d.connectionType = 0;
    d.baudRate = 115200;
    d.enableDTR = dtr;
    d.perMinuteSpeeds = rateX <= 12000.0f || rateY <= 12000.0f;
    if (bannerKind == 5) {
        d.typeName = QStringLiteral("GRBL");
        d.description = model;
        d.homingEnabled = true;
        d.enableDTR = true;
        d.perMinuteSpeeds = true;
        d.baudRate = 230400;
        d.settings = QJsonObject{
            {QStringLiteral("EnableProcessOffset"), true},
            {QStringLiteral("ProcessOffsetX"), -16.0},
            {QStringLiteral("ProcessOffsetY"), 0.0},
            {QStringLiteral("MirrorX"), false},
            {QStringLiteral("MirrorY"), true},
            {QStringLiteral("ReverseIntervals"), reverseIntervals(model)},
            {QStringLiteral("ReverseIntervalCompensation"), true},
            {QStringLiteral("Settings"),
             QJsonObject{{QStringLiteral("StartGCode"), QStringLiteral("M106 S0")},
                         {QStringLiteral("LaserFire_Enable"), true},
                         {QStringLiteral("LaserFrame_Enable"), false},
                         {QStringLiteral("LaserFire_Power"), 10.0}}}};
    } else if (bannerKind == 3) {
        d.typeName = QStringLiteral("Gerbil-STM");
        d.baudRate = 0;
    } else if (bannerKind == 4) {
        d.typeName = QStringLiteral("Orvix");
        d.homingEnabled = true;
        d.baudRate = 0;
    } else {
        d.typeName = QStringLiteral("GRBL");
        if (!model.isEmpty()) {
            d.description = model;
            if (model.startsWith(QLatin1String("Ortur"))) {
                d.homingEnabled = true;
                d.perMinuteSpeeds = true;
                d.settings = QJsonObject{
                    {QStringLiteral("MirrorX"), false},
                    {QStringLiteral("MirrorY"), false},
                    {QStringLiteral("Settings"),
                     QJsonObject{{QStringLiteral("LaserFire_Enable"), true},
                                 {QStringLiteral("LaserFrame_Enable"), true},
                                 {QStringLiteral("LaserFire_Power"), 2.0}}}};
            }
        }
    }
    d.simSettings.maxSpeedX = rateX / 60.0f;
    d.simSettings.maxSpeedY = rateY / 60.0f;
    d.simSettings.rapidSpeed = (d.simSettings.maxSpeedX + d.simSettings.maxSpeedY) / 2.0f;
    if (accel) {
        d.simSettings.maxAccelX = d.simSettings.scanAccelX = values.value(120);
        d.simSettings.maxAccelY = d.simSettings.scanAccelY = values.value(121);
    }
    if (d.description.isEmpty())
        d.description = d.typeName;
    m_found.append(d);
    found = true;
}

void DeviceProbes::probeSmoothieware(Connection_Serial_Sync *c, const QString &port, bool &found)
{
    LineReader in(c);
    QString machineType;
    QElapsedTimer timer;

    pause(kPauseMs);
    logLine(QStringLiteral("? response"));
    send(c, "?\n");
    pause(kPauseMs);
    timer.start();
    while (timer.elapsed() < kStatusWindowMs && !found && in.read(statusReadMs)) {
        QString t = in.text;
        if (t.isEmpty())
            continue;
        if (t.startsWith(QLatin1Char('<')))
            t.remove(0, 1);
        if (t.endsWith(QLatin1Char('>')))
            t.chop(1);
        for (const QString &part : t.split(QLatin1Char('|')))
            if (part.startsWith(QLatin1String("MTYP:")))
                machineType = part.mid(5);
    }

    pause(kPauseMs);
    logLine(QStringLiteral("cat sd/config.txt response"));
    send(c, "cat sd/config.txt\n");
    float width = 10.0f, height = 10.0f;
    pause(kPauseMs);
    timer.start();
    while (timer.elapsed() < kConfigWindowMs && !found && in.read(configReadMs)) {
        QString t = in.text;
        const int hash = t.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            t.truncate(hash);
        t = t.trimmed();
        if (t.isEmpty())
            continue;
        t.replace(QLatin1Char('\t'), QLatin1Char(' '));
        const bool alpha = t.startsWith(QLatin1String("alpha_max "));
        if (!alpha && !t.startsWith(QLatin1String("beta_max ")))
            continue;
        const QStringList parts = t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool ok = false;
        const float v = parts.size() == 2 ? parts[1].toFloat(&ok) : 0.0f;
        if (ok)
            (alpha ? width : height) = v;
    }

    DiscoveredDevice d;
    if (machineType == QLatin1String("FPRO")) {
        d.typeName = d.description = QStringLiteral("Faelite Pro");
        d.width = 510.0f;
        d.height = 320.0f;
    } else {
        d.typeName = d.description = QStringLiteral("Smoothieware");
        d.width = width;
        d.height = height;
    }
    d.port = port;
    d.connectionType = 0;
    d.baudRate = 0;
    m_found.append(d);
    found = true;
}

// ---- DSP and galvo boards ----

bool DeviceProbes::waitConnected(Protocol *p)
{
    QElapsedTimer timer;
    timer.start();
    while (!p->isConnected() && timer.elapsed() < connectWaitMs)
        pause(kConnectPollMs);
    return p->isConnected();
}

namespace {

// The protocol goes first: it may still use its connection while stopping.
struct ProbeParts
{
    std::unique_ptr<Connection> connection;
    std::unique_ptr<Protocol> protocol;
    LaserDevice device;
    ~ProbeParts() { protocol.reset(); }
};

// Points a fresh connection at the port or device the wizard handed over.
void nameConnection(Connection *c, const QString &name)
{
    if (auto *serial = dynamic_cast<Connection_Serial *>(c))
        serial->portName = name;
    else if (auto *usb = dynamic_cast<Connection_LibUSB *>(c))
        usb->deviceSelector = name;
    else if (auto *ftdi = dynamic_cast<Connection_CDM *>(c))
        ftdi->serialName = name;
}

SimSettings simFrom(Protocol *p)
{
    SimSettings s;
    p->readSimParams(s);
    return s;
}

// Makes the connection and the protocol on it, hands the protocol a
// temporary device of the given type and connects it; false when either
// could not be made or the connect operation failed.
bool startProbe(ProbeParts &parts, Connection *connection, Protocol *protocol, const QString &name,
                const QString &deviceType)
{
    parts.connection.reset(connection);
    parts.protocol.reset(protocol);
    if (!parts.connection || !parts.protocol)
        return false;
    nameConnection(parts.connection.get(), name);
    parts.protocol->setConnection(parts.connection.get());
    pause(DeviceProbes::kPauseMs);
    parts.device.name = deviceType;
    parts.device.connectionTypeId = parts.connection->connectionType();
    parts.protocol->setDevice(&parts.device);
    return parts.protocol->init();
}

// The fields every DSP record shares.
DiscoveredDevice dspRecord(ProbeParts &parts, const ProbeProtocolFactory &factory)
{
    DiscoveredDevice d;
    if (factory.bedSize)
        factory.bedSize(parts.protocol.get(), d.width, d.height);
    d.connectionType = parts.connection->connectionType();
    d.baudRate = 0;
    d.isDSP = true;
    d.simSettings = simFrom(parts.protocol.get());
    return d;
}

// The fields both galvo records share: the 110 mm lens field, no baud rate.
DiscoveredDevice galvoRecord(Protocol *protocol, int connectionType)
{
    DiscoveredDevice d;
    d.width = d.height = 110.0f;
    d.connectionType = connectionType;
    d.baudRate = 0;
    d.isGalvo = true;
    d.simSettings = simFrom(protocol);
    return d;
}

} // namespace

bool DeviceProbes::probeTVKFiber()
{
    ProbeParts parts;
    parts.protocol.reset(factory.createTVK ? factory.createTVK() : nullptr);
    if (!parts.protocol)
        return false;
    pause(kPauseMs);
    parts.device.name = QStringLiteral("TVKFiber");
    parts.device.connectionTypeId = 10;
    parts.protocol->setDevice(&parts.device);
    if (!parts.protocol->init())
        return false;
    waitConnected(parts.protocol.get());
    DiscoveredDevice d = galvoRecord(parts.protocol.get(), 10);
    d.typeName = d.description = QStringLiteral("TVKFiber");
    m_found.append(d);
    return true;
}

bool DeviceProbes::probeJCZFiber(const QString &usbName)
{
    ProbeParts parts;
    if (!startProbe(parts, factory.createConnection ? factory.createConnection(5) : nullptr,
                    factory.createJCZ ? factory.createJCZ() : nullptr, usbName, QStringLiteral("JCZFiber")))
        return false;
    const bool connected = waitConnected(parts.protocol.get());
    const QString board =
        jczBoardName(connected && factory.boardType ? factory.boardType(parts.protocol.get()) : 0);
    DiscoveredDevice d = galvoRecord(parts.protocol.get(), 5);
    d.typeName = QStringLiteral("JCZFiber");
    d.description = QStringLiteral("JCZFiber (") + board + QLatin1Char(')');
    m_found.append(d);
    return true;
}

bool DeviceProbes::probeRuida(const QString &name, bool ftdi)
{
    ProbeParts parts;
    Connection *connection = factory.createConnection ? factory.createConnection(ftdi ? 1 : 0) : nullptr;
    if (!connection)
        return false;
    bool added = false;
    if (startProbe(parts, connection, factory.createRuida ? factory.createRuida() : nullptr, name,
                   QStringLiteral("Ruida")) &&
        parts.protocol->isConnected()) {
        DiscoveredDevice d = dspRecord(parts, factory);
        d.typeName = QStringLiteral("Ruida");
        d.description = QStringLiteral("Ruida ") +
                        (factory.modelName ? factory.modelName(parts.protocol.get()) : QString());
        d.port = name;
        m_found.append(d);
        added = true;
    }
    pause(kPauseMs);
    return added;
}

bool DeviceProbes::probeTopWisdom(const QString &name, const QString &product, bool usb)
{
    ProbeParts parts;
    if (!startProbe(parts, factory.createConnection ? factory.createConnection(usb ? 5 : 0) : nullptr,
                    factory.createTopWisdom ? factory.createTopWisdom() : nullptr, name,
                    QStringLiteral("TopWisdom")) ||
        !parts.protocol->isConnected())
        return false;
    DiscoveredDevice d = dspRecord(parts, factory);
    d.typeName = d.description = QStringLiteral("TopWisdom");
    if (!product.isEmpty())
        d.description += QLatin1Char(' ') + product;
    d.port = name;
    m_found.append(d);
    return true;
}

bool DeviceProbes::probeTrocen(const QString &usbName)
{
    ProbeParts parts;
    if (!startProbe(parts, factory.createConnection ? factory.createConnection(5) : nullptr,
                    factory.createTrocen ? factory.createTrocen() : nullptr, usbName,
                    QStringLiteral("Trocen")) ||
        !parts.protocol->isConnected())
        return false;
    if (factory.readBedSize)
        factory.readBedSize(parts.protocol.get());
    DiscoveredDevice d = dspRecord(parts, factory);
    d.typeName = d.description = QStringLiteral("Trocen-AWC");
    m_found.append(d);
    return true;
}
