// The fake DSP controller's cores and fronts.

#include "fakes/dsp/fakedsp.h"

#include "CoreGui/laser/dsp/dspscramble.h"
#include "CoreGui/laser/dsp/protocol_topwisdom.h"
#include "CoreGui/laser/dsp/protocol_trocen.h"
#include "CoreGui/laser/dsp/ruidamodel.h"

#include <QMutexLocker>

#include <cerrno>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The per-family starting value comes from the protocol headers' own tables, so a new family needs
// a case here.
uint8_t defaultValue(DspFamily f)
{
    switch (f) {
    case DspFamily::Ruida:
        return ruidaScrambleTable().defaultValue;
    case DspFamily::Topwisdom:
        return topwisdomScrambleTable().defaultValue;
    case DspFamily::Trocen:
        return trocenScrambleTable().defaultValue;
    }
    // Reached just for an enum value outside the three cases.
    return 0;
}

// Writes a signed 32-bit value as five 7-bit groups, most significant first, so no byte has its
// top bit set. 300 becomes 00 00 00 02 2C, since 2 * 128 + 44 = 300, and -1 becomes 0F 7F 7F 7F
// 7F. rdValue reads the same layout back.
void appendValue(QByteArray &out, int32_t v)
{
    const uint32_t u = uint32_t(v);
    for (int shift : {28, 21, 14, 7, 0})
        out.append(char((u >> shift) & 0x7F));
}

// Ruida's byte scrambling as the controller does it: bits 0 and 7
// exchanged, XOR the scramble value, plus one; undone the other way round.
uint8_t swapEnds(uint8_t b)
{
    // The middle six bits stay put. Applying the exchange twice gives the byte back, which is why
    // ruidaPlain can use the same function.
    return uint8_t((b & 0x7E) | (b >> 7) | ((b << 7) & 0x80));
}
uint8_t ruidaScrambled(uint8_t value, uint8_t plain)
{
    return uint8_t((swapEnds(plain) ^ value) + 1);
}
uint8_t ruidaPlain(uint8_t value, uint8_t scrambled)
{
    return swapEnds(uint8_t(uint8_t(scrambled - 1) ^ value));
}
// The acknowledge is 0xCC, scrambled.
uint8_t ruidaAck(uint8_t value)
{
    // With a scramble value of 0x88: 0xCC has its end bits exchanged to 0x4D, XOR gives 0xC5, plus
    // one gives 0xC6.
    return ruidaScrambled(value, 0xCC);
}

// The job's numbers: five 7-bit groups of a signed 32-bit value, most
// significant first (the first group holds its top four bits), and the
// 14-bit two's complement of two groups.
int32_t rdValue(const QByteArray &b, int at)
{
    // Too few bytes read as 0 instead of running past the end; callers that need to tell the
    // difference check the argument count first.
    if (at < 0 || at + 5 > b.size())
        return 0;
    uint32_t v = 0;
    // Five groups make 35 bits, so the unsigned shift drops the top three bits of the first group.
    // 0F 7F 7F 7F 7F ends as 0xFFFFFFFF, which is -1.
    for (int i = 0; i < 5; ++i)
        v = (v << 7) | (uint8_t(b[at + i]) & 0x7F);
    return int32_t(v);
}
int rdShort(const QByteArray &b, int at)
{
    if (at < 0 || at + 2 > b.size())
        return 0;
    const int v = (uint8_t(b[at]) & 0x7F) << 7 | (uint8_t(b[at + 1]) & 0x7F);
    // Bit 13 is the sign, so the range is -8192 to 8191: 7F 7F is 0x3FFF and gives -1, 40 00 is
    // 0x2000 and gives -8192.
    return v & 0x2000 ? v - 0x4000 : v;
}
} // namespace

QList<RuidaJobStep> RuidaJob::cuts() const
{
    QList<RuidaJobStep> out;
    for (const RuidaJobStep &s : steps)
        if (s.cut)
            out << s;
    return out;
}

