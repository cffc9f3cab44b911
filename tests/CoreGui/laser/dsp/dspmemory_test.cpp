// Jobs kept in controller memory, against the fake DSP controller: sending
// to run and storing under a prompted name, the packet rules, the questions,
// failures and their result codes, the file list and the file commands of
// the three families, and the axis lists.

#include "CoreGui/laser/controllerfile.h"
#include "CoreGui/laser/dsp/dspmemory.h"
#include "CoreGui/laser/dsp/dspprogress.h"
#include "CoreGui/laser/dsp/dspscramble.h"
#include "CoreGui/laser/dsp/protocol_ruida.h"
#include "CoreGui/laser/dsp/protocol_topwisdom.h"
#include "CoreGui/laser/dsp/protocol_trocen.h"
#include "CoreGui/laser/protocolsupport.h"
#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "app/core/toolmodel.h"
#include "dspplanfixture.h"
#include "fakes/dsp/fakedsp.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "tests/CoreGui/laser/dsp/dspcontrolrig.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QStringList>

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace {

using dsptest::bytes;
using dsptest::kSerial;
using dsptest::kUdp;

// Connection type handed to the Trocen and TopWisdom rigs below as the counterpart of kUdp. Over
// this link the Trocen tests expect no data counters, and the fake can hand a reply over in small
// pieces, which the UDP runs never ask of it.
constexpr int kLibusb = 5;

// Commands of 1 to `longest` bytes: an opcode (top bit set) and operands
// below 0x80, then the end opcode D7. The opcodes stay clear of the ones the
// fake reads as file commands and register reads.
QByteArray ruidaJob(int size, int longest = 40)
{
    // The result has exactly `size` bytes for any size of 1 or more: commands fill it up to size -
    // 1, the last one being cut short if need be, and the end opcode takes the final byte. The
    // fixed seed makes two calls with the same arguments give the same job, which lets a test
    // rebuild a job or compare two runs packet by packet.
    QByteArray job;
    uint32_t seed = 7;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // The low bits of a generator of this kind repeat after a few steps, so they are shifted
        // out before the modulo and the mask use the value.
        return seed >> 8;
    };
    while (job.size() < size - 1) {
        const int len = 1 + int(next() % uint32_t(longest));
        // The modulo keeps opcodes between 0x80 and 0xCF. The packet filters below look for DA and
        // E8 as a first byte, so no packet that starts with one of these commands can be taken for
        // a register read or a file command.
        job.append(char(0x80 | (next() % 0x50)));
        for (int i = 1; i < len && job.size() < size - 1; ++i)
            job.append(char(next() & 0x7F));
    }
    job.append(char(0xD7));
    return job;
}

bool isRegisterRead(const QByteArray &packet)
{
    // The size is tested first because the second byte is looked at too. A packet with DA and any
    // other second byte does not count as a read.
    return packet.size() >= 2 && uint8_t(packet[0]) == 0xDA && packet[1] == 0;
}

// The packets that carried neither register reads nor file commands.
QList<QByteArray> jobPackets(const FakeDspCore &core)
{
    QList<QByteArray> out;
    for (const QByteArray &p : core.packets) {
        // Any packet of two or more bytes that begins with E8 is dropped, so a test that must
        // prove that no announce went out has to look through core.packets itself. The abort E7 00
        // D7 does pass this filter and would count as a job packet.
        if (!isRegisterRead(p) && !(p.size() >= 2 && uint8_t(p[0]) == 0xE8))
            out << p;
    }
    return out;
}

struct Messages : ProtocolMsgCallback
{
    void postMessage(const QString &text, int) override { texts << text; }
    bool has(const QString &start) const
    {
        // Matches the start of a message, because the success texts end in a transfer rate that
        // differs from run to run. A test that needs words from the middle of a message joins the
        // texts and searches them instead.
        for (const QString &t : texts) {
            if (t.startsWith(start))
                return true;
        }
        return false;
    }
    QStringList texts;
};

// The dialogs a transfer asks for, scripted and recorded. Installed for
// the lifetime of the object.
struct Dialogs
{
    // Stands in for the progress window. It holds no state of its own: what it is told goes into
    // the Dialogs object and its cancelled state is read from there, so a test can press cancel at
    // a chosen moment by changing `cancel` from within `onValue`.
    struct Window : DspProgress
    {
        explicit Window(Dialogs &d) : d(d) {}
        void open(int maximum, const QString &label, bool cancellable, int) override
        {
            // Recorded as label, maximum and cancellable flag in one string. A listing with a
            // cancel button gives "Getting file list... 10000 1", and a send without one ends in
            // 0.
            d.windows << QStringLiteral("%1 %2 %3").arg(label).arg(maximum).arg(cancellable);
        }
        void setValue(int v) override
        {
            // The callback runs inside the transfer's own progress update, so whatever it does,
            // such as closing the link or setting cancel, takes effect in the middle of the
            // operation under test.
            if (d.onValue)
                d.onValue(v);
        }
        void setLabel(const QString &label) override { d.labels << label; }
        bool cancelled() const override { return d.cancel; }
        void close() override {}
        Dialogs &d;
    };

    Dialogs()
    {
        // The last used name is application-wide state and is offered by the next prompt. Clearing
        // it makes each test start from the default name, so a test that wants another last name
        // has to set it after constructing this object.
        savedName = appState().lastControllerFileName;
        appState().lastControllerFileName.clear();
        setDspProgressFactory([this] { return std::make_unique<Window>(*this); });
        setAlertBoxHook([this](const QString &title, const QString &text, bool, int) {
            alerts << title + QLatin1Char('|') + text;
            // 1 stands for yes and 0 for no. With answers = {0} the first question is declined and
            // any later one accepted.
            return answers.isEmpty() ? 1 : answers.takeFirst();
        });
        setTargetFilenameHook([this](TargetFilenameRequest &r) {
            // The request is recorded before the answer is written into it, so `prompts` holds
            // what the protocol offered (name, length limit, overwrite preset) and not what the
            // scripted user typed.
            prompts << r;
            if (!typed)
                return false;
            r.name = *typed;
            r.overwrite = tickOverwrite;
            return true;
        });
    }
    ~Dialogs()
    {
        // The hooks capture this object, so they must be gone before it is. They are emptied, not
        // set back to earlier ones: a second Dialogs object inside the lifetime of a first would
        // leave the first without hooks.
        setDspProgressFactory({});
        setAlertBoxHook({});
        setTargetFilenameHook({});
        appState().lastControllerFileName = savedName;
    }

    QStringList windows, labels, alerts;
    QList<int> answers; // alert answers in order; yes once they run out
    QList<TargetFilenameRequest> prompts;
    std::optional<QByteArray> typed = QByteArray("JOB"); // none: the prompt is cancelled
    bool tickOverwrite = false;
    bool cancel = false;
    std::function<void(int)> onValue;
    QByteArray savedName;
};

using TestRuida = Protocol_Ruida;

// Code the fake reports for a model. Models not listed share 0x6500, so a rig for a further model
// with a code of its own needs a case here.
uint16_t hardwareCode(int model)
{
    switch (model) {
    case RDC644XG_LY_1Gb:
        return 0x6528;
    case RDC8445S:
        return 0x9010;
    default:
        return 0x6500;
    }
}

// One fake controller, a link to it and a protocol on that link, connected and ready once
// constructed. The link is built on the core, so the core has to be declared before it.
struct RuidaRig
{
    explicit RuidaRig(int type, int model = RDC644XG) : core(DspFamily::Ruida), link(core, type)
    {
        // The code sits in the upper half of the register. It is widened to unsigned before the
        // shift because 0x9010 << 16 is 0x90100000, which does not fit a signed 32-bit int; the
        // cast back then keeps the same bits.
        core.registers[0x057E] = int32_t(uint32_t(hardwareCode(model)) << 16);
        protocol.model = model;
        protocol.setConnection(&link);
        protocol.msgCallback = &messages;
        link.open(0);
    }
    void storeFiles(int count)
    {
        // Names run from F1, so the digits of a name equal the file's number on the controller,
        // which counts from 1. In the protocol's calls by index the same file is one lower: F3 is
        // index 2.
        for (int i = 1; i <= count; ++i)
            core.files.append({"F" + QByteArray::number(i), QByteArray(1, char(0xD7)), 0});
    }
    FakeDspCore core;
    FakeDspConnection link;
    TestRuida protocol;
    Messages messages;
};

// Takes the application's event receiver and preferences for its lifetime and counts the
// TransferFailed events. Both are process-wide, so the old ones are remembered here and put back
// by the destructor.
struct SoundSink : QObject
{
    SoundSink() : oldReceiver(LaserEvent::receiver()), oldPrefs(appState().prefs)
    {
        appState().prefs = &prefs;
        LaserEvent::setReceiver(this);
    }
    ~SoundSink() override
    {
        LaserEvent::setReceiver(oldReceiver);
        appState().prefs = oldPrefs;
    }
    bool event(QEvent *e) override
    {
        // The comparison binds tighter than the assignment, so a matching event adds 1 and any
        // other adds 0. Returning true marks every event as handled, including those that are not
        // counted.
        sounds += int(e->type()) == TransferFailed;
        return true;
    }
    int count()
    {
        // Events may still be waiting in the queue when a transfer returns. They have to be
        // delivered first, or the count would come out too low.
        QCoreApplication::processEvents();
        return sounds;
    }
    QObject *oldReceiver;
    AppPrefs *oldPrefs;
    AppPrefs prefs;
    int sounds = 0;
};

} // namespace

