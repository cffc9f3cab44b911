#pragma once

// The TVK galvo protocol over the controller SDK, which does its own
// transport: the SDK entry points it binds when the library loads, its two
// ready flags, and the card status check and release.

#include "CoreGui/laser/galvo/protocol_galvo.h"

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

// Until the SDK binding and the card operations are built, the machine
// operations answer as a card not reached.
class Protocol_TVKFiber : public Protocol_Galvo
{
    Q_OBJECT
public:
    Protocol_TVKFiber();
    ~Protocol_TVKFiber() override;

    bool init() override { return false; }
    QString name() const override { return QStringLiteral("TVKFiber"); }
    bool JogXY(float, float, float, float, int) override { return false; }
    QStringList machineFileFilter() const override { return {}; }
    bool runGalvoJob(CutPlan &, JobOptions &, QByteArray &, bool, const Point2 &) override { return false; }

    void ResetFieldCorrection() override {}
    void RestoreStatusOutputs() override {}
    bool HasFocusLight() const override { return settings.focusLightPortBit != -1; }
    void SetFocusLight(bool) override {}
    bool SupportsAutoLaserSelect() const override { return false; }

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
