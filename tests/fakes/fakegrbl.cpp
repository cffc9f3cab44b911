// The fake GRBL controller and its pseudo-terminal runner with baud pacing.

#include "fakes/fakegrbl.h"

#include <QMutexLocker>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <utility>

namespace {

constexpr char kReset = '\x18';

// steady_clock counts from an arbitrary start, so one value means nothing alone; the wire figures
// use the difference of two.
qint64 nanos(FakeGrbl::Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

} // namespace

// ---- FakeGrbl ----

QByteArray FakeGrbl::feed(const QByteArray &in)
{
    // One time stamp serves the whole call, so with blockTimeMs above 0 no block planned here ends
    // during it. Feed 16 short lines at once and 15 fill the planner, while the text of the 16th
    // stays in the receive buffer.
    const Clock::time_point now = Clock::now();
    for (char c : in) {
        receiveByte(c, now);
        process(now);
    }
    return takeOutput();
}

// Real-time bytes are picked out before the buffer's size is checked, so they act even when it is
// full and take no room in it.
void FakeGrbl::receiveByte(char c, Clock::time_point now)
{
    QMutexLocker lock(&m_mutex);
    // A plain char may be signed, and then no byte would compare as 0x80 or above further down.
    const uchar u = uchar(c);
    if (c == '?') {
        m_received += c;
        ++statusQueries;
        // The lock is already held and QMutex is not recursive, so the fallback below has to be
        // statusLineLocked(); statusLine() would deadlock.
        if (const std::optional<QByteArray> own = statusReport ? statusReport() : std::nullopt) {
            if (!own->isEmpty())
                reply(*own + "\r\n");
        } else
            reply(statusLineLocked() + "\r\n");
        return;
    }
    if (c == '!') {
        m_received += c;
        ++feedHolds;
        rxAtFeedHold = int(m_rx.size());
        // A second '!' during a hold keeps the first start time; moving it would lose the time
        // already held when '~' shifts the blocks.
        if (!m_hold) {
            m_hold = true;
            m_holdStart = now;
        }
        return;
    }
    if (c == '~') {
        m_received += c;
        ++cycleStarts;
        if (m_hold) {
            // Blocks that were held run their remaining time from now.
            const auto held = now - m_holdStart;
            // A block due at 150 ms, held at 100 ms and resumed at 400 ms, moves by 300 ms to 450
            // ms: the 50 ms it had left.
            for (auto &t : m_planner)
                t += held;
            m_hold = false;
        }
        return;
    }
    if (c == kReset) {
        m_received += c;
        ++resets;
        // These two figures and the motion test below must be read before reset(), which empties
        // the receive buffer and the planner.
        rxAtReset = int(m_rx.size());
        linesAtReset = int(m_lines.size());
        const bool moving = !m_planner.empty();
        reset();
        // A reset during motion loses the position, which GRBL reports as alarm 3. reset() leaves
        // m_alarm alone, so an alarm from before the reset also survives and brings the unlock
        // message after the greeting.
        if (moving) {
            m_alarm = true;
            reply(QByteArrayLiteral("ALARM:3\r\n"));
        }
        reply(m_greeting);
        if (m_alarm)
            reply(QByteArrayLiteral("[MSG:'$H'|'$X' to unlock]\r\n"));
        return;
    }
    if (u >= 0x80) {
        m_received += c;
        ++overrideBytes;
        return;
    }
    // A lost byte is counted but kept out of m_received, so that record shows what the controller
    // really got.
    if (m_rx.size() >= kRxBufferSize) {
        ++overflowed;
        return;
    }
    m_received += c;
    m_rx += c;
}

// Runs after each byte and also on a timer from the terminal loop, because blocks that end with
// time make room for lines already buffered.
void FakeGrbl::process(Clock::time_point now)
{
    QMutexLocker lock(&m_mutex);
    if (!m_hold) {
        // Each block starts no earlier than the one before it ends, so the end times are in order
        // and looking at the front is enough.
        while (!m_planner.empty() && m_planner.front() <= now)
            m_planner.pop_front();
    }
    // Counts the bytes consumed in this pass; they leave the buffer together after the loop.
    qsizetype taken = 0;
    while (!m_awaitReset && taken < m_rx.size() && int(m_planner.size()) < kPlannerBlocks) {
        const char c = m_rx[taken++];
        if (c == '\x1a') {
            // A card console's end of file: the line ends with it.
            m_line += c;
            // The copy lets m_line be cleared before the line is handled, so the next line starts
            // empty whatever handleLine() does.
            const QByteArray line = m_line;
            m_line.clear();
            handleLine(line, now);
            continue;
        }
        if (c == '\n' || c == '\r') {
            // A '\n' ends even an empty line, a '\r' just one with text. "M5\r\n" therefore counts
            // as two lines and gets two answers: '\r' ends "M5" and '\n' ends an empty line.
            if (c == '\n' || !m_line.isEmpty()) {
                if (waitsForPlanner(m_line)) {
                    --taken; // the line end is read again once the planner is empty
                    // m_line keeps its text and the line end stays buffered, so a later process()
                    // call asks the same question again. Everything behind it waits too, which
                    // keeps the lines in order.
                    break;
                }
                const QByteArray line = m_line;
                m_line.clear();
                handleLine(line, now);
            }
            continue;
        }
        m_line += c;
    }
    // A failed home resets the controller from inside handleLine() and empties m_rx. The loop then
    // stops on the size test, and this removal finds nothing to take.
    m_rx.remove(0, taken);
}

// Fields are split at '|', so "MPos:1,2,3|FS:0,0|WCO:0,0,0" is stored as "MPos:1,2,3|WCO:0,0,0".
// The filtering needs no lock, since it touches just the argument.
void FakeGrbl::setStatusFields(const QByteArray &fields)
{
    QList<QByteArray> kept;
    for (const QByteArray &field : fields.split('|'))
        if (!field.startsWith("FS:"))
            kept.append(field);
    QMutexLocker lock(&m_mutex);
    m_statusFields = kept.join('|');
}

// Not a plain read: each call counts as one report and moves the override counter on, so a test
// calling it shifts which later '?' answer carries "Ov:".
QByteArray FakeGrbl::statusLine()
{
    QMutexLocker lock(&m_mutex);
    return statusLineLocked();
}

// The caller holds m_mutex.
QByteArray FakeGrbl::statusLineLocked()
{
    const bool moving = !m_planner.empty();
    const bool busy = moving || m_hold;
    // While blocks run the spindle holds S (M4 follows the speed, near S on
    // a cut); once they have run it holds what the last of them left.
    const double speed = moving ? (m_spindle == 5 ? 0.0 : m_s) : m_restSpeed;
    QByteArray out = "<" + stateName() + "|" + m_statusFields + "|FS:" +
                     QByteArray::number(moving ? qRound(m_feed) : 0) + "," + QByteArray::number(qRound(speed));
    // Set to 9 when idle, the counter lets nine reports pass without the overrides and the tenth
    // carries them; 19 does the same for every twentieth while busy. Setting it to 0 elsewhere
    // puts them in the very next report.
    if (m_overrideCounter > 0) {
        --m_overrideCounter;
    } else {
        m_overrideCounter = busy ? 19 : 9;
        out += "|Ov:100,100,100";
        QByteArray letters;
        if (m_spindle == 3)
            letters += 'S';
        else if (m_spindle == 4)
            letters += 'C';
        if (m_flood)
            letters += 'F';
        if (m_mist)
            letters += 'M';
        if (!letters.isEmpty())
            out += "|A:" + letters;
    }
    return out + ">";
}

int FakeGrbl::spindleMode() const
{
    QMutexLocker lock(&m_mutex);
    return m_spindle;
}

double FakeGrbl::spindleSpeedAtRest() const
{
    QMutexLocker lock(&m_mutex);
    return m_restSpeed;
}

bool FakeGrbl::floodOn() const
{
    QMutexLocker lock(&m_mutex);
    return m_flood;
}

bool FakeGrbl::mistOn() const
{
    QMutexLocker lock(&m_mutex);
    return m_mist;
}

namespace {

// The words of a line as GRBL's parser meets them: its protocol layer has
// already dropped blanks and comments ("(...)" and ';' to the end) and
// raised the letters; each word is a letter and the number after it.
QList<std::pair<char, double>> grblWords(const QByteArray &raw)
{
    // "m3 s500 (on)" becomes "M3S500" here, and then the words M 3 and S 500.
    QByteArray block;
    bool inParens = false;
    for (const char c : raw) {
        // Inside parentheses a ';' is part of the comment and does not end the line.
        if (c == ';' && !inParens)
            break;
        if (c == '(')
            inParens = true;
        else if (c == ')')
            inParens = false;
        else if (!inParens && c != ' ')
            block += char(std::toupper(uchar(c)));
    }
    QList<std::pair<char, double>> words;
    const char *p = block.constData();
    // The byte array's data ends with a zero byte, which stops both this loop and strtod; an empty
    // block gives no words.
    while (*p) {
        const char letter = *p++;
        char *end = nullptr;
        const double value = std::strtod(p, &end);
        if (!std::isalpha(uchar(letter)) || end == p)
            break; // GRBL refuses the rest; the fake only reads what it runs
        words.append({letter, value});
        p = end;
    }
    return words;
}

bool isSpindleOrCoolantWord(char letter, double value)
{
    return letter == 'M' && (value == 3 || value == 4 || value == 5 || value == 7 || value == 8 || value == 9);
}

} // namespace

// The tests mirror handleLine(): a line that would be answered there without being executed must
// not be held back here. The caller holds the lock.
bool FakeGrbl::waitsForPlanner(const QByteArray &line) const
{
    // A line that is refused is never executed, so it waits for nothing.
    if (m_planner.empty() || console || m_alarm || !m_errors.isEmpty() || line.startsWith('$'))
        return false;
    // Cuts the first word exactly as handleLine() does, "M203 X100" to "M203" and "$110=5" to
    // "$110"; if the two differed, a refused line could wait for the planner.
    qsizetype wordEnd = 0;
    while (wordEnd < line.size() && line[wordEnd] != ' ' && line[wordEnd] != '=')
        ++wordEnd;
    if (m_refusals.contains(line.left(wordEnd)))
        return false;
    // One such word holds the whole line, so "G1 X5 M5" waits as well.
    for (const auto &[letter, value] : grblWords(line))
        if (isSpindleOrCoolantWord(letter, value))
            return true;
    return false;
}

// Takes the words in any order: they update the modal state first and the speed at rest is worked
// out after the loop, so "S500 M3" and "M3 S500" end alike.
void FakeGrbl::execute(const QByteArray &line)
{
    bool moves = false;
    bool spindleSet = false;
    bool accessoriesChanged = false;
    for (const auto &[letter, value] : grblWords(line)) {
        switch (letter) {
        case 'G':
            if (value == 0)
                m_rapid = true;
            else if (value == 1 || value == 2 || value == 3)
                m_rapid = false;
            break;
        case 'M':
            if (value == 3 || value == 4 || value == 5) {
                // The change is judged against the old mode before it is overwritten. Repeating M3
                // brings no early "Ov:" report, though it still recomputes the speed at rest.
                accessoriesChanged = accessoriesChanged || m_spindle != int(value);
                m_spindle = int(value);
                spindleSet = true;
            } else if (value == 7 || value == 8) {
                bool &coolant = value == 7 ? m_mist : m_flood;
                accessoriesChanged = accessoriesChanged || !coolant;
                coolant = true;
            } else if (value == 9) {
                accessoriesChanged = accessoriesChanged || m_mist || m_flood;
                m_mist = m_flood = false;
            }
            break;
        case 'S':
            // Compared before m_s is replaced: a new S counts as setting the spindle, a repeated
            // one does not.
            spindleSet = spindleSet || value != m_s;
            m_s = value;
            break;
        case 'F':
            m_feed = value;
            break;
        // Just the presence of an axis word counts; the fake keeps no position.
        case 'X':
        case 'Y':
        case 'Z':
        case 'A':
            moves = true;
            break;
        default:
            break;
        }
    }
    const bool laserMode = settings.value(32) == "1";
    // In laser mode a rapid runs unlit, and M4 scales the power with the
    // speed, which is 0 at rest.
    const bool unlit = m_spindle == 5 || (laserMode && (m_spindle == 4 || (moves && m_rapid)));
    // With "$32=1", "M3 S500 G1 X10" leaves 500 and "M4 S500 G1 X10" leaves 0. A later line with
    // neither motion nor a spindle change, such as "F1000", keeps what was there.
    if (moves || spindleSet)
        m_restSpeed = unlit ? 0.0 : m_s;
    if (accessoriesChanged)
        m_overrideCounter = 0; // GRBL reports a change in its next report
}

// Leaves the modal S alone, so S outlasts a limit; reset() clears it separately.
void FakeGrbl::switchAccessoriesOff()
{
    m_spindle = 5;
    m_restSpeed = 0.0;
    m_flood = m_mist = false;
    m_overrideCounter = 0;
}

// The caller holds the lock. One call is one reply for the counters below, however many lines it
// has, so dropping one of the "$$" answers loses a single setting. A silent controller uses up
// neither counter.
void FakeGrbl::reply(const QByteArray &text)
{
    if (silent)
        return;
    if (dropReplies > 0) {
        --dropReplies;
        return;
    }
    if (garbleReplies > 0) {
        --garbleReplies;
        QByteArray mangled = text;
        // Reverses all but the last two bytes, so the host still sees a line end: "ok\r\n" becomes
        // "#ko\r\n". A text passed here must have at least those two bytes.
        std::reverse(mangled.begin(), mangled.end() - 2);
        m_out += "#" + mangled;
        return;
    }
    m_out += text;
}

// The order of the checks decides which answer wins: scripted errors, then refusals, the other
// machines' answers, "$" commands, the alarm lock, and last the execution. The line is recorded
// and counted first, so refused ones show up in lines() too.
void FakeGrbl::handleLine(const QByteArray &raw, Clock::time_point now)
{
    QByteArray line = raw;
    line.replace(' ', QByteArray());
    m_lines.append(raw);
    ++lineCount;
    // Each line takes one code, empty lines included.
    if (!m_errors.isEmpty()) {
        reply("error:" + QByteArray::number(m_errors.takeFirst()) + "\r\n");
        return;
    }
    qsizetype wordEnd = 0;
    while (wordEnd < raw.size() && raw[wordEnd] != ' ' && raw[wordEnd] != '=')
        ++wordEnd;
    const auto refusal = m_refusals.constFind(raw.left(wordEnd));
    if (refusal != m_refusals.cend()) {
        reply("error:" + QByteArray::number(refusal.value()) + "\r\n");
        return;
    }
    if (marlin && raw.trimmed() == "M503 S0") {
        reply(m_marlinReport);
        reply(QByteArrayLiteral("ok\r\n"));
        return;
    }
    // There is no return here: after the count the line goes on and gets its answer like other
    // lines.
    if (marlin && raw.trimmed() == "M500")
        ++marlinStores;
    if (!m_xtoolName.isEmpty() && line == "M100") {
        reply("M100 " + m_xtoolName + "\r\nok:512\r\n");
        return;
    }
    // A line the console gives no answer for falls through to GRBL's handling.
    if (console) {
        if (const std::optional<QByteArray> answer = console(raw)) {
            reply(*answer);
            return;
        }
    }
    // Comes before the alarm check, since "$X" and "$H" have to work while the controller is
    // locked.
    if (line.startsWith('$')) {
        if (line == "$$") {
            for (auto it = settings.cbegin(); it != settings.cend(); ++it)
                reply("$" + QByteArray::number(it.key()) + "=" + it.value() + "\r\n");
        } else if (line == "$I") {
            reply(QByteArrayLiteral("[VER:1.1f.20170801:]\r\n[OPT:V,15,128]\r\n"));
        } else if (line == "$#") {
            reply(QByteArrayLiteral("[G54:0.000,0.000,0.000]\r\n[G55:0.000,0.000,0.000]\r\n"
                                    "[G28:0.000,0.000,0.000]\r\n[G30:0.000,0.000,0.000]\r\n"
                                    "[G92:0.000,0.000,0.000]\r\n[TLO:0.000]\r\n"
                                    "[PRB:0.000,0.000,0.000:0]\r\n"));
        } else if (line == "$X") {
            // GRBL says so only when there was an alarm to lift.
            if (std::exchange(m_alarm, false))
                reply(QByteArrayLiteral("[MSG:Caution: Unlocked]\r\n"));
        } else if (line.startsWith("$J=") && m_alarm) {
            // A jog is a "$" command: refused in the alarm state as not idle.
            reply(QByteArrayLiteral("error:8\r\n"));
            // Branches that send their own error return at once; falling through would add an "ok"
            // and upset a host that counts one answer per line.
            return;
        } else if (line == "$H") {
            // The default settings have no entry 22, so "$H" works until a test or a "$22=0" line
            // turns homing off.
            if (settings.value(22) == "0") {
                reply(QByteArrayLiteral("error:5\r\n"));
                return;
            }
            // Loaded once, so the value tested and the number reported agree even if a test
            // changes it meanwhile.
            if (const int alarm = homingFailure.load()) {
                m_alarm = true;
                reset();
                reply("ALARM:" + QByteArray::number(alarm) + "\r\n");
                reply(m_greeting);
                reply(QByteArrayLiteral("[MSG:'$H'|'$X' to unlock]\r\n"));
                return;
            }
            m_alarm = false;
            // The "ok" is now owed; m_homeHeld remembers that for finishHoming(), and a reset
            // cancels it.
            if (holdHome) {
                m_homeHeld = true;
                return;
            }
        } else {
            const qsizetype eq = line.indexOf('=');
            bool ok = false;
            // "$110=3000" has its '=' at 4, so "110" is the key and "3000" the value. "$J=G91X5"
            // gives "J", which is no number: it stores nothing, plans nothing and gets a plain
            // "ok".
            const int number = eq > 1 ? line.mid(1, eq - 1).toInt(&ok) : -1;
            if (ok)
                settings[number] = line.mid(eq + 1);
        }
        reply(QByteArrayLiteral("ok\r\n"));
        return;
    }
    // An empty line still gets "ok" in the alarm state.
    if (m_alarm && !line.isEmpty()) {
        reply(QByteArrayLiteral("error:9\r\n"));
        return;
    }
    if (!line.isEmpty())
        execute(raw);
    if (!line.isEmpty() && blockTimeMs > 0) {
        // Blocks run one after another: with 100 ms each, two lines parsed at 0 end at 100 and 200
        // ms. Every executed line takes a block, even one without motion, and its "ok" goes out
        // now, not when the block ends.
        const auto start = m_planner.empty() ? now : std::max(now, m_planner.back());
        m_planner.push_back(start + std::chrono::milliseconds(blockTimeMs.load()));
    }
    reply(QByteArrayLiteral("ok\r\n"));
}

void FakeGrbl::setGreeting(const QByteArray &text)
{
    QMutexLocker lock(&m_mutex);
    m_greeting = text;
}

QByteArray FakeGrbl::greeting() const
{
    QMutexLocker lock(&m_mutex);
    return m_greeting;
}

// Returns the text instead of queueing it through reply(), so the drop and garble counters do not
// touch it; the caller must send it. It also sets the alarm state, so it is more than a getter.
QByteArray FakeGrbl::powerUp()
{
    QMutexLocker lock(&m_mutex);
    if (!forceInitAlarm && (!homingInitLock || settings.value(22) != "1"))
        return m_greeting;
    m_alarm = true;
    return m_greeting + "[MSG:'$H'|'$X' to unlock]\r\n";
}

void FakeGrbl::setXToolName(const QByteArray &name)
{
    QMutexLocker lock(&m_mutex);
    m_xtoolName = name;
}

bool FakeGrbl::playsXTool() const
{
    QMutexLocker lock(&m_mutex);
    return !m_xtoolName.isEmpty();
}

// The caller holds the lock. The alarm, the settings, scripted errors and replies not yet fetched
// all survive; a caller that wants an alarm sets it itself.
void FakeGrbl::reset()
{
    m_awaitReset = false;
    m_homeHeld = false;
    m_rx.clear();
    m_line.clear();
    m_planner.clear();
    m_hold = false;
    // GRBL's reset starts with the spindle and coolant off and its modal
    // state at the defaults.
    switchAccessoriesOff();
    m_s = 0.0;
    m_feed = 0.0;
    m_rapid = true;
}

// An alarm hides a hold, and a hold shows even with no block planned.
QByteArray FakeGrbl::stateName() const
{
    if (m_alarm)
        return "Alarm";
    if (m_hold)
        return "Hold";
    return m_planner.empty() ? "Idle" : "Run";
}

QByteArray FakeGrbl::takeOutput()
{
    QMutexLocker lock(&m_mutex);
    QByteArray out;
    out.swap(m_out);
    return out;
}

// Replaces codes still waiting from an earlier call.
void FakeGrbl::scriptErrors(const QList<int> &codes)
{
    QMutexLocker lock(&m_mutex);
    m_errors = codes;
}

void FakeGrbl::refuse(const QByteArray &word, int code)
{
    QMutexLocker lock(&m_mutex);
    if (code == 0)
        m_refusals.remove(word);
    else
        m_refusals.insert(word, code);
}

void FakeGrbl::setMarlinReport(const QByteArray &report)
{
    QMutexLocker lock(&m_mutex);
    m_marlinReport = report;
}

// holdHome changes under the same lock handleLine() holds, so a home cannot be held after this
// call has looked. With none held, no stray "ok" is sent.
void FakeGrbl::finishHoming()
{
    QMutexLocker lock(&m_mutex);
    holdHome = false;
    if (std::exchange(m_homeHeld, false))
        reply(QByteArrayLiteral("ok\r\n"));
}

void FakeGrbl::endPlannedBlocks()
{
    QMutexLocker lock(&m_mutex);
    // The blocks stay in the planner until the next process() call retires them.
    const Clock::time_point now = Clock::now();
    for (auto &t : m_planner)
        t = now;
    // Without this, '~' would also add the hold time from before this call. Ended at 1000 ms and
    // resumed at 1500 ms, the blocks move to 1500 ms and retire at once.
    if (m_hold)
        m_holdStart = now;
}

// Unlike hitLimit(), parsing goes on, so later G-code lines are answered with "error:9" until an
// unlock.
void FakeGrbl::raiseAlarm(int code)
{
    QMutexLocker lock(&m_mutex);
    m_alarm = true;
    // Every GRBL alarm ends the motion (a probe's flushes the planner).
    m_planner.clear();
    reply("ALARM:" + QByteArray::number(code) + "\r\n");
}

void FakeGrbl::hitLimit(int code)
{
    QMutexLocker lock(&m_mutex);
    m_alarm = true;
    // Stops the parser even for "$X": bytes pile up in the receive buffer until a reset throws
    // them away.
    m_awaitReset = true;
    m_planner.clear();
    // The limit's own reset stops the spindle and coolant at once.
    switchAccessoriesOff();
    reply("ALARM:" + QByteArray::number(code) + "\r\n[MSG:Reset to continue]\r\n");
}

void FakeGrbl::unlockElsewhere()
{
    QMutexLocker lock(&m_mutex);
    m_alarm = false;
}

QList<QByteArray> FakeGrbl::lines() const
{
    QMutexLocker lock(&m_mutex);
    return m_lines;
}

QByteArray FakeGrbl::received() const
{
    QMutexLocker lock(&m_mutex);
    return m_received;
}

// Blocks whose time is up still count until process() has run.
int FakeGrbl::plannerBlocks() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_planner.size());
}