TEST(DspMemoryRuida, SendToRunNeverSplitsACommand)
{
    struct Case
    {
        int type;
        int model;
        int packetSize;
    };
    const Case cases[] = {
        {kUdp, RDC644XG, 1002},
        {kSerial, RDC644XG, 997},
        {kSerial, RDC644XG_LY_1Gb, 1012}, // the model rule comes after the link's
    };
    // At 6000 bytes the job needs at least six packets on each link, which gives several packet
    // boundaries to check.
    const QByteArray job = ruidaJob(6000);
    for (const Case &c : cases) {
        Dialogs dialogs;
        RuidaRig rig(c.type, c.model);
        ASSERT_EQ(rig.protocol.sendJobData(job, false, false), 0) << c.type;
        const QList<QByteArray> packets = jobPackets(rig.core);
        QByteArray arrived;
        for (int i = 0; i < packets.size(); ++i) {
            const QByteArray &p = packets[i];
            // Two bytes of the packet size are not available to the job, so the limits on job
            // bytes are 1000, 995 and 1010 for the three cases.
            EXPECT_LE(p.size(), c.packetSize - 2);
            EXPECT_TRUE(uint8_t(p[0]) & 0x80) << "packet " << i << " starts inside a command";
            // Packed greedily: the next packet's first command did not fit.
            if (i + 1 < packets.size()) {
                // Counts the length of the next packet's first command: its opcode and the operand
                // bytes after it, up to the next byte with the top bit set. If 970 bytes went out
                // of 1000 allowed, that command must have more than 30 bytes, or it should have
                // gone along.
                int first = 1;
                while (first < packets[i + 1].size() && !(uint8_t(packets[i + 1][first]) & 0x80))
                    ++first;
                EXPECT_GT(p.size() + first, c.packetSize - 2);
            }
            arrived += p;
        }
        EXPECT_EQ(arrived, job);
        EXPECT_EQ(rig.core.checksumErrors, 0);
        // The message gives whole kilobytes and the window two decimals: 6000 / 1024 is 5.859, so
        // one says 5 Kb and the other 5.86 Kb.
        EXPECT_TRUE(rig.messages.has("File send successful: 5 Kb @ ")) << rig.messages.texts.join('\n').toStdString();
        EXPECT_EQ(dialogs.windows.value(0), QStringLiteral("Sending 5.86 Kb 10000 0"));
        // -1 is the value of jobProgress when nothing is being sent. Both this and the transfer
        // flag must be reset on success as well as on failure, since other code takes the machine
        // to be in use otherwise.
        EXPECT_EQ(rig.protocol.jobProgress(), -1.0f);
        EXPECT_FALSE(rig.protocol.inTransfer);
    }
}

TEST(DspMemoryRuida, ScrambledFileJobIsUnscrambledOnACopy)
{
    Dialogs dialogs;
    RuidaRig rig(kUdp);
    const QByteArray plain = ruidaJob(1500);
    QByteArray file = plain;
    // Iterating by non-const reference detaches `file` from `plain`, with which it shares its data
    // until the first write. `plain` therefore stays unscrambled and can be compared with what
    // arrives.
    for (char &c : file)
        c = char(dsp::ruidaScrambleByte(rig.protocol.scrambleValue, uint8_t(c)));
    const QByteArray kept = file;
    ASSERT_EQ(rig.protocol.sendJobData(file, true, false), 0);
    QByteArray arrived;
    for (const QByteArray &p : jobPackets(rig.core))
        arrived += p;
    EXPECT_EQ(arrived, plain);
    EXPECT_EQ(file, kept);
}

TEST(DspMemoryRuida, AnEncodedFileFromDiskIsSentAndStoredWhole)
{
    // The 1-Gb model's previews are the longest commands an RD job holds.
    DspPlan p;
    CutSetting *layer = p.addLayer(0, Qt::black);
    p.addSquare(layer, 0, 0, 50);
    QByteArray plain, file;
    {
        Protocol_Ruida encoder;
        encoder.model = RDC644XG_LY_1Gb;
        // The same plan is encoded twice, with the last argument choosing the scrambled file form.
        // The plain form is what the controller has to end up with, whichever form is handed over.
        ASSERT_TRUE(encoder.GenerateCuts(p.plan, p.options, plain, false));
        ASSERT_TRUE(encoder.GenerateCuts(p.plan, p.options, file, true));
    }
    // Makes sure a preview command is really in the job. Without one the transfers below could
    // pass without meeting the longest commands.
    ASSERT_GE(plain.indexOf(bytes({0xE7, 0x11})), 0);
    for (int type : {kSerial, kUdp}) {
        Dialogs dialogs;
        RuidaRig rig(type, RDC644XG_LY_1Gb);
        ASSERT_EQ(rig.protocol.sendJobData(file, true, false), 0) << type;
        QByteArray arrived;
        for (const QByteArray &packet : jobPackets(rig.core)) {
            EXPECT_TRUE(uint8_t(packet[0]) & 0x80);
            arrived += packet;
        }
        EXPECT_EQ(arrived, plain) << type;
        // The same rig now stores what it has just sent. Sending to run leaves no stored file, so
        // the upload's file is the first and only one.
        ASSERT_EQ(rig.protocol.uploadFile(file, true, false), 0) << type;
        ASSERT_EQ(rig.core.files.size(), 1);
        EXPECT_EQ(rig.core.files[0].content, plain) << type;
    }
}

TEST(DspMemoryRuida, CommandLongerThanThePacketIsRefusedBeforeAnyJobByte)
{
    // A preview block: E7 11 and 1008 operand bytes.
    QByteArray preview = bytes({0xE7, 0x11}) + QByteArray(1008, '\x01') + bytes({0xD7});
    {
        // The 1 Gb model's 1012-byte packets carry it on every link.
        Dialogs dialogs;
        RuidaRig rig(kSerial, RDC644XG_LY_1Gb);
        ASSERT_EQ(rig.protocol.sendJobData(preview, false, false), 0);
        // The command is 2 + 1008 = 1010 bytes, exactly the room in a 1012-byte packet, so it
        // fills the first packet and the end opcode D7 goes into the next.
        EXPECT_EQ(jobPackets(rig.core).value(0), preview.left(1010));
    }
    struct Case
    {
        int mtu;
        bool toMemory;
        const char *sizes; // command bytes, then the room a packet has
    };
    const Case cases[] = {
        {1000, false, "a command of 1010 bytes, but a packet on this connection carries only 998 bytes"},
        {2, true, "a packet on this connection carries only 0 bytes"},
        {1, false, "a command of 1010 bytes, but a packet on this connection carries only 0 bytes"},
    };
    for (const Case &c : cases) {
        Dialogs dialogs;
        SoundSink sound;
        RuidaRig rig(kUdp, RDC644XG_LY_1Gb);
        // The link's own limit wins over the model's 1012 when it is lower. 1000 leaves 998 bytes
        // for the job and 2 leaves none; with 1 the room must be reported as 0 and not as -1.
        rig.link.mtu = c.mtu;
        const int result = c.toMemory ? rig.protocol.uploadFile(preview, false, false)
                                      : rig.protocol.sendJobData(preview, false, false);
        EXPECT_EQ(result, 1) << c.mtu;
        EXPECT_TRUE(jobPackets(rig.core).isEmpty());
        EXPECT_TRUE(rig.messages.texts.join('\n').contains(QLatin1String(c.sizes)))
            << rig.messages.texts.join('\n').toStdString();
        // The length check comes before the name prompt, so the user is not asked to name a job
        // that cannot be sent. A refusal of this kind returns 1 and raises no failure event.
        EXPECT_TRUE(dialogs.prompts.isEmpty());
        EXPECT_EQ(sound.count(), 0);
    }
}

