#pragma once

// Shared by the executor tests: executors with their protected state in
// reach and short waits, a board model behind a recording transport, and
// byte helpers.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "executor/executor5.h"
#include "executor/executor7.h"
#include "fakes/boardmodel.h"
#include "fakes/recordingtransfer.h"
#include "sdk/utils/utils_test_access.h"

using fakes::Bytes;

template <class Base>
struct Open : Base {
    Open()
    {
        this->m_modePollSleepMs = 1;
        this->m_flashBusyLimitMs = 200;
        this->m_eepromWriteSleepMs = 0;
        this->m_eepromPollSleepMs = 0;
    }
    using Base::m_blockSize;
    using Base::m_bufferSize;
    using Base::m_cmdList;
    using Base::m_devInfo;
    using Base::m_devState;
    using Base::m_lastMopaPulse;
    using Base::m_modePollSleepMs;
    using Base::m_offlineAddrs;
    using Base::m_offlineCmdList;
    using Base::m_offlineCmdSize;
    using Base::m_stopRun;
    using Base::m_userBase;
    using Base::m_eepromSize;
    using Base::m_userDataCrc;
    using Base::m_reMark;
    using Base::m_flashBusyLimitMs;
    using Base::m_eepromWriteSleepMs;
    using Base::m_eepromPollSleepMs;
};

struct Exec7 : Open<Executor7> {
    using Executor7::m_unitsPerMm;
    using Executor7::sendAxis_03A0;
};
struct Exec5 : Open<Executor5> {};

inline Bytes bytesOf(KmxCmd *c) { return Bytes(c->data(), c->data() + c->length()); }

inline std::string hex(const Bytes &b)
{
    static const char *d = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < b.size(); ++i) {
        if (i)
            s += ' ';
        s += d[b[i] >> 4];
        s += d[b[i] & 15];
    }
    return s;
}

inline Bytes bytes(std::initializer_list<int> v)
{
    Bytes b;
    for (int x : v)
        b.push_back(uint8_t(x));
    return b;
}

// An executor of one generation on a recording USB transport, initialised
// against the board model with the record cleared afterwards; commands
// queue without being flushed (m_stopRun stays set) until a test says so.
template <class E>
struct Rig {
    explicit Rig(int protocol, CommType type = COMM_USB)
        : model(protocol), transfer(model, type)
    {
        exec.setTransfer(&transfer);
        DevPar dev;
        dev.commType = type == COMM_USB ? 1 : 0;
        initResult = exec.init(dev, false, false);
        model.clearRecord();
        transfer.sentCommands.clear();
        transfer.sentData.clear();
    }
    // Every queued command, oldest first.
    std::vector<Bytes> queued()
    {
        std::vector<Bytes> out;
        for (size_t i = 0; i < exec.m_cmdList.count(); ++i)
            out.push_back(bytesOf(exec.m_cmdList.at(i)));
        return out;
    }
    Bytes last()
    {
        const size_t n = exec.m_cmdList.count();
        return n ? bytesOf(exec.m_cmdList.at(n - 1)) : Bytes{};
    }
    void clear() { exec.m_cmdList.clear(); }

    fakes::BoardModel model;
    fakes::RecordingTransfer transfer;
    E exec;
    SdkError initResult = SdkError::Failure;
};
