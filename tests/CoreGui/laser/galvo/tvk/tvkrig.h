#pragma once

// The TVK protocol on the recording binding: the library step is replaced
// by filling the binding with the fake's recorders; the job thread exists
// but does not run unless a test starts it.

#include "CoreGui/laser/galvo/tvk/faketvksdk.h"
#include "CoreGui/laser/galvo/tvk/protocol_tvkfiber.h"
#include "CoreGui/laser/galvo/tvk/protocol_tvkfiber_thread.h"
#include "CoreGui/laser/protocolmessages.h"
#include "model/document/laserdevice.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class RecordedTvk : public Protocol_TVKFiber
{
public:
    int loadKmxLibrary() override
    {
        ++loads;
        if (loadResult == 0)
            FakeTvkSdk::current()->fill(kmx);
        return loadResult;
    }
    int loadResult = 0;
    int loads = 0;
};

struct TvkRig
{
    // connect: bound, card 0 acquired, the records emptied.
    explicit TvkRig(bool connect = true)
    {
        device.width = device.height = 100.0f;
        p.setDevice(&device);
        p.msgCallback = &messages;
        p.releaseSleepMs = 0;
        p.busyWaitLimitMs = 200;
        sdk.healthyCard();
        if (!connect)
            return;
        p.loadDeviceSettings();
        p.libraryLoaded = p.loadKmxLibrary() == 0;
        p.thread = std::make_unique<Protocol_TVKFiber_Thread>(&p);
        p.thread->watchMs = 0;
        EXPECT_TRUE(p.checkCardStatus());
        sdk.clear();
        messages.takeAll();
    }

    QStringList posted()
    {
        for (const auto &m : messages.takeAll())
            seen << m.first;
        return seen;
    }
    // The calls' names, without the status reads around them.
    std::vector<std::string> names(std::initializer_list<const char *> skip = {"get_status", "read_status",
                                                                               "count_cards"})
    {
        std::vector<std::string> out;
        for (const std::string &n : sdk.names()) {
            bool skipped = false;
            for (const char *s : skip)
                skipped = skipped || n == s;
            if (!skipped)
                out.push_back(n);
        }
        return out;
    }

    FakeTvkSdk sdk; // outlives the protocol
    ProtocolMessageQueue messages;
    LaserDevice device;
    RecordedTvk p;
    QStringList seen;
};

using Args = std::vector<double>;