TEST(DspMemoryRuida, UploadPacksFixedPacketsUnderThePromptedName)
{
    Dialogs dialogs;
    RuidaRig rig(kUdp);
    rig.storeFiles(2);
    // Typed in lower case on purpose: the announce, the stored file and the remembered name must
    // all carry the upper-cased form.
    dialogs.typed = QByteArray("shop 1");
    const QByteArray job = ruidaJob(3000);
    ASSERT_EQ(rig.protocol.uploadFile(job, false, true), 0) << rig.messages.texts.join('\n').toStdString();

    ASSERT_EQ(dialogs.prompts.size(), 1);
    const TargetFilenameRequest &asked = dialogs.prompts[0];
    EXPECT_EQ(asked.title, QStringLiteral("Enter a name for the target file"));
    EXPECT_EQ(asked.label, QStringLiteral("Filename: "));
    EXPECT_EQ(asked.maxLength, 8);
    EXPECT_EQ(asked.name, QByteArray("VANTORIX"));
    EXPECT_TRUE(asked.canCheckFiles);

    // The announce, then 1022 job bytes a packet.
    const QList<QByteArray> &packets = rig.core.packets;
    const qsizetype announce = packets.indexOf(bytes({0xE8, 0x02, 0xE7, 0x01}) + "SHOP 1" + bytes({0}));
    ASSERT_GE(announce, 0);
    // The three packets after the announce are indexed below, so the list must reach at least that
    // far.
    ASSERT_GT(packets.size(), announce + 3);
    // Unlike a send to run, an upload is cut at a fixed byte count and not at command boundaries.
    // 3000 bytes go as 1022, 1022 and 956.
    EXPECT_EQ(packets[announce + 1].size(), 1022);
    EXPECT_EQ(packets[announce + 2].size(), 1022);
    EXPECT_EQ(packets[announce + 3].size(), 3000 - 2044);
    ASSERT_EQ(rig.core.files.size(), 3);
    EXPECT_EQ(rig.core.files[2].name, QByteArray("SHOP 1"));
    EXPECT_EQ(rig.core.files[2].content, job);
    EXPECT_EQ(appState().lastControllerFileName, QByteArray("SHOP 1"));
    // Run after storing: the stored file by its number.
    EXPECT_EQ(rig.core.ranFiles, QList<int>{3});
    EXPECT_TRUE(rig.messages.has("File send successful: 2 Kb @ "));
}

TEST(DspMemoryRuida, OfferedNameIsCutAndAnEmptyAnswerStillStored)
{
    struct Case
    {
        int model;
        QByteArray last;
        QByteArray offered;
    };
    const Case cases[] = {
        {RDC644XG, "ABCDEFGHIJKLMNOPQR", "ABCDEFGH"},
        {RDC8445S, "ABCDEFGHIJKLMNOPQR", "ABCDEFGHIJKLMNOP"},
        {RDC644XG, "<untitled>", "VANTORIX"},
    };
    for (const Case &c : cases) {
        Dialogs dialogs;
        RuidaRig rig(kUdp, c.model);
        appState().lastControllerFileName = c.last;
        // An engaged but empty name means that the prompt was confirmed with nothing in it. That
        // differs from an unset `typed`, which means cancelled and would store nothing.
        dialogs.typed = QByteArray();
        ASSERT_EQ(rig.protocol.uploadFile(ruidaJob(200), false, false), 0);
        ASSERT_EQ(dialogs.prompts.size(), 1);
        EXPECT_EQ(dialogs.prompts[0].name, c.offered);
        // The longer of the two limits is told from the expected name: only the RDC8445S case
        // offers more than 8 characters, so there the limit must be 16, and 8 in the other two.
        EXPECT_EQ(dialogs.prompts[0].maxLength, c.offered.size() > 8 ? 16 : 8);
        // With an empty name the announce is just its four opcode bytes and the 0 that ends the
        // name.
        EXPECT_TRUE(rig.core.packets.contains(bytes({0xE8, 0x02, 0xE7, 0x01, 0})));
        EXPECT_TRUE(rig.core.ranFiles.isEmpty()); // stored only
    }
}

TEST(DspMemoryRuida, CancelledOrUnstorableNameSendsNothing)
{
    struct Case
    {
        std::optional<QByteArray> typed;
        bool message;
    };
    const Case cases[] = {
        {std::nullopt, false},
        {QByteArray("CAF\xC9", 4), true},  // Latin-1 E acute: an opcode byte to the controller
        {QByteArray("A\x01Z", 3), true},    // a control byte
        {QByteArray("AB\0CD", 5), true},    // a 0 byte would end the name early
    };
    for (const Case &c : cases) {
        Dialogs dialogs;
        RuidaRig rig(kUdp);
        dialogs.typed = c.typed;
        EXPECT_EQ(rig.protocol.uploadFile(ruidaJob(500), false, false), 1);
        EXPECT_TRUE(jobPackets(rig.core).isEmpty());
        // jobPackets leaves out everything that starts with E8, so the announce has to be looked
        // for separately.
        for (const QByteArray &p : rig.core.packets)
            EXPECT_FALSE(p.startsWith(bytes({0xE8, 0x02})));
        EXPECT_EQ(rig.messages.texts.join('\n').contains(QLatin1String("cannot be stored")), c.message);
        EXPECT_TRUE(rig.messages.has("File upload failed"));
        // A name that was refused or never given must not become the one offered next time.
        EXPECT_TRUE(appState().lastControllerFileName.isEmpty());
    }
}

TEST(DspMemoryRuida, LowMemoryAsksOnce)
{
    // Answer 0 declines and must send nothing; answer 1 goes on and must succeed. The failure
    // event is expected once in both runs, so it belongs to the question and not to the outcome of
    // the transfer.
    for (int answer : {0, 1}) {
        Dialogs dialogs;
        SoundSink sound;
        RuidaRig rig(kUdp);
        rig.core.freeMemory = 1024;
        dialogs.answers = {answer};
        const QByteArray job = ruidaJob(3000);
        EXPECT_EQ(rig.protocol.sendJobData(job, false, false), answer ? 0 : 1);
        ASSERT_EQ(dialogs.alerts.size(), 1);
        // The sizes have one decimal here: 3000 / 1024 gives 2.9 and 1024 / 1024 gives 1.0.
        EXPECT_EQ(dialogs.alerts[0],
                  QStringLiteral("Possible low controller memory|Your file is 2.9 Kb, but your controller has only "
                                 "1.0 Kb free.  Continue?\n\n(If you are overwriting a file of the same size it "
                                 "is likely safe to ignore this)"));
        EXPECT_EQ(jobPackets(rig.core).isEmpty(), answer == 0);
        EXPECT_EQ(sound.count(), 1);
    }
}

TEST(DspMemoryRuida, FileLimitRefusesANewNameButAllowsAnOverwrite)
{
    struct Case
    {
        int model;
        int stored;
        const char *text;
    };
    const Case cases[] = {
        {RDC644XG, 99, "Your controller has 99 files stored"},
        {RDC8445S, 1000, "Your controller has 1000 files stored"},
    };
    for (const Case &c : cases) {
        {
            // With the controller exactly at its limit, one more name cannot be stored. The user
            // is told and the call returns 1, with no data sent and the stored files untouched.
            Dialogs dialogs;
            RuidaRig rig(kUdp, c.model);
            rig.storeFiles(c.stored);
            dialogs.typed = QByteArray("NEW");
            EXPECT_EQ(rig.protocol.uploadFile(ruidaJob(300), false, false), 1);
            ASSERT_EQ(dialogs.alerts.size(), 1);
            EXPECT_TRUE(dialogs.alerts[0].startsWith(QStringLiteral("Too many files|") + c.text)) << c.model;
            EXPECT_TRUE(jobPackets(rig.core).isEmpty());
            EXPECT_EQ(rig.core.files.size(), c.stored);
        }
        {
            Dialogs dialogs;
            RuidaRig rig(kUdp, c.model);
            rig.storeFiles(c.stored);
            // F5 exists, so storing it needs no additional place. The old file has to be deleted
            // before the announce because the controller is full until then.
            dialogs.typed = QByteArray("F5");
            const QByteArray job = ruidaJob(300);
            EXPECT_EQ(rig.protocol.uploadFile(job, false, false), 0) << c.model;
            ASSERT_EQ(dialogs.alerts, QStringList{"Overwrite?|File exists already - overwrite it?"});
            // E8 00 and the file's number twice, before the announce.
            const qsizetype del = rig.core.packets.indexOf(bytes({0xE8, 0x00, 0, 5, 0, 5}));
            ASSERT_GE(del, 0);
            EXPECT_LT(del, rig.core.packets.indexOf(bytes({0xE8, 0x02, 0xE7, 0x01, 'F', '5', 0})));
            ASSERT_EQ(rig.core.files.size(), c.stored);
            // The new file is appended after the deletion, so the count stays the same while F5
            // moves from fifth to last place.
            EXPECT_EQ(rig.core.files.last().name, QByteArray("F5"));
            EXPECT_EQ(rig.core.files.last().content, job);
        }
    }
}

TEST(DspMemoryRuida, OverwriteQuestionFollowsTheDefaultAndItsAnswer)
{
    for (bool byDefault : {false, true}) {
        Dialogs dialogs;
        RuidaRig rig(kUdp);
        LaserDevice device;
        device.setSettingBool("overwriteFileByDefault", byDefault);
        // The device's setting fills in the prompt's overwrite box beforehand. What counts
        // afterwards is the state the prompt hands back: ticked replaces the file without a
        // question, unticked asks once.
        rig.protocol.device = &device;
        rig.storeFiles(3);
        dialogs.typed = QByteArray("f2"); // upper-cased before the search
        dialogs.tickOverwrite = byDefault;
        dialogs.answers = {0};
        EXPECT_EQ(rig.protocol.uploadFile(ruidaJob(300), false, false), byDefault ? 0 : 1);
        EXPECT_EQ(dialogs.prompts.value(0).overwrite, byDefault);
        EXPECT_EQ(dialogs.alerts.size(), byDefault ? 0 : 1);
        // Three files in both runs for different reasons: after the declined question nothing has
        // changed, and after the overwrite one file was deleted and one added.
        EXPECT_EQ(rig.core.files.size(), 3);
    }
}