// Leaves out the unfinished line the parser has already taken into m_line.
int FakeGrbl::bufferedBytes() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_rx.size());
}

// ---- PtyPair ----

PtyPair::PtyPair()
{
    int master = -1, slave = -1;
    char name[128] = {};
    // On failure m_master stays -1, so isOpen() is false and no loop thread is started.
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return;
    termios raw{};
    if (tcgetattr(slave, &raw) == 0) {
        // Without raw mode the terminal would echo bytes and translate line ends, and the host
        // would not see exactly what the fake wrote.
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
    }
    // The code under test opens the slave by name; keeping no descriptor of
    // it here lets a hang-up reach that code alone.
    ::close(slave);
    // The loop reads on each pass and must get control back when nothing has arrived.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    m_master = master;
    m_slavePath = QString::fromLocal8Bit(name);
}

PtyPair::~PtyPair()
{
    closeMaster();
}

void PtyPair::closeMaster()
{
    // Out of the listing first: the freed terminal number may go to another
    // pair, which a search must not open in its place.
    m_present->store(false);
    if (m_master >= 0)
        ::close(m_master);
    // Makes a second call, such as the destructor's after a hang-up, close nothing.
    m_master = -1;
}

SerialPortRecord PtyPair::record(quint16 vendorId, quint16 productId, const QString &name) const
{
    SerialPortRecord r;
    r.systemLocation = m_slavePath;
    r.name = name.isEmpty() ? m_slavePath.mid(5) : name; // "pts/3"
    r.manufacturer = QStringLiteral("FTDI");
    r.description = QStringLiteral("Fake GRBL");
    r.vendorId = vendorId;
    r.productId = productId;
    r.hasVendorId = r.hasProductId = true;
    return r;
}

