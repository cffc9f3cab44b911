// The fake board's answers. Request layouts are read byte by byte from the
// documented offsets, never through the library's code.

#include "fakes/boardlogic.h"

#include <algorithm>

namespace fakes {

namespace {

Bytes marker(bool enlarge, int kind) // 1 received, 2 received after resend, 3 resend
{
    if (enlarge) {
        Bytes m(12, 0);
        m[0] = 0xFA;
        m[1] = uint8_t(kind);
        return m;
    }
    const uint8_t b = kind == 1 ? 0xFB : kind == 2 ? 0xFA : 0xFC;
    return Bytes(12, b);
}

} // namespace

BoardLogic::BoardLogic(bool framed, bool enlarge) : m_framed(framed), m_enlarge(enlarge) {}

void BoardLogic::setCommandHandler(CommandHandler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handler = std::move(handler);
}

void BoardLogic::setDataHandler(DataHandler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dataHandler = std::move(handler);
}

void BoardLogic::script(std::initializer_list<Action> actions)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_script.insert(m_script.end(), actions.begin(), actions.end());
}

void BoardLogic::setIdentity(const BoardIdentity &identity)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_identity = identity;
}

BoardIdentity BoardLogic::identity() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_identity;
}

std::vector<Received> BoardLogic::received() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

size_t BoardLogic::receivedCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received.size();
}

Action BoardLogic::nextAction()
{
    if (m_script.empty())
        return {};
    Action a = m_script.front();
    m_script.pop_front();
    return a;
}

Bytes BoardLogic::searchReply() const
{
    Bytes p = {0xF0, 0x13, 0, 0};
    p.insert(p.end(), m_identity.ip.begin(), m_identity.ip.end());
    p.insert(p.end(), m_identity.mask.begin(), m_identity.mask.end());
    p.insert(p.end(), m_identity.gateway.begin(), m_identity.gateway.end());
    p.insert(p.end(), m_identity.mac.begin(), m_identity.mac.end());
    p.push_back(0);
    p.push_back(m_identity.bindState);
    p.insert(p.end(), m_identity.bindHost.begin(), m_identity.bindHost.end());
    return buildFrame(0x80, 0, p); // 36 bytes: offsets 10 to 33 as the host reads them
}

void BoardLogic::applyFault(const Action &a, Bytes &frame, std::vector<Outgoing> &out)
{
    const bool framed = frame.size() >= 9 && frame[0] == 0xFE;
    auto resum = [&] {
        if (framed)
            frame.back() = frameChecksum(frame);
    };
    switch (a.fault) {
    case Fault::Garble:
        if (framed)
            frame.back() ^= 0x5A;
        else
            frame[0] ^= 0x5A;
        break;
    case Fault::WrongSeq:
        if (framed)
            frame[4] = uint8_t((frame[4] & 0xF0) | (((frame[4] & 15) % 15) + 1));
        break;
    case Fault::ZeroSeq:
        if (framed)
            frame[4] &= 0xF0;
        break;
    case Fault::WrongEcho:
        if (framed)
            frame[6] ^= 0x40;
        else
            frame[0] ^= 0x40;
        resum();
        break;
    case Fault::NetErr:
        if (framed)
            frame[5] = uint8_t((frame[5] & ~0x0E) | (a.netErr & 7) << 1);
        break;
    case Fault::LengthHigh:
        if (framed)
            frame[2] = 1;
        break;
    case Fault::StrayOther: {
        Outgoing stray{frame, 0, true};
        if (framed) {
            std::fill(stray.bytes.begin() + 6, stray.bytes.end() - 2, 0xEE);
            stray.bytes.back() = frameChecksum(stray.bytes);
        } else {
            std::fill(stray.bytes.begin(), stray.bytes.end(), 0xEE);
        }
        out.push_back(stray);
        break;
    }
    case Fault::StrayEmpty:
        out.push_back(Outgoing{});
        break;
    case Fault::StrayOversized:
        out.push_back(Outgoing{Bytes(2000, 0xAB), 0, false});
        break;
    default:
        break;
    }
}

std::vector<Outgoing> BoardLogic::answer(const uint8_t *bytes, size_t n, const std::string &fromIp)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_received.push_back(Received{Bytes(bytes, bytes + n), fromIp});
    std::vector<Outgoing> out;
    Bytes frame;

    if (!m_framed) {
        // Raw boards answer the bytes themselves.
        Bytes command(bytes, bytes + n);
        Bytes reply;
        frame = m_handler && m_handler(command, reply) ? reply : command;
    } else {
        BoardFrame request;
        if (!parseFrame(bytes, n, request) || request.payload.size() < 2)
            return out;
        const Bytes &p = request.payload;
        const bool command = request.control & 0x80;
        const unsigned retry = (request.control >> 4) & 7;
        const unsigned seq = request.control & 15;
        if (command && p[0] == 0xF0 && p[1] == 0x13) {
            frame = searchReply();
        } else if (command && p[0] == 0xF0 && p[1] == 0xFA && p.size() >= 14) {
            if (!std::equal(m_identity.mac.begin(), m_identity.mac.end(), p.begin() + 4))
                return out;
            const bool protocol1 = m_identity.bindState <= 1;
            const bool bind = p[2] == 1;
            m_identity.bindState = uint8_t(protocol1 ? (bind ? 1 : 0) : (bind ? 3 : 2));
            std::copy(p.begin() + 10, p.begin() + 14, m_identity.bindHost.begin());
            frame = buildFrame(0x80, 0, Bytes{0xF0, 0xFA, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        } else if (command && p.size() >= 22 && p[0] == 0xF0 && p[1] == 0x10 && p[2] == 0x01 &&
                   p[3] == 0x00) {
            // Address set-up has no answer.
            if (std::equal(m_identity.mac.begin(), m_identity.mac.end(), p.begin() + 4)) {
                std::copy(p.begin() + 10, p.begin() + 14, m_identity.ip.begin());
                std::copy(p.begin() + 14, p.begin() + 18, m_identity.mask.begin());
                std::copy(p.begin() + 18, p.begin() + 22, m_identity.gateway.begin());
            }
            return out;
        } else if (command) {
            Bytes reply;
            if (!(m_handler && m_handler(p, reply)))
                reply = p;
            frame = buildFrame(controlByte(true, retry, seq), 0, padPayload(reply, m_enlarge));
        } else {
            if (m_dataHandler && retry == 0)
                m_dataHandler(p);
            frame = buildFrame(controlByte(false, retry, seq), 0,
                               marker(m_enlarge, retry == 0 ? 1 : 2));
        }
    }

    const Action a = nextAction();
    if (a.fault == Fault::Drop)
        return out;
    if (a.fault == Fault::AskResend && frame.size() >= 20) {
        frame = buildFrame(frame[4], frame[5], marker(m_enlarge, 3));
    } else if (a.fault == Fault::FirstMarker && frame.size() >= 20) {
        frame = buildFrame(frame[4], frame[5], marker(m_enlarge, 1));
    } else if (a.fault == Fault::ShortSearch && frame.size() > 8) {
        Bytes region(frame.begin() + 6, frame.end() - 2);
        region.resize(size_t(std::max(a.shortLen - 8, 1)));
        frame = buildFrame(frame[4], frame[5], region);
    }
    applyFault(a, frame, out);
    const int times = a.fault == Fault::Twice ? 2 : std::max(a.repeat, 1);
    for (int i = 0; i < times; ++i)
        out.push_back(Outgoing{frame, i == 0 && a.fault == Fault::Delay ? a.delayMs : 0, false});
    return out;
}

} // namespace fakes
