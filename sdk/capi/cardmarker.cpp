// The per-card state: construction, the life of the list thread, and the
// writing of lists, subroutines and characters.

#include "capi/cardmarker.h"

#include <cmath>

#include "executor/executor.h"
#include "utils/numeric/numeric.h"

namespace {

// Command-byte counts are estimates reported to the caller: they stop at the
// largest count rather than wrap to a small one.
void addBytes(uint32_t &total, double add)
{
    const double sum = double(total) + add;
    total = sum >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(sum);
}

} // namespace

CardMarker::CardMarker() : pens(32)
{
    pens.resize(256);
    for (uint32_t i = 0; i < 2; ++i) {
        ListStore &l = lists[i];
        l.number = i;
        l.autoChangePos = -1;
    }
}

CardMarker::~CardMarker()
{
    stopThread();
}

uint32_t CardMarker::cmdSize()
{
    return executor && executor->getProtVer() == 5 ? 12 : 18;
}

void CardMarker::startThread()
{
    std::lock_guard<std::mutex> lock(mutex);
    stop = false;
    m_wake = false;
    thread = std::make_shared<utils::ThreadMaker<void>>([this] { executeListCore(); });
    thread->start();
}

void CardMarker::stopThread()
{
    pause = false;
    stop = true;
    loop = false;
    if (!thread)
        return;
    thread->stop();
    {
        // Taken, not tried: the thread must be waiting when the wake comes,
        // or the join would wait for a wake that was lost.
        std::lock_guard<std::mutex> lock(mutex);
        m_wake = true;
        cond.notify_all();
    }
    thread->join();
    thread.reset();
}

void CardMarker::wake()
{
    std::unique_lock<std::mutex> lock(mutex, std::try_to_lock);
    if (lock.owns_lock())
        m_wake = true;
    // A running thread holds the mutex; it reads the flags between items,
    // and a wake sent during a run is not remembered.
    cond.notify_all();
}

ListStore *CardMarker::currentStore()
{
    if (charOpen)
        return &chars[openCharNo];
    if (subOpen)
        return &subs[openSubNo];
    if (listOpen)
        return &lists[uint32_t(openListIdx)];
    return nullptr;
}

uint32_t CardMarker::itemBytes(ListItemKind kind)
{
    switch (kind) {
    case ListItemKind::Offset:
    case ListItemKind::Angle:
    case ListItemKind::CorTable:
    case ListItemKind::Wobble:
    case ListItemKind::MarkSpeed:
    case ListItemKind::JumpSpeed:
    case ListItemKind::ScannerDelays:
    case ListItemKind::EndOfList:
    case ListItemKind::JumpAbs:
    case ListItemKind::JumpRel:
    case ListItemKind::Repeat:
    case ListItemKind::Until:
        return 0;
    case ListItemKind::IfCond:
        return cmdSize() == 12 ? 24 : 18;
    default:
        return cmdSize();
    }
}

SdkError CardMarker::openList(uint32_t index, uint32_t position, bool checked)
{
    std::lock_guard<std::mutex> lock(recordsMutex);
    ListStore &l = lists[index];
    if (checked) {
        if (l.busy)
            return SdkError::StateConflict;
        if (l.open)
            return SdkError::InUse;
    }
    l.items.resize(position);
    l.open = true;
    l.cmdBytes = 0;
    listOpen = true;
    openListIdx = int32_t(index);
    return SdkError::Success;
}

SdkError CardMarker::openSub(int32_t number, bool character)
{
    std::lock_guard<std::mutex> lock(recordsMutex);
    ListStore &r = character ? chars[number] : subs[number];
    if (r.busy)
        return SdkError::StateConflict;
    if (r.open)
        return SdkError::InUse;
    r.open = true;
    r.number = uint32_t(number);
    r.items.clear();
    r.cmdBytes = 0;
    if (character) {
        charOpen = true;
        openCharNo = number;
    } else {
        subOpen = true;
        openSubNo = number;
    }
    return SdkError::Success;
}

SdkError CardMarker::listReturn()
{
    std::lock_guard<std::mutex> lock(recordsMutex);
    if (charOpen) {
        chars[openCharNo].open = false;
        charOpen = false;
    } else if (subOpen) {
        subs[openSubNo].open = false;
        subOpen = false;
    } else {
        return SdkError::NotOpen;
    }
    return SdkError::Success;
}