// Splits an unscrambled job into commands and replays them. A byte with its top bit set opens a
// command and the bytes below 0x80 after it are its arguments. Settings collect in one running
// step, and each valid move or cut stores a copy of it, so a step carries the layer, speed and
// power in force when it was reached.
RuidaJob readRuidaJob(const QByteArray &job)
{
    RuidaJob out;
    RuidaJobStep state; // what is in force, and the head at x1, y1
    uint32_t sum = 0;
    for (int at = 0; at < job.size();) {
        const int start = at;
        const uint8_t op = uint8_t(job[at]);
        int end = at + 1;
        // Stops at the next byte with the top bit set, so an unknown command is skipped whole and
        // the reader stays in step.
        while (end < job.size() && !(uint8_t(job[end]) & 0x80))
            ++end;
        const QByteArray args = job.mid(at + 1, end - at - 1);
        const int n = int(args.size());
        // 0xFF marks a command without arguments; as an argument byte is below 0x80, it can't be
        // mistaken for a real one.
        const uint8_t sub = n > 0 ? uint8_t(args[0]) : 0xFF;
        at = end;
        // The checksum covers the bytes before this command plus the closing 0xD7, so it has to be
        // compared before the loop below adds the command's own bytes. If just D8 00 came before,
        // the sum is 216 and the expected value 216 + 215 = 431, sent as 00 00 00 03 2F.
        if (op == 0xE5 && sub == 0x05 && n == 6) {
            out.hasChecksum = true;
            out.checksumMatches = uint32_t(rdValue(args, 1)) == ((sum + 0xD7) & 0xFFFFFFFFu);
        }
        // Runs for each command ahead of any branch that continues, so malformed moves count in
        // the checksum too.
        for (int i = start; i < end; ++i)
            sum += uint8_t(job[i]);
        // The head's moves and cuts: absolute, both relative, X only, Y only.
        if ((op & 0xDC) == 0x88) {
            // The mask leaves bit 5 and the two lowest bits free: 88 to 8B are moves, A8 to AB the
            // matching cuts, and the low bits pick the form.
            const bool cut = op & 0x20;
            const int form = op & 0x03;
            // Argument bytes by form: two 5-byte values, two 2-byte values, or a single 2-byte
            // value.
            const int need[4] = {10, 4, 2, 2};
            // A wrong length is counted and leaves the head where it was, so later relative steps
            // go on from the last valid position.
            if (n != need[form]) {
                ++out.malformedMoves;
                continue;
            }
            // Copied from the state, so x1 and y1 start at the head's position and a relative form
            // can add to them; an axis the form doesn't name keeps its place.
            RuidaJobStep step = state;
            step.cut = cut;
            step.x0 = state.x1;
            step.y0 = state.y1;
            switch (form) {
            case 0:
                step.x1 = rdValue(args, 0);
                step.y1 = rdValue(args, 5);
                break;
            case 1:
                step.x1 += rdShort(args, 0);
                step.y1 += rdShort(args, 2);
                break;
            case 2:
                step.x1 += rdShort(args, 0);
                break;
            case 3:
                step.y1 += rdShort(args, 0);
                break;
            }
            out.steps << step;
            // Just the position goes back into the state. The cut flag and start point belong to
            // the single step.
            state.x1 = step.x1;
            state.y1 = step.y1;
            continue;
        }
        switch (op) {
        case 0xD8:
            // The order is turned round: 0x10 gives 2, 0x11 gives 1 and 0x12 gives 0.
            if (n == 1 && sub >= 0x10 && sub <= 0x12)
                out.startFrom = 0x12 - sub;
            break;
        case 0xC9:
            // In this and the next two cases, the short form changes the state for the steps that
            // follow, while the form with a layer number fills that layer's entry and leaves the
            // state alone.
            if (sub == 0x02 && n == 6)
                state.speed = rdValue(args, 1);
            else if (sub == 0x04 && n == 7)
                out.layers[uint8_t(args[1])].speed = rdValue(args, 2);
            break;
        case 0xC6:
            if (sub == 0x10 && n == 6)
                out.dots << rdValue(args, 1);
            else if (sub == 0x01 && n == 3)
                state.minPower = rdShort(args, 1);
            else if (sub == 0x02 && n == 3)
                state.maxPower = rdShort(args, 1);
            else if (sub == 0x31 && n == 4)
                out.layers[uint8_t(args[1])].minPower = rdShort(args, 2);
            else if (sub == 0x32 && n == 4)
                out.layers[uint8_t(args[1])].maxPower = rdShort(args, 2);
            break;
        case 0xCA:
            if (sub == 0x02 && n == 2)
                state.layer = uint8_t(args[1]);
            else if (sub == 0x06 && n == 7)
                out.layers[uint8_t(args[1])].colour = rdValue(args, 2);
            break;
        case 0xD7:
            // Complete means a bare D7 as the very last byte. With anything after it, even a
            // second D7, this one sets false, and the last D7 met decides.
            out.complete = n == 0 && end == job.size();
            break;
        default:
            break;
        }
    }
    return out;
}

QByteArray unscrambleRuidaFile(uint8_t value, QByteArray bytes)
{
    for (char &c : bytes)
        c = char(ruidaPlain(value, uint8_t(c)));
    return bytes;
}

