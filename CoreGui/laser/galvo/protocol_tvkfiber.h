#pragma once

// The TVK galvo protocol over the controller SDK, which does its own
// transport: the SDK entry points it binds when the library loads, its two
// ready flags, and the card status check and release.

#include "CoreGui/laser/protocol.h"

#include <cstdint>

class QLibrary;

// The SDK's flat entry points the protocol calls.
struct TvkSdkBinding
{
    int32_t (*get_status)(uint32_t *status, uint32_t *executedBytes) = nullptr;
    int32_t (*release_card)(int32_t card) = nullptr;
    int32_t (*count_cards)() = nullptr;
    int32_t (*remove_card)(int32_t card) = nullptr;
};

class Protocol_TVKFiber : public Protocol
{
    Q_OBJECT
public:
    Protocol_TVKFiber();
    ~Protocol_TVKFiber() override;

    // The machine operations belong to the galvo job output; until it is
    // built they answer as a board not reached.
    void setConnection(Connection *c) override { connection = c; }
    bool init() override { return false; }
    QString name() const override { return QStringLiteral("TVKFiber"); }
    bool position(float &, float &, std::optional<float> &, std::optional<float> &) override { return false; }
    bool JogXY(float, float, float, float, int) override { return false; }
    bool JogZ(float, float, float, int) override { return false; }
    QString machineFileType() const override { return QString(); }
    QStringList machineFileFilter() const override { return {}; }
    bool home(float) override { return false; }
    int sendJobData(const QByteArray &, bool, bool) override { return 2; }
    bool GenerateCuts(CutPlan &, JobOptions &, QByteArray &, bool) override { return false; }

    // True when the SDK is loaded and initialised. Loading the library is
    // not built yet: without a binding this answers false.
    virtual bool ensureSdk() { return sdkReady && sdk.get_status != nullptr; }
    bool checkCardStatus();
    void releaseCards();
    // Frees the SDK library when it is loaded.
    void unloadTvkSdk();

    static bool isCardErrorCode(int32_t code);

    TvkSdkBinding sdk;
    QLibrary *sdkLibrary = nullptr; // owned; null while not loaded
    bool sdkReady = false;     // SDK initialised
    bool cardAcquired = false; // card acquired
    uint32_t statusBase = 0;
    int releaseSleepMs = kReleaseSleepMs;
    static constexpr int kReleaseSleepMs = 200;
};
