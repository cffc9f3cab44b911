#pragma once

// A card for the list tests: a card manager with one assigned card whose
// state holds a real executor on the recording transport in front of a
// board model, and its list thread running. Commands a run sends are read
// back decoded from the board model.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "capi/capi_list.h"
#include "capi/cardmarker.h"
#include "capi/kmxmark.h"
#include "executor/calibfunc.h"
#include "sdk/executor/executortest.h"
#include "support/hangbound.h"

// One vector or delay command as the board decoded it (protocol 7).
struct BoardCmd {
    uint16_t code = 0;
    uint16_t time = 0;
    uint16_t delay = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t value = 0; // the delay command's 32-bit field
};

inline BoardCmd decode7(const Bytes &c)
{
    BoardCmd d;
    d.code = uint16_t(c[0] << 8 | c[1]);
    if (c.size() >= 8) {
        d.time = uint16_t(c[4] << 8 | c[5]);
        d.delay = uint16_t(c[6] << 8 | c[7]);
        d.value = uint32_t(c[4]) << 24 | uint32_t(c[5]) << 16 | uint32_t(c[6]) << 8 | c[7];
    }
    if (c.size() >= 14) {
        d.x = int32_t(c[8] << 16 | c[9] << 8 | c[10]);
        d.y = int32_t(c[11] << 16 | c[12] << 8 | c[13]);
    }
    return d;
}

constexpr uint16_t kMoveAbs = 0x0241;
constexpr uint16_t kLineAbs = 0x0245;
constexpr uint16_t kLineRel = 0x0246;
constexpr uint16_t kDelay = 0x0A00;

template <class E = Exec7>
struct CardRig {
    explicit CardRig(int protocol = 7, uint32_t cardNo = 0) : rig(protocol), card(cardNo)
    {
        rig.exec.m_blockSize = rig.exec.m_bufferSize = 1464;
        if (!KmxMark::instance())
            KmxMark::setInstance(std::make_unique<KmxMark>());
        KmxMark &m = *KmxMark::instance();
        DevPar dev;
        dev.commType = COMM_USB;
        m.cards()[card] = dev;
        state = std::make_shared<CardMarker>();
        state->executor = &rig.exec;
        state->pollMs = 1;
        m.markers()[card] = state;
        state->startThread();
    }
    ~CardRig()
    {
        state->stopThread();
        state->executor = nullptr; // the rig's
        if (KmxMark *m = KmxMark::instance()) {
            m->markers().erase(card);
            m->cards().erase(card);
            if (m->cards().empty())
                KmxMark::setInstance(nullptr);
        }
    }
    CardRig(const CardRig &) = delete;
    CardRig &operator=(const CardRig &) = delete;

    // Waits (bounded) until no list of the card is busy and the thread is
    // back waiting.
    bool waitIdle(int ms = kHangMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            uint32_t s = 0;
            n_read_status(card, &s);
            if (!(s & 0x300)) {
                std::lock_guard<std::mutex> lock(state->mutex);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Executes list (1 or 2) and waits for the run to end.
    uint32_t run(uint32_t list = 1)
    {
        const uint32_t rc = n_execute_list(card, list);
        if (rc == 0) {
            EXPECT_TRUE(waitIdle());
        }
        return rc;
    }

    std::vector<BoardCmd> sent() const
    {
        std::vector<BoardCmd> out;
        for (const Bytes &b : rig.model.queued())
            out.push_back(decode7(b));
        return out;
    }

    // The device point the card's mapping gives a logical point.
    Point2dConcept<int> device(double x, double y) const
    {
        Point2dConcept<int> d;
        CalibFunc::LP2DPEX(state->markCtrl.markType, {x, y}, d, state->lmc.galvoParam,
                           state->lmc.redParam, state->markCtrl.bRedLightMark, nullptr);
        return d;
    }

    Rig<E> rig;
    uint32_t card;
    std::shared_ptr<CardMarker> state;
};