// Brings the running job up to the present. There is no timer: each query or run command calls
// this first, and the steps that have fallen due are moved to m_done. The caller must hold
// m_runMutex.
void FakeDspCore::advance() const
{
    if (!m_running || m_paused || m_jobsRun.isEmpty())
        return;
    const QList<RuidaJobStep> &steps = m_jobsRun.last().steps;
    const auto now = std::chrono::steady_clock::now();
    // With stepMs at zero or below, all remaining steps are done at once.
    while (m_next < steps.size()
           && (stepMs <= 0 || now - m_stepClock >= std::chrono::milliseconds(stepMs))) {
        m_done << steps[m_next++];
        // The clock moves on by one step's length and not to the present, so leftover time carries
        // over. With 10 ms steps and 35 ms gone, three steps are done and 5 ms count toward the
        // fourth.
        if (stepMs > 0)
            m_stepClock += std::chrono::milliseconds(stepMs);
    }
    if (m_next >= steps.size())
        m_running = false;
}

// Starts a job in place of whatever was running; m_done keeps the steps of earlier jobs. It takes
// m_runMutex itself, so it must not be called with that lock held.
void FakeDspCore::runJob(const QByteArray &plain)
{
    QMutexLocker lock(&m_runMutex);
    m_jobsRun << readRuidaJob(plain);
    m_next = 0;
    m_running = true;
    m_paused = false;
    m_stepClock = std::chrono::steady_clock::now();
    // Finishes an untimed job, or one without steps, before this returns, so jobRunning is then
    // false straight away.
    advance();
}

QList<RuidaJob> FakeDspCore::jobsRun() const
{
    QMutexLocker lock(&m_runMutex);
    return m_jobsRun;
}

// Advances first, so the list includes steps that fell due since the last call.
QList<RuidaJobStep> FakeDspCore::stepsDone() const
{
    QMutexLocker lock(&m_runMutex);
    advance();
    return m_done;
}

bool FakeDspCore::jobRunning() const
{
    QMutexLocker lock(&m_runMutex);
    advance();
    return m_running;
}

// Jobs streamed to run now and the run's own commands.
bool FakeDspCore::ruidaRun(const QByteArray &body)
{
    if (body.isEmpty())
        return false;
    const uint8_t op = uint8_t(body[0]);
    const uint8_t sub = body.size() > 1 ? uint8_t(body[1]) : 0xFF;
    // While a job is streaming, these same two bytes are taken as job data and control nothing.
    if (!m_streaming && body.size() == 2 && op == 0xD8 && sub >= 0x01 && sub <= 0x03) {
        QMutexLocker lock(&m_runMutex);
        // Steps due before the command arrived still count as done; without this a stop or pause
        // would lose them.
        advance();
        if (sub == 0x01) {
            ++stops;
            m_running = false;
        } else if (sub == 0x02) {
            ++pauses;
            // A pause with no job running is counted but has no effect.
            m_paused = m_running;
        } else {
            ++resumes;
            // Restarting the clock keeps the paused time from counting as work, which would finish
            // many steps at once. The step that was interrupted starts its full time again.
            if (m_paused)
                m_stepClock = std::chrono::steady_clock::now();
            m_paused = false;
        }
        return true;
    }
    // A job opens with its start block: the start-from command, or F0 and
    // D8 00 when it starts where the controller is set to.
    const bool opens = (op == 0xD8 && (sub == 0x00 || (sub >= 0x10 && sub <= 0x12))) || op == 0xF0;
    if (!m_streaming && !opens)
        return false;
    // From here each packet joins the stream, register reads included, until one ends in D7. A
    // small job can open and close in the same packet.
    m_streaming = true;
    m_stream.append(body);
    if (uint8_t(body.back()) == 0xD7) {
        m_streaming = false;
        // The exchange empties the stream as it hands it over, so the next job starts with no
        // leftovers.
        runJob(std::exchange(m_stream, QByteArray()));
    }
    return true;
}

// The scramble value starts at the family's default, and fileEnd is the byte that closes a file
// sent without a length: D7 for Ruida, D0 for the other two.
FakeDspCore::FakeDspCore(DspFamily f)
    : family(f), scrambleValue(defaultValue(f)), fileEnd(char(f == DspFamily::Ruida ? 0xD7 : 0xD0))
{
}

// Numbers start at 1 and 0 deletes everything. Removing a file moves the later ones down by one:
// after deleting 2, the former 3 is 2. An unknown number deletes nothing, yet the busy spell still
// begins.
void FakeDspCore::deleteFile(int number)
{
    if (number == 0)
        files.clear();
    else if (number >= 1 && number <= files.size())
        files.removeAt(number - 1);
    // The delete itself is still answered, as the handlers check this count before they carry out
    // a command. The following busyAfterDelete packets get no reply.
    m_busyLeft = busyAfterDelete;
}