TEST(DspMemoryRuida, FailedPacketAbortsWithoutResend)
{
    struct Case
    {
        const char *what;
        bool upload;
        int dropJobPacket; // among the job packets
        bool shortWrite;
    };
    const Case cases[] = {
        {"dropped ack", false, 2, false},
        {"dropped ack in an upload", true, 1, false},
        {"short write", false, 1, true},
    };
    for (const Case &c : cases) {
        Dialogs dialogs;
        SoundSink sound;
        RuidaRig rig(kUdp);
        rig.protocol.networkTimeoutMs = 200; // the acknowledgement wait in a transfer
        const QByteArray job = ruidaJob(8000);
        // Learn where the job packets start from a run that succeeds.
        {
            // A second rig runs the same job undisturbed to find the overall index of the wanted
            // job packet, counting the packets that come before the data. The index holds for the
            // rig under test because both are set up alike and the job comes from a fixed seed.
            RuidaRig dry(kUdp);
            ASSERT_EQ(c.upload ? dry.protocol.uploadFile(job, false, false) : dry.protocol.sendJobData(job, false, false),
                      0);
            int seen = 0;
            for (int i = 0; i < dry.core.packets.size(); ++i) {
                const QByteArray &p = dry.core.packets[i];
                const bool isJob = c.upload ? (i > dry.core.packets.indexOf(bytes({0xE8, 0x02, 0xE7, 0x01}) + "JOB"
                                                                         + bytes({0})))
                                            : !isRegisterRead(p);
                // `seen` is raised after the comparison and for job packets only, so dropJobPacket
                // counts from 0: the value 2 picks the third job packet.
                if (isJob && seen++ == c.dropJobPacket) {
                    if (c.shortWrite)
                        rig.link.shortWriteAt = i;
                    else
                        rig.core.dropAckOfPacket = i;
                    break;
                }
            }
        }
        // The dry run used the same hooks, so its questions and prompts are cleared before the run
        // that is tested.
        dialogs.alerts.clear();
        dialogs.prompts.clear();
        const int result = c.upload ? rig.protocol.uploadFile(job, false, false) : rig.protocol.sendJobData(job, false, false);
        // 2 is the result when the controller or the link fails. 1 is kept for a job that was
        // turned down beforehand, by a check or by the user.
        EXPECT_EQ(result, 2) << c.what;
        EXPECT_TRUE(rig.messages.has("File send failed")) << c.what;
        EXPECT_EQ(rig.messages.has("File upload failed"), c.upload);
        EXPECT_EQ(rig.core.aborts, 1) << c.what;
        // Nothing after the failed packet but the abort.
        EXPECT_EQ(rig.core.packets.last(), bytes({0xE7, 0x00, 0xD7}));
        const int failed = c.shortWrite ? rig.link.shortWriteAt : rig.core.dropAckOfPacket;
        // Indexes 0 to `failed` make failed + 1 packets and the abort is one more. A resend or any
        // further data would raise the count.
        EXPECT_EQ(rig.core.packets.size(), failed + 2) << c.what;
        EXPECT_TRUE(rig.core.files.isEmpty());
        EXPECT_EQ(rig.protocol.jobProgress(), -1.0f);
        EXPECT_FALSE(rig.protocol.inTransfer);
        EXPECT_EQ(sound.count(), 1);
    }
}

TEST(DspMemoryRuida, BusyOrSilentControllerGivesTwoBeforeAnyJobByte)
{
    Dialogs dialogs;
    SoundSink sound;
    {
        RuidaRig rig(kUdp);
        rig.core.registers[0x0400] = int32_t(Protocol_Ruida::kStatusRunning);
        // The running state is set directly in the status register, and the send has to read it
        // before the first job byte leaves.
        EXPECT_EQ(rig.protocol.sendJobData(ruidaJob(500), false, false), 2);
        EXPECT_TRUE(jobPackets(rig.core).isEmpty());
    }
    {
        RuidaRig rig(kUdp);
        rig.core.silent = true;
        EXPECT_EQ(rig.protocol.sendJobData(ruidaJob(500), false, false), 2);
        EXPECT_TRUE(jobPackets(rig.core).isEmpty());
    }
    // A protocol that was never given a connection must fail with the same code and not reach for
    // a link.
    Protocol_Ruida bare;
    EXPECT_EQ(bare.uploadFile(ruidaJob(10), false, false), 2);
    // Three attempts have failed by now, yet just two failure events are expected.
    EXPECT_EQ(sound.count(), 2);
}