// ---- FakeGrblPty ----

FakeGrblPty::FakeGrblPty(int bytesPerSecond, int bannerDelayMs)
    : m_rate(bytesPerSecond), m_bannerDelayMs(bannerDelayMs)
{
    // Started in the constructor's body, when the members the loop uses already exist.
    if (m_pty.isOpen())
        m_thread = std::thread([this] { loop(); });
}

FakeGrblPty::~FakeGrblPty()
{
    m_stop = true;
    // The loop uses the terminal and the controller, so it must end before they are destroyed.
    if (m_thread.joinable())
        m_thread.join();
}

void FakeGrblPty::injectAsOnlyPort() const
{
    const SerialPortRecord r = record();
    // Captures a copy of the record and the shared flag, not this object, so the lister still
    // works after the fake is gone.
    setSerialPortLister([r, present = m_pty.presence()] {
        return present->load() ? QList<SerialPortRecord>{r} : QList<SerialPortRecord>{};
    });
}

void FakeGrblPty::closeTerminal()
{
    // Any line count reaches 0, so the loop closes the terminal on a later pass. The closing stays
    // on the thread that uses the descriptor.
    closeAfterLines = 0;
}

double FakeGrblPty::secondsFirstToLastByte() const
{
    return double(m_lastByteNs - m_firstByteNs) / 1e9;
}

