#pragma once

// The state of one assigned card: its parameter records and pens, its
// executor, its two lists and its stores of subroutines and characters, the
// flags through which the entry points steer its list thread, and the thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "capi/liststore.h"
#include "param/lmcparam.h"
#include "param/markctrldata.h"
#include "param/penarray.h"
#include "param/shape/point2d.h"
#include "utils/error/sdkerror.h"
#include "utils/thread/thread.h"

class Executor;

class CardMarker {
public:
    CardMarker();
    virtual ~CardMarker();
    CardMarker(const CardMarker &) = delete;
    CardMarker &operator=(const CardMarker &) = delete;

    // Under the card mutex: clears the stop flag, then makes and starts the
    // list thread, so the thread cannot run before the state is complete.
    void startThread();
    // Pause cleared, stop raised, loop cleared, then the thread is asked to
    // stop, woken and joined. Without a thread nothing but the flags.
    void stopThread();

    PenParam &pen() { return pens[penIndex]; }
    // Board command bytes of one command: 12 on protocol-5 boards, else 18.
    uint32_t cmdSize();

    LmcParam lmc;
    MarkCtrlData markCtrl;
    std::atomic<uint32_t> error{0};
    Executor *executor = nullptr; // owned: deleted by whoever releases the card
    PenArray pens;
    uint8_t penIndex = 0;
    Point2d logicalPos; // where the last executed jump or mark ended
    Point2d buildPos;   // where the list being written stands

    // The list, subroutine and character records, guarded by recordsMutex
    // (not the card mutex, which a run holds throughout).
    std::map<uint32_t, ListStore> lists;
    std::map<int32_t, ListStore> subs;
    std::map<int32_t, ListStore> chars;
    bool listOpen = false;
    int32_t openList = -1;
    bool subOpen = false;
    int32_t openSub = 0;
    bool charOpen = false;
    int32_t openChar = 0;
    std::mutex recordsMutex;

    std::atomic<bool> loop{false};
    std::atomic<bool> pause{false};
    std::atomic<bool> stop{true};
    std::atomic<bool> home{false};
    Point2d homePos;

    std::shared_ptr<utils::ThreadMaker<void>> thread;
    ListStore *running = nullptr;
    uint32_t startPos = 0;
    uint32_t itemIndex = 0;
    std::atomic<uint32_t> executedBytes{0};
    std::condition_variable cond;
    std::mutex mutex;

    // The list thread's body.
    void executeListCore();

private:
    friend class CardMarkerRun;
};