SdkError CardMarker::endOfList()
{
    std::lock_guard<std::mutex> lock(recordsMutex);
    ListStore *store = currentStore();
    if (!store)
        return SdkError::NotOpen;
    ListItem item;
    item.kind = ListItemKind::EndOfList;
    store->items.push_back(std::move(item));
    store->open = false;
    listOpen = false;
    return SdkError::Success;
}

SdkError CardMarker::append(ListItem item)
{
    std::lock_guard<std::mutex> lock(recordsMutex);
    ListStore *store = currentStore();
    if (!store)
        return SdkError::NotOpen;
    const ListItemKind kind = item.kind;
    store->items.push_back(std::move(item));
    const uint32_t bytes = itemBytes(kind);
    if (bytes == 0)
        return SdkError::Success;
    if (!executor)
        return SdkError::NotReady;
    addBytes(store->cmdBytes, bytes);
    return SdkError::Success;
}

SdkError CardMarker::jump(Point2d target, bool relative)
{
    std::lock_guard<std::mutex> lock(recordsMutex);
    if (relative)
        target = {buildPos.x + target.x, buildPos.y + target.y};
    if (!utils::_impl::isFinite(target.x) || !utils::_impl::isFinite(target.y))
        return SdkError::InvalidArgument;
    buildPos = target; // also when the jump is refused
    ListStore *store = currentStore();
    if (!store)
        return SdkError::NotOpen;
    ListItem item;
    item.kind = ListItemKind::Polyline;
    item.points.push_back(target);
    store->items.push_back(std::move(item));
    if (!executor)
        return SdkError::NotReady;
    addBytes(store->cmdBytes, cmdSize());
    return SdkError::Success;
}

SdkError CardMarker::mark(Point2d target, bool relative)
{
    std::lock_guard<std::mutex> lock(recordsMutex);
    const double length = relative ? utils::_impl::distance(target.x, target.y)
                                   : utils::_impl::distance(target.x - buildPos.x,
                                                            target.y - buildPos.y);
    if (relative)
        target = {buildPos.x + target.x, buildPos.y + target.y};
    if (!utils::_impl::isFinite(target.x) || !utils::_impl::isFinite(target.y) ||
        !utils::_impl::isFinite(length))
        return SdkError::InvalidArgument;
    ListStore *store = currentStore();
    if (!store)
        return SdkError::NotOpen;
    if (!executor)
        return SdkError::NotReady;
    const uint32_t s = cmdSize();
    if (store->items.empty() || store->items.back().kind != ListItemKind::Polyline) {
        ListItem item;
        item.kind = ListItemKind::Polyline;
        item.points.push_back(buildPos);
        store->items.push_back(std::move(item));
        addBytes(store->cmdBytes, s);
    }
    const double maxLen = lmc.markParam.markLineMaxLen;
    // A piece length of 0 or less would make the count infinite: one piece.
    const double pieces = maxLen > 0 ? std::ceil(length / maxLen) : (length > 0 ? 1.0 : 0.0);
    addBytes(store->cmdBytes, pieces * s);
    store->items.back().points.push_back(target);
    buildPos = target;
    return SdkError::Success;
}

void CardMarker::setAutoChange(int32_t position)
{
    std::lock_guard<std::mutex> lock(recordsMutex);
    if (openListIdx == 0 || openListIdx == 1)
        lists[uint32_t(openListIdx)].autoChangePos = position;
}

uint32_t CardMarker::inputPointer()
{
    std::lock_guard<std::mutex> lock(recordsMutex);
    if (openListIdx == 0 || openListIdx == 1)
        return lists[uint32_t(openListIdx)].cmdBytes;
    return 0;
}

int32_t CardMarker::lastOpenList()
{
    std::lock_guard<std::mutex> lock(recordsMutex);
    return openListIdx;
}

uint32_t CardMarker::status()
{
    std::lock_guard<std::mutex> lock(recordsMutex);
    uint32_t s = 0;
    s |= listOpen ? 1u : 0u;
    s |= subOpen ? 2u : 0u;
    s |= charOpen ? 4u : 0u;
    s |= loop ? 8u : 0u;
    s |= pause ? 16u : 0u;
    s |= lists[0].busy ? 0x100u : 0u;
    s |= lists[1].busy ? 0x200u : 0u;
    return s;
}