// Adds one packet to the file being received and stores the file once it is complete. With
// m_expected at zero or more the byte count decides; at -1 the file ends with a packet whose last
// byte is fileEnd.
void FakeDspCore::takeData(const QByteArray &data)
{
    m_pending.content.append(data);
    const bool complete = m_expected >= 0 ? m_pending.content.size() >= m_expected
                                          : (!m_pending.content.isEmpty() && m_pending.content.back() == fileEnd);
    if (!complete)
        return;
    m_receiving = false;
    // A file of the same name is replaced in place, so it keeps its number and the list doesn't
    // grow.
    for (StoredFile &f : files) {
        if (f.name == m_pending.name) {
            f = m_pending;
            return;
        }
    }
    files.append(m_pending);
}

namespace {
int value14(const QByteArray &b, int at)
{
    // -1 lies outside the valid numbers of all the callers, so a command cut short matches no
    // file. It also differs from 0, which would delete everything.
    if (at + 2 > b.size())
        return -1;
    return uint8_t(b[at]) << 7 | uint8_t(b[at + 1]);
}

// Layout: two command bytes, the number as a 16-bit value with the high byte first, then the name
// and a zero byte.
QByteArray nameRecord(uint8_t a, uint8_t b, int number, const QByteArray &name)
{
    QByteArray out;
    out.append(char(a)).append(char(b)).append(char(number >> 8)).append(char(number & 0xFF));
    return out + name + QByteArray(1, '\0');
}
} // namespace

// Handles Ruida's file commands on an unscrambled body and adds any scrambled answer to out. True
// means the packet was used up, even if the file asked for doesn't exist; false lets handleRuida
// try it as a run command or register read.
bool FakeDspCore::ruidaFiles(const QByteArray &body, QList<QByteArray> &out)
{
    auto scrambled = [this](QByteArray reply) {
        for (char &c : reply)
            c = char(ruidaScrambled(scrambleValue, uint8_t(c)));
        return reply;
    };
    // Checked ahead of the receiving state: this packet ends in D7, so as file data it would
    // complete the file instead of dropping it. A job already running goes on.
    if (body == QByteArray("\xE7\x00\xD7", 3)) {
        ++aborts;
        m_receiving = false;
        m_streaming = false;
        m_stream.clear();
        return true;
    }
    // During a transfer everything is file content, even bytes that look like commands.
    if (m_receiving) {
        takeData(body);
        return true;
    }
    if (body.size() < 2 || uint8_t(body[0]) != 0xE8)
        return false;
    const int n = value14(body, 2);
    switch (uint8_t(body[1])) {
    case 0x00:
        deleteFile(n);
        return true;
    case 0x01:
        if (n >= 1 && n <= files.size())
            out.append(scrambled(nameRecord(0xE8, 0x01, n, files[n - 1].name)));
        return true;
    case 0x02: {
        const QByteArray rest = body.mid(4);
        m_pending = {rest.left(rest.indexOf('\0')), {}, 0};
        m_expected = -1;
        m_receiving = true;
        return true;
    }
    case 0x03:
        // The request is recorded for any number, but a job starts just for a file that exists.
        ranFiles.append(n);
        if (family == DspFamily::Ruida && n >= 1 && n <= files.size())
            runJob(files[n - 1].content);
        return true;
    case 0x04:
        selectedFiles.append(n);
        return true;
    }
    return false;
}

