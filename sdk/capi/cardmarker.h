#pragma once

// The state of one assigned card: its parameter records and pens, its
// executor, its two lists and its stores of subroutines and characters, the
// flags through which the entry points steer its list thread, and the thread
// that runs the lists.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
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
    // How much expanding texts and subroutine calls may add to the list
    // thread's working copy in one run of a list: an item counts
    // kItemWeight, each of its points 1 (about 256 MB). An expansion past it
    // ends the run as a stop does.
    static constexpr uint64_t kWorkBound = uint64_t(1) << 24;
    static constexpr uint64_t kItemWeight = 8;
    // The longest time one laser-on piece may last, microseconds.
    static constexpr int32_t kLaserOnPiece = 50000;
    // The sleep while paused, or while the next list is being written, ms.
    static constexpr unsigned kPollMs = 20;

    CardMarker();
    virtual ~CardMarker();
    CardMarker(const CardMarker &) = delete;
    CardMarker &operator=(const CardMarker &) = delete;

    // Under the card mutex: clears the stop flag, then makes and starts the
    // list thread, so the thread cannot run before the state is complete.
    void startThread();
    // Pause cleared, stop raised, loop cleared, then the thread is asked to
    // stop, woken and joined. Without a thread only the flags change.
    void stopThread();

    PenParam &pen() { return pens[penIndex]; }
    // Board command bytes of one command: 12 on protocol-5 boards, else 18.
    uint32_t cmdSize();

    // List building (the card's records lock is taken inside). Each answers
    // with the code the entry point returns.
    SdkError openList(uint32_t index, uint32_t position, bool checked);
    SdkError openSub(int32_t number, bool character);
    SdkError listReturn();
    SdkError endOfList();
    // Appends to the current store; counts the kind's command bytes, or
    // 0x230000 (the item kept) when the card is not acquired.
    SdkError append(ListItem item);
    // Relative targets are taken from the building position; a target
    // that is not finite is refused with 0x210001.
    SdkError jump(Point2d target, bool relative);
    SdkError mark(Point2d target, bool relative);
    void setAutoChange(int32_t position);
    uint32_t inputPointer();
    int32_t lastOpenList();
    uint32_t status();

    // Execution, from the caller's thread: checks the board and hands the
    // list to the thread (under the card mutex, so it waits for a run).
    SdkError executeList(uint32_t index, uint32_t position);
    // Wakes the thread without waiting for a run to end.
    void wake();

    // The list thread's body.
    void executeListCore();

    LmcParam lmc;
    MarkCtrlData markCtrl;
    std::atomic<uint32_t> error{0};
    Executor *executor = nullptr; // owned: deleted by whoever releases the card
    PenArray pens;
    uint8_t penIndex = 0;
    Point2d logicalPos; // where the last executed jump or mark ended
    // Where the list being written stands: the start of relative vectors and
    // of new marking paths. Each card keeps its own.
    Point2d buildPos;

    // The list, subroutine and character records, guarded by recordsMutex
    // (not the card mutex, which a run holds throughout).
    std::map<uint32_t, ListStore> lists;
    std::map<int32_t, ListStore> subs;
    std::map<int32_t, ListStore> chars;
    bool listOpen = false;
    int32_t openListIdx = -1;
    bool subOpen = false;
    int32_t openSubNo = 0;
    bool charOpen = false;
    int32_t openCharNo = 0;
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

    // Tests lower them to reach the bound and to run fast.
    uint64_t workBound = kWorkBound;
    unsigned pollMs = kPollMs;

    // Also used by the immediate entry points: goto_xy jumps under the card
    // mutex, set_laser_pulses_ctrl sets the pulses at once.
    SdkError moveToAbs(Point2d target);
    void setPwm(double frequency, double pulseWidth, uint16_t mopaPulse);

private:
    ListStore *currentStore();
    uint32_t itemBytes(ListItemKind kind);

    // The list thread's run and the item steps, all on the thread.
    void run();
    bool executeItem(std::vector<ListItem> &work, uint64_t &weight);
    bool expand(std::vector<ListItem> &work, uint64_t &weight, std::vector<ListItem> insert);
    bool changeList(std::vector<ListItem> &work, uint64_t &weight);
    void resetAutoChange();
    SdkError markToAbs(Point2d target, int32_t delay);
    void markPolyline(const std::vector<Point2d> &points);
    SdkError laserOnFor(int32_t time);
    void setPower(uint8_t power);
    void setStandby(double frequency, double pulseWidth);
    void setDA(int32_t index, int32_t value);
    void setOpenBehind(int32_t delay);
    unsigned short travelTime(double length, double speed) const;

    bool m_wake = false;          // under mutex
    uint32_t m_runCmdSize = 18;   // 12 once a run met a protocol-5 board
    uint32_t m_repeatMarker = 0xFFFFFFFFu; // -1: no Repeat yet
};