void FakeGrblPty::loop()
{
    using namespace std::chrono;
    using Clock = FakeGrbl::Clock;
    // The pacing grants bytes as the line would carry them; a small burst
    // allowance covers this loop's own sleeps without raising the rate.
    const double burst = 64.0;
    double inBudget = 0.0, outBudget = 0.0;
    Clock::time_point last = Clock::now();
    Clock::time_point bannerAt{};
    bool bannerDue = m_bannerDelayMs >= 0;
    bool firstBytes = false;
    bool slaveOpen = false;
    bool greetingDue = false;
    Clock::time_point greetAt{};
    QByteArray out;
    std::deque<std::pair<Clock::time_point, QByteArray>> delayed;
    char buf[512];
    while (!m_stop) {
        const int fd = m_pty.master();
        if (fd < 0)
            break;
        const Clock::time_point now = Clock::now();
        const double dt = duration<double>(now - last).count();
        last = now;
        if (m_rate > 0) {
            // At 11 520 bytes per second a 1 ms pass earns 11.52 bytes: 11 may be read and the
            // fraction carries over. After a 1 s stall the cap grants 64, not 11 520.
            inBudget = std::min(burst, inBudget + dt * m_rate);
            outBudget = std::min(burst, outBudget + dt * m_rate);
        }
        const int want = m_rate > 0 ? int(inBudget) : int(sizeof buf);
        if (want > 0) {
            // With no data, or with the other end closed, read() returns no positive count and the
            // pass just goes on.
            const ssize_t n = ::read(fd, buf, size_t(std::min<int>(want, int(sizeof buf))));
            if (n > 0) {
                if (!firstBytes) {
                    firstBytes = true;
                    bannerAt = now + milliseconds(std::max(m_bannerDelayMs, 0));
                    m_firstByteNs = nanos(now);
                }
                m_lastByteNs = nanos(now);
                m_bytesIn += n;
                if (m_rate > 0)
                    inBudget -= double(n);
                // The controller's parser runs between two bytes on the wire.
                for (ssize_t i = 0; i < n; ++i) {
                    grbl.receiveByte(buf[i], now);
                    grbl.process(now);
                }
            }
        }
        // The delay runs from the first bytes received, and those are parsed before the greeting
        // is queued. A negative delay means no such greeting.
        if (bannerDue && firstBytes && now >= bannerAt) {
            bannerDue = false;
            // Marlin greets in its own words, which no test here reads; the
            // xTool only answers "M100". One that greets on open did so.
            if (!grbl.silent && !grbl.marlin && !grbl.playsXTool() && greetOnOpenMs < 0)
                out += grbl.powerUp();
        }
        // The master sees a hang-up while no one holds the other end open.
        pollfd hup{fd, POLLIN, 0};
        ::poll(&hup, 1, 0);
        const bool open = (hup.revents & POLLHUP) == 0;
        // Acts on the change from closed to open, so each reopening greets again.
        if (open && !slaveOpen && greetOnOpenMs >= 0) {
            greetingDue = true;
            greetAt = now + milliseconds(greetOnOpenMs.load());
        }
        slaveOpen = open;
        if (greetingDue && now >= greetAt) {
            greetingDue = false;
            if (!grbl.silent)
                out += grbl.powerUp();
        }
        // Needed even when no byte came: blocks end with time, and their room lets buffered lines
        // be parsed.
        grbl.process(now);
        const QByteArray replies = grbl.takeOutput();
        if (!replies.isEmpty()) {
            if (replyDelayMs > 0)
                delayed.emplace_back(now + milliseconds(replyDelayMs.load()), replies);
            else
                out += replies;
        }
        while (!delayed.empty() && delayed.front().first <= now) {
            out += delayed.front().second;
            delayed.pop_front();
        }
        if (!out.isEmpty()) {
            const int can = m_rate > 0 ? std::min<int>(int(outBudget), int(out.size())) : int(out.size());
            if (can > 0) {
                const ssize_t w = ::write(fd, out.constData(), size_t(can));
                if (w > 0) {
                    // Removes just what the terminal accepted; the rest, or everything after a
                    // failed write, is tried again on the next pass.
                    out.remove(0, w);
                    if (m_rate > 0)
                        outBudget -= double(w);
                }
            }
        }
        const int after = closeAfterLines;
        // Checked after the write, so this pass's output had its chance; replies still queued or
        // delayed are lost with the terminal.
        if (after >= 0 && grbl.lineCount >= after) {
            m_pty.closeMaster();
            break;
        }
        pollfd p{fd, POLLIN, 0};
        // Short waits: the pacing needs to look at the clock often.
        ::poll(&p, 1, 0);
        std::this_thread::sleep_for(microseconds(200));
    }
}