// Handles file commands of Trocen and TopWisdom. It takes the whole unscrambled packet, header
// included, because data packets and commands don't have the same header length. True means the
// packet was used up; the payload may still be empty.
bool FakeDspCore::xorFiles(const QByteArray &plain, bool network, QByteArray &payload)
{
    const bool trocen = family == DspFamily::Trocen;
    if (m_receiving) {
        // Trocen data over the network has a two-byte counter after the two leading bytes. Off the
        // network the content follows directly, and cutting four bytes would lose two of the file.
        const int header = trocen && network ? 4 : 2;
        if (trocen && network)
            dataCounters.append(uint16_t(uint8_t(plain[2]) << 8 | uint8_t(plain[3])));
        takeData(plain.mid(header));
        return true;
    }
    const QByteArray command = plain.mid(trocen ? 4 : 2);
    if (command.size() < 2)
        return false;
    const uint8_t c0 = uint8_t(command[0]), c1 = uint8_t(command[1]);
    if (!trocen && c0 == 0xE2 && command.size() >= 16) {
        // An OUT job: its length field and the name in the program tag.
        const int64_t length = int64_t(dsp::decode35(command, 1)) + 20;
        const QByteArray tag = command.mid(8, 8);
        // The name ends at the first zero byte, or fills all eight.
        m_pending = {tag.left(tag.indexOf('\0') < 0 ? 8 : tag.indexOf('\0')), {}, 0};
        m_expected = length;
        m_receiving = true;
        takeData(command);
        return true;
    }
    const uint8_t files0 = trocen ? 0xE7 : 0xE1;
    if (c0 == files0 && c1 == 0x00) {
        deleteFile(value14(command, 2));
        return true;
    }
    if (c0 == files0 && c1 == 0x03) {
        ranFiles.append(value14(command, 2));
        return true;
    }
    if ((trocen && c0 == 0xD8 && c1 == 0x43) || (!trocen && c0 == 0xE1 && c1 == 0x04)) {
        ++jobStarts;
        return true;
    }
    if (trocen && c0 == 0xE7 && c1 == 0x02 && command.size() >= 4 && uint8_t(command[2]) == 0xE8) {
        const QByteArray rest = command.mid(4);
        m_pending = {rest.left(rest.indexOf('\0')), {}, 0};
        m_expected = -1;
        m_receiving = true;
        return true;
    }
    if (trocen && c0 == 0xE7 && c1 == 0x01) {
        // Batches of E7 01 k16; a number it lacks gets no record.
        for (int at = 0; at + 4 <= command.size() && uint8_t(command[at]) == 0xE7; at += 4) {
            // These numbers are plain 16-bit values, not the 7-bit pairs that value14 reads, and
            // count from 1: E7 01 00 02 asks for files[1].
            const int k = uint8_t(command[at + 2]) << 8 | uint8_t(command[at + 3]);
            if (k >= 1 && k <= files.size() && !unlistedFiles.contains(k))
                payload.append(nameRecord(0xE7, 0x01, k, files[k - 1].name));
        }
        payload.append(QByteArray(listPadding, '\0'));
        return true;
    }
    if (!trocen && c0 == 0xE1 && (c1 == 0x01 || c1 == 0x06)) {
        // TopWisdom's listing counts from 0, unlike the other families. An index past the end is
        // still a handled packet, but gets no record.
        const int i = value14(command, 2);
        if (i >= 0 && i < files.size()) {
            if (c1 == 0x01) {
                payload = nameRecord(0xE1, 0x01, i, files[i].name);
            } else {
                payload.append(char(0xE1)).append(char(0x06)).append(char(i >> 8)).append(char(i & 0xFF));
                appendValue(payload, files[i].timeMs);
            }
        }
        return true;
    }
    return false;
}

QList<QByteArray> FakeDspCore::handle(const QByteArray &wire, bool network)
{
    if (family == DspFamily::Ruida)
        return handleRuida(wire, network);
    return handleXor(wire, network);
}

// Takes a packet through checksum, unscrambling and recording, then the simulated failures, then
// the acknowledge and the command itself. Moves and register writes take effect even if the reply
// is then withheld; file and run commands don't.
QList<QByteArray> FakeDspCore::handleRuida(const QByteArray &wire, bool network)
{
    QByteArray body = network ? wire.mid(2) : wire;
    if (network) {
        uint16_t sum = 0;
        // The sum runs over the bytes as sent, so it must be taken before they are unscrambled. It
        // travels high byte first. A mismatch is counted and the packet is still processed.
        for (char c : body)
            sum = uint16_t(sum + uint8_t(c));
        if (wire.size() < 2 || uint8_t(wire[0]) != (sum >> 8) || uint8_t(wire[1]) != (sum & 0xFF))
            ++checksumErrors;
    }
    for (char &c : body)
        c = char(ruidaPlain(scrambleValue, uint8_t(c)));
    // The index counts each packet from 0, answered or not, and the dropAck and nonAck settings
    // refer to it.
    const int index = int(packets.size());
    packets.append(body);
    followMoves(body);
    recordWrites(body);
    if (silent || index == dropAckOfPacket)
        return {};
    if (dropAcksFrom >= 0 && index >= dropAcksFrom)
        return {};
    // Each unanswered packet uses up one of the busy count, so a sender gets through by trying
    // again.
    if (m_busyLeft > 0) {
        --m_busyLeft;
        return {};
    }
    QList<QByteArray> out;
    // Over serial nothing is acknowledged.
    if (network) {
        const uint8_t ack = ruidaAck(scrambleValue);
        // The XOR guarantees a byte that differs from the acknowledge; 0xC6 would become 0x93. The
        // command is then not carried out.
        out.append(QByteArray(1, char(index == nonAckOfPacket ? uint8_t(ack ^ 0x55) : ack)));
        if (index == nonAckOfPacket)
            return out;
    }
    // Files come first: the content of a file being received can start like a streamed job, and
    // would otherwise be run instead of stored.
    if (ruidaFiles(body, out) || ruidaRun(body))
        return out;
    // A missing register gets the acknowledge and no value, or nothing at all over serial.
    if (body.size() >= 4 && uint8_t(body[0]) == 0xDA && body[1] == 0
        && !missingRegisters.contains(uint16_t(uint8_t(body[2]) << 8 | uint8_t(body[3])))) {
        const uint16_t address = uint16_t(uint8_t(body[2]) << 8 | uint8_t(body[3]));
        QByteArray reply;
        reply.append(char(0xDA)).append(char(0x01)).append(body[2]).append(body[3]);
        if (textRegisters.contains(address))
            reply.append(textRegisters.value(address)).append('\0');
        else
            appendValue(reply, registerValue(address));
        // Taken off before scrambling, so the reply is short by its last plain byte.
        if (replyShort)
            reply.chop(1);
        QByteArray scrambled = reply;
        for (char &c : scrambled)
            c = char(ruidaScrambled(scrambleValue, uint8_t(c)));
        out.append(scrambled);
    }
    return out;
}