TEST(DspMemoryRuida, ListFindRunSelectAndDelete)
{
    Dialogs dialogs;
    RuidaRig rig(kUdp);
    // The third member is the file's run time in milliseconds. 61234 becomes 1:01.234, and 3723004
    // becomes 1:02:03.004 because it exceeds an hour.
    rig.core.files = {{"ALPHA", {}, 61234}, {"BETA", {}, 3723004}, {"GAMMA", {}, 5}};

    QList<ControllerFile> files;
    ASSERT_TRUE(rig.protocol.listControllerFiles(files, true));
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files[0].name, QByteArray("ALPHA"));
    EXPECT_EQ(files[0].info, QByteArray("1:01.234"));
    EXPECT_EQ(files[1].info, QByteArray("1:02:03.004"));
    EXPECT_EQ(files[2].info, QByteArray("0:00.005"));
    EXPECT_EQ(dialogs.windows.value(0), QStringLiteral("Getting file list... 10000 1"));
    files.clear();
    ASSERT_TRUE(rig.protocol.listControllerFiles(files, false));
    // Times are fetched on request; with false the info field stays empty.
    EXPECT_TRUE(files[1].info.isEmpty());

    int index = -1;
    ASSERT_TRUE(rig.protocol.findControllerFile("GAMMA", index));
    EXPECT_EQ(index, 2);
    ASSERT_TRUE(rig.protocol.findControllerFile("DELTA", index));
    // The return value says whether the search could be made, and the index says what it found. A
    // name that is not there gives true with -1, so callers have to check both.
    EXPECT_EQ(index, -1);

    rig.core.packets.clear();
    EXPECT_TRUE(rig.protocol.runControllerFileByName("BETA"));
    EXPECT_TRUE(rig.protocol.estimateFileTimeByName("GAMMA"));
    EXPECT_TRUE(rig.protocol.runControllerFileByIndex(0));
    EXPECT_FALSE(rig.protocol.runControllerFileByName("DELTA"));
    EXPECT_FALSE(rig.protocol.controllerFileOpA("BETA", false)); // no operation behind it
    // Indexes count from 0 and the numbers in the packets from 1: BETA is index 1 and goes out as
    // 00 02. The opcode pair E8 03 runs a file and E8 04 selects it for the time estimate.
    EXPECT_TRUE(rig.core.packets.contains(bytes({0xE8, 0x03, 0x00, 0x02})));
    EXPECT_TRUE(rig.core.packets.contains(bytes({0xE8, 0x04, 0x00, 0x03})));
    EXPECT_EQ(rig.core.ranFiles, QList<int>({2, 1}));
    EXPECT_EQ(rig.core.selectedFiles, QList<int>{3});

    EXPECT_TRUE(rig.protocol.deleteControllerFileByName("ALPHA"));
    // The deletion carries the same number twice for a single file. Deleting everything, further
    // down, sends 0 in both places.
    EXPECT_TRUE(rig.core.packets.contains(bytes({0xE8, 0x00, 0x00, 0x01, 0x00, 0x01})));
    EXPECT_TRUE(dialogs.windows.contains(QStringLiteral("Waiting for file deletion... 1000 1")));
    ASSERT_EQ(rig.core.files.size(), 2);
    EXPECT_EQ(rig.core.files[0].name, QByteArray("BETA"));
    EXPECT_FALSE(rig.protocol.deleteControllerFileByName("ALPHA"));
    EXPECT_TRUE(rig.protocol.deleteAllControllerFiles());
    EXPECT_EQ(rig.core.packets.last(), bytes({0xE8, 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_TRUE(rig.core.files.isEmpty());

    // An empty controller lists nothing, and a list that stops answering
    // ends there.
    files.clear();
    ASSERT_TRUE(rig.protocol.listControllerFiles(files, true));
    EXPECT_TRUE(files.isEmpty());
    // The count register claims four files while the fake holds one. The listing must keep the one
    // name it got and still report success.
    rig.core.registers[0x0405] = 4;
    rig.core.files = {{"ONE", {}, 0}};
    ASSERT_TRUE(rig.protocol.listControllerFiles(files, false));
    EXPECT_EQ(files.size(), 1);
}

// The controller reports a running job: no stored file is started or
// selected over it, as none is deleted and no job is sent; once it is idle
// the same commands go.
TEST(DspMemoryRuida, NoStoredFileStartsOverARunningJob)
{
    Dialogs dialogs;
    RuidaRig rig(kUdp);
    rig.storeFiles(3);
    rig.core.busy = true;
    // The refusal must cover calls by index and by name alike, and the estimate too, since
    // estimating selects a file on the controller.
    EXPECT_FALSE(rig.protocol.runControllerFileByIndex(1));
    EXPECT_FALSE(rig.protocol.runControllerFileByName("F3"));
    EXPECT_FALSE(rig.protocol.estimateFileTimeByIndex(1));
    EXPECT_FALSE(rig.protocol.deleteControllerFileByIndex(1));
    EXPECT_TRUE(rig.core.ranFiles.isEmpty());
    EXPECT_TRUE(rig.core.selectedFiles.isEmpty());
    EXPECT_EQ(rig.core.files.size(), 3);
    rig.core.busy = false;
    EXPECT_TRUE(rig.protocol.runControllerFileByIndex(1));
    EXPECT_TRUE(rig.protocol.estimateFileTimeByIndex(2));
    EXPECT_EQ(rig.core.ranFiles, QList<int>{2});
    EXPECT_EQ(rig.core.selectedFiles, QList<int>{3});
}

// The file count is a wide register: a garbage count (100 000) is read as
// the most files the model stores, and the listing's window can be
// cancelled, keeping the names read so far. The fake stops answering after
// 1 200 names, so a listing that believed the count would end there.
TEST(DspMemoryRuida, AGarbageFileCountIsBoundedAndTheListingCancels)
{
    for (const auto &[model, limit] : {std::pair{int(RDC644XG), 99}, std::pair{int(RDC8445S), 1000}}) {
        SCOPED_TRACE(model);
        Dialogs dialogs;
        RuidaRig rig(kUdp, model);
        // Kept short so that an answer that never comes costs little time.
        rig.protocol.ackWaitMs = 50;
        // More files than either limit, so a listing that stops at 99 or 1000 does so because of
        // the limit and not because the fake has run out of names.
        rig.storeFiles(1200);
        rig.core.registers[0x0405] = 100000;
        QList<ControllerFile> files;
        ASSERT_TRUE(rig.protocol.listControllerFiles(files, false));
        ASSERT_EQ(files.size(), limit);
        EXPECT_EQ(files.last().name, "F" + QByteArray::number(limit));
        EXPECT_EQ(dialogs.windows.value(0), QStringLiteral("Getting file list... 10000 1"));
        // Found by name within the same bound.
        int index = 0;
        // F1100 does exist in the fake but lies beyond both limits, so the search must end without
        // it instead of reading on.
        ASSERT_TRUE(rig.protocol.findControllerFile("F1100", index));
        EXPECT_EQ(index, -1);

        // Cancel pressed as the tenth name is about to be read.
        int steps = 0;
        // Becomes true at the tenth update and not before. The update comes ahead of the read, so
        // nine names are in when the listing stops.
        dialogs.onValue = [&](int) { dialogs.cancel = ++steps == 10; };
        files.clear();
        ASSERT_TRUE(rig.protocol.listControllerFiles(files, false));
        ASSERT_EQ(files.size(), 9);
        EXPECT_EQ(files.last().name, QByteArray("F9"));
        dialogs.cancel = false;
    }
}

// While its progress window is up (a listing, a send, a deletion's wait)
// the window's events run in its updates, and so does the name prompt's:
// the machine counts as in use, and not once the operation is over.
TEST(DspMemoryRuida, TheMachineIsInUseWhileItsProgressWindowOrPromptIsUp)
{
    Dialogs dialogs;
    RuidaRig rig(kUdp);
    rig.storeFiles(3);
    QList<bool> inUse;
    // Samples the in-use state from inside the progress updates, the point where window events
    // could start another operation on the same machine.
    dialogs.onValue = [&](int) { inUse << rig.protocol.isTransferring(); };
    const struct
    {
        const char *name;
        std::function<bool()> run;
    } operations[] = {
        {"list", [&] { QList<ControllerFile> files; return rig.protocol.listControllerFiles(files, true); }},
        {"send", [&] { return rig.protocol.sendJobData(ruidaJob(5000), false, false) == 0; }},
        {"delete", [&] { return rig.protocol.deleteControllerFileByIndex(0); }},
    };
    for (const auto &op : operations) {
        SCOPED_TRACE(op.name);
        inUse.clear();
        ASSERT_TRUE(op.run());
        // Without at least one sample the check that follows would pass without having tested
        // anything.
        ASSERT_FALSE(inUse.isEmpty());
        EXPECT_FALSE(inUse.contains(false));
        EXPECT_FALSE(rig.protocol.isTransferring());
    }
    bool promptInUse = false;
    // Replaces the hook of the Dialogs object so that the state is sampled while the prompt is up.
    // The destructor of `dialogs` clears this one as well.
    setTargetFilenameHook([&](TargetFilenameRequest &r) {
        promptInUse = rig.protocol.isTransferring();
        r.name = "STORED";
        return true;
    });
    EXPECT_EQ(rig.protocol.uploadFile(ruidaJob(500), false, false), 0);
    EXPECT_TRUE(promptInUse);
    EXPECT_FALSE(rig.protocol.isTransferring());
}

TEST(DspMemoryRuida, DeletionWaitEndsFalseOnTimeOutCancelOrLostLink)
{
    struct Case
    {
        const char *what;
        int busyPackets;
        int limitMs;
        bool cancel;
        bool dropLink;
        bool result;
    };
    // busyPackets sets how long the fake stays busy after a deletion. With 1 it recovers within
    // the wait; with 1000 it outlasts the test, so the wait must end by its limit of 100 ms, by
    // cancel or by the closed link.
    const Case cases[] = {
        {"answers again", 1, 5000, false, false, true},
        {"never answers", 1000, 100, false, false, false},
        {"cancelled", 1000, 5000, true, false, false},
        {"link lost", 1000, 5000, false, true, false},
    };
    for (const Case &c : cases) {
        Dialogs dialogs;
        RuidaRig rig(kUdp);
        rig.storeFiles(2);
        rig.core.busyAfterDelete = c.busyPackets;
        rig.protocol.deletionWaitLimitMs = c.limitMs;
        dialogs.cancel = c.cancel;
        if (c.dropLink)
            dialogs.onValue = [&rig](int v) {
                // Closes the link about halfway through the window's range of 1000, so it is lost
                // during the wait and not before the deletion was sent.
                if (v == 501)
                    rig.link.close();
            };
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(rig.protocol.deleteControllerFileByIndex(1), c.result) << c.what;
        EXPECT_LT(timer.elapsed(), 10000);
        // The file is gone in all four cases. A false result means that the controller was not
        // seen to be ready again, not that the file is still there.
        EXPECT_EQ(rig.core.files.size(), 1);
    }
}

namespace {

// The shared rig, with the messages kept.
template <class P>
struct XorRig : dsptest::XorRig<P>
{
    // The base class depends on the template parameter, so `protocol` has to be reached through
    // `this`. The body runs after `messages` is constructed, which makes its address fit to hand
    // out here.
    XorRig(DspFamily f, int type) : dsptest::XorRig<P>(f, type) { this->protocol.msgCallback = &messages; }
    Messages messages;
};

// Operands below 0x80 between opcodes, ending with the Trocen end byte D0.
QByteArray trocenJob(int size)
{
    // Four fixed bytes come first, then A1 at every fifth position with small operands between: A1
    // 01 02 03 04 A1 and so on. From size 5 upwards the length is exact.
    QByteArray job = bytes({0xD8, 0x12, 0xD8, 0x00});
    for (int i = 0; job.size() < size - 1; ++i)
        job.append(char(i % 5 == 0 ? 0xA1 : i & 0x7F));
    job.append(char(0xD0));
    return job;
}

// An OUT job: E2 with its length field, the program tag, a body.
QByteArray outJob(int size)
{
    QByteArray job = bytes({0xE2});
    // The bytes before the body add up to 20: E2, five bytes of length, E2 01, the eight-byte tag
    // and four more. The length field therefore holds what follows, 2480 for a job of 2500 bytes.
    // The tag starts at offset 8, where the transfer puts the file name.
    dsp::append35(job, size - 20, dsp::kMask35Topwisdom);
    job += bytes({0xE2, 0x01}) + QByteArray("Vantorix") + bytes({0, 0xC5, 0, 0});
    for (int i = 0; job.size() < size - 1; ++i)
        job.append(char(i % 7 == 0 ? 0xA0 : i & 0x7F));
    job.append(char(0xD0));
    return job;
}

} // namespace

TEST(DspMemoryTrocen, SendAndUploadArriveWholeWithTheLinksFraming)
{
    for (int type : {kUdp, kLibusb}) {
        Dialogs dialogs;
        XorRig<Protocol_Trocen> rig(DspFamily::Trocen, type);
        // Protocol and fake must share the value, or the fake would store garbled bytes and the
        // content comparison below would fail.
        rig.protocol.setScrambleValue(0x3C);
        rig.core.scrambleValue = 0x3C;
        const QByteArray job = trocenJob(2500);
        QByteArray file = job;
        dsp::xorUnscramble(0x3C, file); // XOR both ways: the file form
        ASSERT_EQ(rig.protocol.sendJobData(file, true, false), 0) << type;
        ASSERT_EQ(rig.core.files.size(), 1);
        // A Trocen send to run also leaves a file on the controller, under a fixed name and
        // without a prompt. The uploads that follow are therefore files 2 and 3.
        EXPECT_EQ(rig.core.files[0].name, QByteArray("VANTOR"));
        EXPECT_EQ(rig.core.files[0].content, job);
        EXPECT_EQ(rig.core.jobStarts, 1);
        // Over UDP the three data packets are numbered from 1; over USB none carries a counter.
        EXPECT_EQ(rig.core.dataCounters, type == kUdp ? QList<uint16_t>({1, 2, 3}) : QList<uint16_t>{});
        EXPECT_TRUE(dialogs.prompts.isEmpty());
        EXPECT_TRUE(rig.messages.has("File send successful: 2 Kb @ "));

        dialogs.typed = QByteArray("a name");
        ASSERT_EQ(rig.protocol.uploadFile(job, false, false), 0);
        ASSERT_EQ(dialogs.prompts.size(), 1);
        EXPECT_EQ(dialogs.prompts[0].maxLength, 12);
        // By name this controller cannot be searched, so the prompt must not offer to check for an
        // existing file.
        EXPECT_FALSE(dialogs.prompts[0].canCheckFiles);
        EXPECT_EQ(rig.core.files.value(1).name, QByteArray("A NAME"));
        EXPECT_EQ(rig.core.jobStarts, 1); // stored only
        EXPECT_TRUE(rig.messages.has("File upload succeeded"));
        // Run afterwards, the last flag: stored, then started.
        dialogs.typed = QByteArray("next");
        ASSERT_EQ(rig.protocol.uploadFile(job, false, true), 0);
        EXPECT_EQ(rig.core.files.value(2).name, QByteArray("NEXT"));
        EXPECT_EQ(rig.core.jobStarts, 2);
    }
}

TEST(DspMemoryTrocen, TransferPacketsGetTwoTriesOverUdpAndCancelSendsNothing)
{
    const QByteArray job = trocenJob(2500);
    {
        Dialogs dialogs;
        XorRig<Protocol_Trocen> rig(DspFamily::Trocen, kUdp);
        rig.protocol.networkTimeoutMs = 150;
        // Packets: the status read, the announce, then data.
        rig.core.dropAckOfPacket = 3;
        ASSERT_EQ(rig.protocol.sendJobData(job, false, false), 0);
        EXPECT_EQ(rig.core.packets[3], rig.core.packets[4]); // the same packet again
        EXPECT_EQ(rig.core.dataCounters, QList<uint16_t>({1, 2, 3}));
        EXPECT_EQ(rig.core.files.value(0).content, job);
    }
    {
        Dialogs dialogs;
        SoundSink sound;
        XorRig<Protocol_Trocen> rig(DspFamily::Trocen, kUdp);
        rig.protocol.networkTimeoutMs = 150;
        rig.core.dropAcksFrom = 3;
        EXPECT_EQ(rig.protocol.sendJobData(job, false, false), 2);
        // Indexes 0 to 3 and one repeat make five packets. No abort or start follows the second
        // failure.
        EXPECT_EQ(rig.core.packets.size(), 5); // two tries, then nothing more
        EXPECT_TRUE(rig.messages.has("File send failed"));
        EXPECT_EQ(rig.core.jobStarts, 0);
        EXPECT_EQ(sound.count(), 1);
    }
    Dialogs dialogs;
    dialogs.typed.reset();
    XorRig<Protocol_Trocen> rig(DspFamily::Trocen, kUdp);
    EXPECT_EQ(rig.protocol.uploadFile(job, false, false), 1);
    EXPECT_EQ(rig.core.packets.size(), 1); // the status read only
}

TEST(DspMemoryTrocen, ListReadsBatchesAndAMissingRecordGetsNoName)
{
    for (int type : {kUdp, kLibusb}) {
        Dialogs dialogs;
        XorRig<Protocol_Trocen> rig(DspFamily::Trocen, type);
        for (int i = 1; i <= 45; ++i)
            rig.core.files.append({"T" + QByteArray::number(i), {}, 0});
        rig.core.files[1].name = "TWELVE CHARS"; // fills the whole field
        // Numbers as the controller counts them, so the gaps show up at indexes 2 and 43, one in
        // each batch.
        rig.core.unlistedFiles = {3, 44};
        QList<ControllerFile> files;
        ASSERT_TRUE(rig.protocol.listControllerFiles(files, true)) << type;
        ASSERT_EQ(files.size(), 45);
        EXPECT_EQ(files[0].name, QByteArray("T1"));
        EXPECT_EQ(files[1].name, QByteArray("TWELVE CHARS"));
        // The name before it fills all 12 bytes and has no terminating 0, so a reader that reused
        // the old record or ran past the field would show that name here.
        EXPECT_TRUE(files[2].name.isEmpty()); // not "TWELVE CHARS"
        EXPECT_EQ(files[3].name, QByteArray("T4"));
        EXPECT_EQ(files[39].name, QByteArray("T40"));
        EXPECT_EQ(files[40].name, QByteArray("T41")); // second batch
        EXPECT_TRUE(files[43].name.isEmpty());
        EXPECT_EQ(files[44].name, QByteArray("T45"));
        EXPECT_TRUE(files[0].info.isEmpty());
        // The count read, then batches of 40 and 5 requests.
        ASSERT_EQ(rig.core.packets.size(), 3);
        EXPECT_EQ(rig.core.packets[0], bytes({0xD7, 0x00, 0x04, 0x05}));
        // A batch packs 40 requests of four bytes into one packet of 160 bytes. The next packet
        // begins with the request for file 41.
        EXPECT_EQ(rig.core.packets[1].size(), 40 * 4);
        EXPECT_EQ(rig.core.packets[2].left(4), bytes({0xE7, 0x01, 0x00, 41}));
        EXPECT_EQ(dialogs.windows.value(0), QStringLiteral("Getting file list... 10000 1"));
    }
}

// A batch's wait ends once its last file's record is in, not at the end of
// the reply window (made a minute long here: one window waited out would
// show). The reply comes in pieces as a stream hands it over, cut across
// record headers and names. Cancel in the progress window keeps what was
// read.
TEST(DspMemoryTrocen, ListEndsEachBatchWithItsLastRecordAndCancelKeepsTheNamesRead)
{
    for (int type : {kUdp, kLibusb}) {
        SCOPED_TRACE(type);
        Dialogs dialogs;
        XorRig<Protocol_Trocen> rig(DspFamily::Trocen, type);
        rig.protocol.usbReplyWaitMs = 60000;
        rig.protocol.ackWaitMs = 60000;
        // Pieces of 7 bytes fall across record boundaries, so the reader has to collect them. UDP
        // is left out because a datagram arrives whole.
        if (type != kUdp)
            rig.link.replyPieceBytes = 7;
        for (int i = 1; i <= 400; ++i)
            rig.core.files.append({"N" + QByteArray::number(i), {}, 0});
        rig.core.files[39].name = "TWELVE CHARS"; // a batch's last name fills the field
        QList<ControllerFile> files;
        QElapsedTimer timer;
        timer.start();
        ASSERT_TRUE(rig.protocol.listControllerFiles(files, false));
        // Waiting out a single reply window would take 60 seconds, so staying below 20 proves that
        // all ten batches ended early.
        EXPECT_LT(timer.elapsed(), 20000);
        ASSERT_EQ(files.size(), 400);
        EXPECT_EQ(files[0].name, QByteArray("N1"));
        EXPECT_EQ(files[39].name, QByteArray("TWELVE CHARS"));
        EXPECT_EQ(files[40].name, QByteArray("N41"));
        EXPECT_EQ(files[399].name, QByteArray("N400"));
        EXPECT_EQ(rig.core.packets.size(), 11); // the count and ten batches
        EXPECT_EQ(dialogs.windows.value(0), QStringLiteral("Getting file list... 10000 1"));

        // Cancel pressed while the fourth batch is about to go.
        int batches = 0;
        dialogs.onValue = [&](int) { dialogs.cancel = ++batches == 4; };
        rig.core.packets.clear();
        files.clear();
        ASSERT_TRUE(rig.protocol.listControllerFiles(files, false));
        // Three batches of 40 were read before the cancel. Together with the count read that makes
        // the four packets checked below.
        ASSERT_EQ(files.size(), 120);
        EXPECT_EQ(files[119].name, QByteArray("N120"));
        EXPECT_EQ(rig.core.packets.size(), 4);
        dialogs.cancel = false;
    }
}

// Each file command goes once the status read says no job runs; while one
// runs, nothing is started or deleted.
TEST(DspMemoryTrocen, FileCommands)
{
    XorRig<Protocol_Trocen> rig(DspFamily::Trocen, kUdp);
    rig.core.files = {{"A", {}, 0}, {"B", {}, 0}};
    const QByteArray status = bytes({0xD7, 0x00, 0x06, 0x51});
    EXPECT_TRUE(rig.protocol.runControllerFileByIndex(1));
    EXPECT_TRUE(rig.protocol.deleteControllerFileByIndex(0));
    // Commands come in pairs here: the status read, then the command itself. Indexes 1, 3 and 5
    // are therefore the run, the deletion and the deletion of all files.
    EXPECT_EQ(rig.core.packets.value(0), status);
    EXPECT_EQ(rig.core.packets.value(1), bytes({0xE7, 0x03, 0x00, 0x02}));
    EXPECT_EQ(rig.core.packets.value(2), status);
    EXPECT_EQ(rig.core.packets.value(3), bytes({0xE7, 0x00, 0x00, 0x01, 0x00, 0x01}));
    EXPECT_EQ(rig.core.files.size(), 1);
    EXPECT_TRUE(rig.protocol.deleteAllControllerFiles());
    EXPECT_EQ(rig.core.packets.value(5), bytes({0xE7, 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_TRUE(rig.core.files.isEmpty());
    // By name the controller cannot be asked.
    EXPECT_FALSE(rig.protocol.runControllerFileByName("A"));
    EXPECT_FALSE(rig.protocol.deleteControllerFileByName("A"));
    EXPECT_FALSE(rig.protocol.controllerFileOpA("A", false));
    // The three calls by name must fail without even a status read, so the count stays at six.
    EXPECT_EQ(rig.core.packets.size(), 6);

    // A running job: the status read only.
    rig.core.files = {{"A", {}, 0}, {"B", {}, 0}};
    rig.core.busy = true;
    rig.core.packets.clear();
    // The run from the first half is still recorded and would hide whether the refused one got
    // through.
    rig.core.ranFiles.clear();
    EXPECT_FALSE(rig.protocol.runControllerFileByIndex(1));
    EXPECT_FALSE(rig.protocol.deleteControllerFileByIndex(0));
    EXPECT_FALSE(rig.protocol.deleteAllControllerFiles());
    EXPECT_EQ(rig.core.packets, QList<QByteArray>(3, status));
    EXPECT_TRUE(rig.core.ranFiles.isEmpty());
    EXPECT_EQ(rig.core.files.size(), 2);
}

// Over USB or serial a batch's reply ends at its last name, and the
// controller's zero padding after it may still be in the link: it is no
// part of the next command's reply. Listed twice, the padded reply coming
// in pieces.
TEST(DspMemoryTrocen, PaddingLeftByAListingIsNoPartOfTheNextReply)
{
    Dialogs dialogs;
    XorRig<Protocol_Trocen> rig(DspFamily::Trocen, kLibusb);
    rig.link.replyPieceBytes = 7;
    // Zero bytes that follow a reply's last name. With 45 files there are two batches, so
    // leftovers can disturb the second batch as well as the second pass.
    rig.core.listPadding = 64;
    for (int i = 1; i <= 45; ++i)
        rig.core.files.append({"P" + QByteArray::number(i), {}, 0});
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        QList<ControllerFile> files;
        ASSERT_TRUE(rig.protocol.listControllerFiles(files, false));
        ASSERT_EQ(files.size(), 45);
        EXPECT_EQ(files[0].name, QByteArray("P1"));
        EXPECT_EQ(files[40].name, QByteArray("P41"));
        EXPECT_EQ(files[44].name, QByteArray("P45"));
    }
    // And a command after it reads its own reply.
    uint32_t word = 7;
    ASSERT_TRUE(rig.protocol.readStatusWord(word));
    EXPECT_EQ(word, 0u);
}

// TopWisdom's controller has no status word to ask: the protocol's own
// busy state keeps a stored file from starting, or being deleted, over a
// running job.
TEST(DspMemoryTopwisdom, NoStoredFileStartsWhileTheProtocolIsBusy)
{
    // Overrides the protocol's busy state with a switch, starting as busy, so the guard on the
    // file commands is tested without a job having to be started first.
    struct BusyTopwisdom : Protocol_Topwisdom
    {
        bool isBusy() const override { return busy; }
        bool busy = true;
    };
    Dialogs dialogs;
    XorRig<BusyTopwisdom> rig(DspFamily::Topwisdom, kLibusb);
    rig.core.files = {{"CUTOUT", {}, 0}, {"PLATE", {}, 0}};
    EXPECT_FALSE(rig.protocol.runControllerFileByIndex(1));
    EXPECT_FALSE(rig.protocol.deleteControllerFileByIndex(0));
    EXPECT_FALSE(rig.protocol.deleteAllControllerFiles());
    EXPECT_TRUE(rig.core.ranFiles.isEmpty());
    EXPECT_EQ(rig.core.files.size(), 2);
    rig.protocol.busy = false;
    EXPECT_TRUE(rig.protocol.runControllerFileByIndex(1));
    EXPECT_EQ(rig.core.ranFiles, QList<int>{2});
}

// The listing asks index after index: its window can be cancelled, and the
// names read so far are kept.
TEST(DspMemoryTopwisdom, TheListingCancelsAndKeepsTheNamesRead)
{
    Dialogs dialogs;
    XorRig<Protocol_Topwisdom> rig(DspFamily::Topwisdom, kLibusb);
    for (int i = 1; i <= 50; ++i)
        rig.core.files.append({"T" + QByteArray::number(i), {}, 0});
    int steps = 0;
    // The listing has to stop at the tenth update, before the tenth name is read, so nine names
    // remain.
    dialogs.onValue = [&](int) { dialogs.cancel = ++steps == 10; };
    QList<ControllerFile> files;
    ASSERT_TRUE(rig.protocol.listControllerFiles(files, false));
    ASSERT_EQ(files.size(), 9);
    EXPECT_EQ(files.last().name, QByteArray("T9"));
    EXPECT_EQ(dialogs.windows.value(0), QStringLiteral("Getting file list... 16384 1"));
}

namespace {

bool isStatusRead(const QByteArray &packet)
{
    return packet == bytes({0xD7, 0x00, 0x06, 0x51});
}

// A job this program started holds the head: moves, jogs, Home, a frame and
// another start all wait for its end, and nothing of them reaches the
// controller. Trocen's status word tells the end; TopWisdom tells none, so
// there only a stop ends the job.
template <class P>
void startedJobHoldsTheHead(DspFamily family, const QByteArray &job)
{
    const bool trocen = family == DspFamily::Trocen;
    Dialogs dialogs;
    dialogs.typed = QByteArray("job");
    SoundSink sound;
    XorRig<P> rig(family, kLibusb);
    P &p = rig.protocol;
    // busyPollMs is set for Trocen alone. The branch is not compiled for other protocols, so they
    // need no such member. With 0 a change of the fake's busy flag must show at the next isBusy
    // call.
    if constexpr (std::is_same_v<P, Protocol_Trocen>)
        p.busyPollMs = 0;
    EXPECT_FALSE(p.isBusy());
    ASSERT_EQ(p.sendJobData(job, false, false), 0);
    ASSERT_EQ(rig.core.jobStarts, 1);
    rig.core.busy = true; // Trocen's status word: running
    EXPECT_TRUE(p.isBusy());

    rig.core.packets.clear();
    EXPECT_FALSE(p.JogXY(5, 5, 10, 0, Relative));
    EXPECT_FALSE(p.JogXY(5, 5, 10, 0, Machine));
    EXPECT_FALSE(p.jog('X', 1, 10));
    EXPECT_FALSE(p.home(10));
    EXPECT_FALSE(p.frame({Point2(0, 0), Point2(10, 0), Point2(10, 10)}, FrameOptions{}, 10, 0, false, false));
    // What matters is that the start is refused, so any result but 0 will do here.
    EXPECT_NE(p.sendJobData(job, false, false), 0);
    EXPECT_EQ(rig.core.jobStarts, 1);
    // Asking for the status is allowed while the job runs. Any other packet would mean that part
    // of a move, frame or job had reached the controller.
    for (const QByteArray &packet : rig.core.packets)
        EXPECT_TRUE(isStatusRead(packet)) << packet.toHex().toStdString();
    EXPECT_TRUE(p.isBusy());

    // The job over: the status word says so, or a stop is sent.
    rig.core.busy = false;
    if (trocen) {
        EXPECT_FALSE(p.isBusy());
    } else {
        // The fake is idle already, but this protocol has no way to learn it. It goes on refusing
        // until stop is called, which is also what the user has to do.
        EXPECT_TRUE(p.isBusy());
        ASSERT_TRUE(p.stop());
        EXPECT_FALSE(p.isBusy());
    }
    rig.core.packets.clear();
    // Shows that the hold is really released: the jog refused before is now accepted and produces
    // a packet.
    EXPECT_TRUE(p.JogXY(5, 5, 10, 0, Machine));
    EXPECT_EQ(rig.core.packets.isEmpty(), false);
}

} // namespace

TEST(DspMemoryXor, AStartedJobHoldsMovesFramesAndAnotherStartUntilItsEnd)
{
    {
        SCOPED_TRACE("Trocen");
        startedJobHoldsTheHead<Protocol_Trocen>(DspFamily::Trocen, trocenJob(600));
    }
    {
        SCOPED_TRACE("TopWisdom");
        startedJobHoldsTheHead<Protocol_Topwisdom>(DspFamily::Topwisdom, outJob(600));
    }
}

TEST(DspMemoryTopwisdom, NameGoesIntoTheHeaderAndASendOrRunAfterStartsTheJob)
{
    Dialogs dialogs;
    SoundSink sound;
    XorRig<Protocol_Topwisdom> rig(DspFamily::Topwisdom, kLibusb);
    rig.protocol.setScrambleValue(0x21);
    rig.core.scrambleValue = 0x21;
    const QByteArray job = outJob(2500);
    dialogs.typed = QByteArray("shop");
    ASSERT_EQ(rig.protocol.sendJobData(job, false, false), 0);
    ASSERT_EQ(dialogs.prompts.size(), 1);
    EXPECT_EQ(dialogs.prompts[0].maxLength, 8);
    EXPECT_EQ(dialogs.prompts[0].name, QByteArray("VANTORIX"));
    ASSERT_EQ(rig.core.files.size(), 1);
    EXPECT_EQ(rig.core.files[0].name, QByteArray("SHOP"));
    QByteArray named = job;
    // The name takes the eight bytes of the tag at offset 8 and is filled up with zeros, so no
    // letters of the old tag remain after SHOP. The rest of the job must arrive unchanged.
    named.replace(8, 8, QByteArray("SHOP") + QByteArray(4, '\0'));
    EXPECT_EQ(rig.core.files[0].content, named);
    EXPECT_EQ(rig.core.packets.value(0).size(), 998);
    EXPECT_EQ(rig.core.jobStarts, 1);
    EXPECT_TRUE(rig.messages.has("File send successful: 2 Kb @ "));

    // Storing without starting is accepted although the first job still counts as running. Only a
    // start has to wait for the stop further down.
    ASSERT_EQ(rig.protocol.uploadFile(job, false, false), 0);
    EXPECT_EQ(rig.core.jobStarts, 1);
    EXPECT_TRUE(rig.messages.has("File upload succeeded"));
    // Run afterwards, the last flag: stored, then started, once the first
    // job was stopped (the controller never reports its end).
    ASSERT_TRUE(rig.protocol.stop());
    dialogs.typed = QByteArray("next");
    ASSERT_EQ(rig.protocol.uploadFile(job, false, true), 0);
    EXPECT_EQ(rig.core.files.last().name, QByteArray("NEXT"));
    EXPECT_EQ(rig.core.jobStarts, 2);

    dialogs.typed.reset();
    rig.core.packets.clear();
    EXPECT_EQ(rig.protocol.uploadFile(job, false, false), 1);
    EXPECT_TRUE(rig.core.packets.isEmpty());
    // Too short to hold a header: refused, nothing sent.
    dialogs.typed = QByteArray("X");
    // Twelve bytes end inside the eight-byte name field, so the name could not be written. This is
    // a refusal with result 1, and like the cancelled prompt it raises no failure event.
    EXPECT_EQ(rig.protocol.sendJobData(job.left(12), false, false), 1);
    EXPECT_TRUE(rig.core.packets.isEmpty());
    EXPECT_EQ(sound.count(), 0);
}

TEST(DspMemoryTopwisdom, ListRunAndDeleteAll)
{
    Dialogs dialogs;
    XorRig<Protocol_Topwisdom> rig(DspFamily::Topwisdom, kLibusb);
    rig.core.files = {{"CUTOUT", {}, 1500}, {"PLATE", {}, 3600000}, {"LOGO", {}, 0}};
    QList<ControllerFile> files;
    ASSERT_TRUE(rig.protocol.listControllerFiles(files, false));
    ASSERT_EQ(files.size(), 3);
    // The fake holds the name without a dot, and the listing shows it with one before OUT.
    EXPECT_EQ(files[0].name, QByteArray("CUT.OUT"));
    EXPECT_EQ(files[0].info, QByteArray("0:01.500")); // times always
    EXPECT_EQ(files[1].info, QByteArray("1:00:00.000"));
    EXPECT_EQ(rig.core.packets.value(0), bytes({0xE1, 0x01, 0x00, 0x00}));
    EXPECT_EQ(rig.core.packets.value(1), bytes({0xE1, 0x06, 0x00, 0x00}));

    rig.core.packets.clear();
    EXPECT_TRUE(rig.protocol.runControllerFileByName("PLATE"));
    EXPECT_FALSE(rig.protocol.runControllerFileByName("NONE"));
    // PLATE is the second file, so the run command carries 00 02. The unknown name starts nothing.
    EXPECT_EQ(rig.core.ranFiles, QList<int>{2});
    EXPECT_TRUE(rig.core.packets.contains(bytes({0xE1, 0x03, 0x00, 0x02})));

    // The started file runs until it is stopped: nothing is deleted under it.
    EXPECT_FALSE(rig.protocol.deleteAllControllerFiles());
    EXPECT_EQ(rig.core.files.size(), 3);
    ASSERT_TRUE(rig.protocol.stop());
    EXPECT_TRUE(rig.protocol.deleteAllControllerFiles());
    EXPECT_TRUE(rig.core.files.isEmpty());
    EXPECT_TRUE(dialogs.windows.contains(QStringLiteral("Deleting all files... 3 0")));
    // From the last file to the first.
    QList<QByteArray> deletes;
    for (const QByteArray &p : rig.core.packets) {
        if (p.startsWith(bytes({0xE1, 0x00})))
            deletes << p;
    }
    // Deleting from the end keeps the remaining numbers valid. Going upwards, removing file 1
    // would turn file 2 into file 1, and the next deletion would hit the wrong file.
    EXPECT_EQ(deletes, QList<QByteArray>({bytes({0xE1, 0, 0, 3, 0, 3}), bytes({0xE1, 0, 0, 2, 0, 2}),
                                          bytes({0xE1, 0, 0, 1, 0, 1})}));
}

TEST(DspMemory, AxisListsPerFamily)
{
    // Setting numbers as a controller might report them, with 0x10 belonging to no axis. The map
    // is sorted by key, so the expected axis letters come in alphabetical order.
    QMap<int, double> settings{{0x21, 1}, {0x31, 1}, {0x41, 1}, {0x51, 1}, {0x61, 1}, {0x10, 1}};
    const QMap<char, int> ruida = TestRuida().axisSettingNumbers(settings);
    EXPECT_EQ(ruida.keys(), QList<char>({'U', 'X', 'Y', 'Z'}));
    EXPECT_EQ(ruida.value('U'), 0x51);
    const QMap<char, int> topwisdom = Protocol_Topwisdom().axisSettingNumbers(settings);
    // TopWisdom alone maps 0x61 to a V axis; the other two families ignore that number.
    EXPECT_EQ(topwisdom.keys(), QList<char>({'U', 'V', 'X', 'Y', 'Z'}));
    EXPECT_EQ(topwisdom.value('V'), 0x61);
    EXPECT_EQ(Protocol_Trocen().axisSettingNumbers(settings).keys(), QList<char>({'U', 'X', 'Y', 'Z'}));
    // Only what the controller reported.
    settings.remove(0x41);
    // Without 0x41 the Z axis disappears from the list while the other axes keep their places.
    EXPECT_EQ(Protocol_Trocen().axisSettingNumbers(settings).keys(), QList<char>({'U', 'X', 'Y'}));
}

TEST(DspMemory, JobTimeTexts)
{
    EXPECT_EQ(dsp::jobTimeText(0), QByteArray("0:00.000"));
    // One millisecond below an hour still has no hours field; at 3600000 it appears and the
    // minutes get two digits. Negative times are shown as zero.
    EXPECT_EQ(dsp::jobTimeText(3599999), QByteArray("59:59.999"));
    EXPECT_EQ(dsp::jobTimeText(3600000), QByteArray("1:00:00.000"));
    EXPECT_EQ(dsp::jobTimeText(-5), QByteArray("0:00.000"));
}

TEST(DspMemory, APacketWrittenShortFails)
{
    {
        for (int type : {kSerial, kUdp}) {
            RuidaRig rig(type);
            // Applies to the first packet alone. The command sent right after it must succeed, so
            // a short write leaves the connection usable.
            rig.link.shortWriteAt = 0;
            QElapsedTimer timer;
            timer.start();
            EXPECT_FALSE(rig.protocol.sendCommand(0xD801)) << type;
            EXPECT_LT(timer.elapsed(), 500); // no acknowledgement is waited for
            EXPECT_TRUE(rig.protocol.sendCommand(0xD801)) << type;
        }
    }
    for (int type : {kLibusb, kUdp}) {
        XorRig<Protocol_Trocen> trocen(DspFamily::Trocen, type);
        trocen.link.shortWriteAt = 0;
        EXPECT_FALSE(trocen.protocol.sendCommand(0xD801)) << type;
        EXPECT_TRUE(trocen.protocol.sendCommand(0xD801)) << type;
    }
    XorRig<Protocol_Topwisdom> topwisdom(DspFamily::Topwisdom, kLibusb);
    topwisdom.link.shortWriteAt = 0;
    EXPECT_FALSE(topwisdom.protocol.sendCommand(0xD801));
    EXPECT_TRUE(topwisdom.protocol.sendCommand(0xD801));
}