// Answers a run of read requests with one record each: head, 01, the address, and the value in
// five groups. The run ends at the first four bytes that aren't a read; a missing register is left
// out and the rest still follow.
QByteArray FakeDspCore::records(uint8_t head, const QByteArray &command)
{
    // Read requests are runs of head 00 address-high address-low.
    QByteArray out;
    for (int i = 0; i + 4 <= command.size(); i += 4) {
        if (uint8_t(command[i]) != head || command[i + 1] != 0)
            break;
        const uint16_t address = uint16_t(uint8_t(command[i + 2]) << 8 | uint8_t(command[i + 3]));
        if (missingRegisters.contains(address))
            continue;
        out.append(char(head)).append(char(0x01)).append(command[i + 2]).append(command[i + 3]);
        appendValue(out, registerValue(address));
    }
    return out;
}

QList<QByteArray> FakeDspCore::handleXor(const QByteArray &wire, bool network)
{
    // Off the network the two leading bytes are not sent.
    QByteArray plain = network ? wire : QByteArray(2, char(scrambleValue)) + wire;
    dsp::xorUnscramble(scrambleValue, plain);
    const bool trocen = family == DspFamily::Trocen;
    const int headerLength = trocen ? 4 : 2;
    const QByteArray command = plain.mid(headerLength);
    const int index = int(packets.size());
    packets.append(command);
    followMoves(command);
    recordWrites(command);
    // A packet too short to hold anything after the leading bytes is recorded but not answered.
    if (silent || index == dropAckOfPacket || plain.size() < 3)
        return {};
    if (dropAcksFrom >= 0 && index >= dropAcksFrom)
        return {};
    if (m_busyLeft > 0) {
        --m_busyLeft;
        return {};
    }

    const uint8_t head = trocen ? 0xD7 : 0xD4;
    QByteArray payload;
    const bool filePacket = xorFiles(plain, network, payload);
    if (!filePacket)
        payload = records(head, command);
    // A move closes its packet: 85 X Y after any speed and power records.
    const bool move = !filePacket && !trocen && command.size() >= 11
                      && uint8_t(command[command.size() - 11]) == 0x85;
    if (move)
        payload = QByteArray(network ? 7 : 11, '\0');
    if (replyShort && !payload.isEmpty())
        payload.chop(1);

    QByteArray reply;
    if (network) {
        // The reply repeats the two bytes after the leading pair, plus one. For Trocen this is the
        // packet's counter, for TopWisdom the start of the command: D4 00 is answered with D4 01.
        // The 16-bit sum wraps, so FF FF gives 00 00.
        const uint16_t id = uint16_t(uint8_t(plain[2]) << 8 | (plain.size() > 3 ? uint8_t(plain[3]) : 0));
        const uint16_t answer = uint16_t(id + (wrongHeader || index == nonAckOfPacket ? 2 : 1));
        reply.append('\0').append('\0').append(char(answer >> 8)).append(char(answer & 0xFF));
    } else if (payload.isEmpty()) {
        return {}; // a bare acknowledge does not travel over USB
    }
    reply.append(payload);
    // TopWisdom's replies go out unscrambled.
    if (trocen)
        dsp::xorUnscramble(scrambleValue, reply); // XOR both ways
    return {reply};
}

// Passes the bytes to the core and queues its replies for read. The mutex guards the two lists and
// is free while the core works.
int FakeDspConnection::write(const char *data, int len)
{
    {
        QMutexLocker lock(&m_mutex);
        // The chosen write loses its last byte before the core sees it, and the shorter length is
        // returned, as with a real partial write.
        if (int(m_writes.size()) == shortWriteAt && len > 0)
            --len;
    }
    const QByteArray bytes(data, len);
    const bool network = m_type == 2 || m_type == 4;
    const QList<QByteArray> replies = m_core.handle(bytes, network);
    QMutexLocker lock(&m_mutex);
    m_writes.append(bytes);
    for (const QByteArray &reply : replies) {
        if (replyPieceBytes <= 0) {
            m_replies.append(reply);
            continue;
        }
        // A 12-byte reply in pieces of 5 is queued as 5, 5 and 2, so the reader has to put it
        // together over several reads.
        for (qsizetype at = 0; at < reply.size(); at += replyPieceBytes)
            m_replies.append(reply.mid(at, replyPieceBytes));
    }
    return len;
}

// Appends one queued piece per call and returns false at once if there is none; it doesn't wait.
bool FakeDspConnection::read(QByteArray &buf)
{
    QMutexLocker lock(&m_mutex);
    if (m_replies.isEmpty())
        return false;
    buf.append(m_replies.takeFirst());
    return true;
}

// Queues a reply that no write asked for, whole, without splitting it by replyPieceBytes.
void FakeDspConnection::serve(const QByteArray &reply)
{
    QMutexLocker lock(&m_mutex);
    m_replies.append(reply);
}

QList<QByteArray> FakeDspConnection::writes() const
{
    QMutexLocker lock(&m_mutex);
    return m_writes;
}

// Binds a loopback UDP socket and answers from its own thread; with port 0 the system picks a free
// one. The core is held by reference and must outlive this object. If the bind fails, no thread
// starts and the port is not set.
FakeDspUdpPeer::FakeDspUdpPeer(FakeDspCore &core, quint16 fixedPort) : m_core(core)
{
    m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(fixedPort);
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
        return;
    socklen_t n = sizeof addr;
    ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&addr), &n);
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] {
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            // The 20 ms limit lets the loop notice m_stop while no packets arrive.
            if (::poll(&p, 1, 20) <= 0)
                continue;
            char buf[65536];
            sockaddr_in from{};
            socklen_t fl = sizeof from;
            const ssize_t got = ::recvfrom(m_fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &fl);
            // Only loopback peers are served.
            if (got <= 0 || from.sin_addr.s_addr != htonl(INADDR_LOOPBACK))
                continue;
            for (const QByteArray &reply : m_core.handle(QByteArray(buf, int(got)), true))
                ::sendto(m_fd, reply.constData(), size_t(reply.size()), 0, reinterpret_cast<sockaddr *>(&from), fl);
        }
    });
}

FakeDspUdpPeer::~FakeDspUdpPeer()
{
    // The order matters: the thread uses the socket until it ends, so it is joined before the
    // socket is closed.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_fd >= 0)
        ::close(m_fd);
}

// A value set or written explicitly wins over the computed ones. Otherwise 0x0405 is the file
// count, 0x0407 the free memory, and the addresses from 0x0711 the files' times: 0x0712 gives
// files[1].
int32_t FakeDspCore::registerValue(uint16_t address) const
{
    int32_t value = 0;
    const int n = address - 0x0710;
    if (registers.contains(address))
        value = registers.value(address);
    else if (address == 0x0405)
        value = int32_t(files.size());
    else if (address == 0x0407)
        value = freeMemory;
    else if (n >= 1 && n <= files.size())
        value = files[n - 1].timeMs;
    if (busy && family == DspFamily::Ruida && address == 0x0400)
        value |= 1;
    if (family == DspFamily::Ruida && address == 0x0400) {
        // The caller must not hold m_runMutex, as it isn't recursive. Reading the state also
        // advances the job, so polling this register sees it end.
        QMutexLocker lock(&m_runMutex);
        advance();
        // Bit 0 is set while a job runs and bit 1 as well while it is paused, so a paused job
        // reads 3.
        if (m_running)
            value |= m_paused ? 3 : 1;
    }
    if (busy && family == DspFamily::Trocen && address == 0x0651)
        value |= 1;
    return value;
}

// Keeps the head's position in the registers, so a later register read returns where the last move
// went.
void FakeDspCore::followMoves(const QByteArray &c)
{
    const auto at = [&](int i) { return uint8_t(c[i]); };
    const auto moveTo = [&](int axis, int32_t v, bool relative) {
        const uint16_t r = kHeadRegisters[axis];
        // A relative move from a register not yet set starts at 0.
        registers[r] = relative ? registers.value(r, 0) + v : v;
    };
    if (family == DspFamily::Ruida) {
        // 13 bytes are three command bytes and two 5-byte values. The single-axis form below needs
        // 8, and its second byte picks the axis.
        if (c.size() >= 13 && at(0) == 0xD9 && at(1) == 0x10) {
            moveTo(0, dsp::decode35(c, 3), at(2) == 0x02);
            moveTo(1, dsp::decode35(c, 8), at(2) == 0x02);
        } else if (c.size() >= 8 && at(0) == 0xD9 && at(1) <= 0x03) {
            moveTo(at(1), dsp::decode35(c, 3), at(2) == 0x02);
        }
    } else if (family == DspFamily::Trocen) {
        if (c.size() >= 12 && at(0) == 0xD8 && at(1) == 0x72) {
            moveTo(0, dsp::decode35(c, 2), false);
            moveTo(1, dsp::decode35(c, 7), false);
        }
    } else if (c.size() >= 11 && at(c.size() - 11) == 0x85) {
        const int i = int(c.size()) - 10;
        moveTo(0, dsp::decode35(c, i), false);
        moveTo(1, dsp::decode35(c, i + 5), false);
    }
}

// Logs each register write and stores the value, so reading the register back returns it.
void FakeDspCore::recordWrites(const QByteArray &c)
{
    const auto at = [&](int i) { return uint8_t(c[i]); };
    const auto take = [&](int i, bool repeated) {
        const uint16_t address = uint16_t(at(i + 2) << 8 | at(i + 3));
        const int32_t value = dsp::decode35(c, i + 4);
        // The repeated copy is just compared: a difference is counted and the first value is
        // stored anyway.
        if (repeated && c.mid(i + 4, 5) != c.mid(i + 9, 5))
            ++badRepeats;
        writes.append({address, value});
        registers[address] = value;
    };
    if (family == DspFamily::Ruida) {
        if (c.size() >= 14 && at(0) == 0xDA && at(1) == 0x01)
            take(0, true);
        return;
    }
    // TopWisdom repeats each value's groups, Trocen sends them once.
    const bool trocen = family == DspFamily::Trocen;
    const uint8_t head = trocen ? 0xD7 : 0xD4;
    // Four bytes of head and address plus one 5-byte value make 9, with the value repeated 14.
    const int step = trocen ? 9 : 14;
    for (int i = 0; i + step <= c.size() && at(i) == head && at(i + 1) == 0x01; i += step)
        take(i, !trocen);
}

// Listens on a fixed loopback TCP port and serves one client at a time from its own thread. If the
// address is refused or the port can't be had, the object exists without a listener or thread. The
// core must outlive it.
FakeDspRelayPeer::FakeDspRelayPeer(FakeDspCore &core, const char *address, quint16 port) : m_core(core)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Address reuse has to be set before the bind, so that closed connections of an earlier run
    // still winding down don't block the port.
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    // Loopback only: the fake never listens where another host could reach it.
    if (fd < 0 || ::inet_pton(AF_INET, address, &addr.sin_addr) != 1
        || (ntohl(addr.sin_addr.s_addr) >> 24) != 127) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    // The bridge port is fixed: a test running beside this one may hold it
    // for a moment, so the bind is tried again for a bounded time.
    bool bound = false;
    // 50 tries 100 ms apart give up after about five seconds; an error other than a port in use
    // ends the loop at once.
    for (int attempt = 0; attempt < 50 && !bound; ++attempt) {
        bound = ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
        if (!bound && errno != EADDRINUSE)
            break;
        if (!bound)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!bound || ::listen(fd, 4) != 0) {
        ::close(fd);
        return;
    }
    // Set before the thread starts, because the thread reads it.
    m_listen = fd;
    m_thread = std::thread([this] {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int client = ::accept(m_listen, nullptr, nullptr);
            if (client < 0)
                continue;
            ++m_accepted;
            serve(client);
            ::close(client);
        }
    });
}

FakeDspRelayPeer::~FakeDspRelayPeer()
{
    // serve watches m_stop as well, so the join doesn't wait for a connected client to leave.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listen >= 0)
        ::close(m_listen);
}

// Cuts the client's byte stream into frames of one lead byte, a 16-bit length with the high byte
// first, and the payload. Each payload goes to the core as a network packet, and each reply
// returns in a frame of its own.
void FakeDspRelayPeer::serve(int client)
{
    QByteArray pending;
    while (!m_stop) {
        pollfd p{client, POLLIN, 0};
        const int ready = ::poll(&p, 1, 20);
        if (ready < 0)
            return;
        if (ready == 0)
            continue;
        char buf[4096];
        const ssize_t got = ::recv(client, buf, sizeof buf, 0);
        if (got <= 0)
            return; // the client went
        pending.append(buf, int(got));
        // TCP keeps no packet borders: one read may hold several frames or part of one, so the
        // incomplete rest stays in pending. Length bytes 01 02 mean 258 bytes of payload, 261 with
        // the frame's head.
        while (pending.size() >= 3) {
            const int length = uint8_t(pending[1]) * 256 + uint8_t(pending[2]);
            if (pending.size() < 3 + length)
                break;
            const QByteArray payload = pending.mid(3, length);
            pending.remove(0, 3 + length);
            for (const QByteArray &reply : m_core.handle(payload, true)) {
                QByteArray frame;
                frame.append('L');
                frame.append(char((reply.size() >> 8) & 0xFF));
                frame.append(char(reply.size() & 0xFF));
                frame.append(reply);
                ::send(client, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL);
            }
        }
    }
}
