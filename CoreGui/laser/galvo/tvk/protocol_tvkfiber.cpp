// The TVK protocol's SDK routines: the card status check, releasing the
// cards, unloading the library.

#include "CoreGui/laser/galvo/tvk/protocol_tvkfiber.h"

#include <QLibrary>
#include <QThread>

Protocol_TVKFiber::Protocol_TVKFiber() : Protocol_Galvo(GalvoKind::TVK) {}

Protocol_TVKFiber::~Protocol_TVKFiber()
{
    unloadTvkSdk();
}

bool Protocol_TVKFiber::isCardErrorCode(int32_t code)
{
    switch (code) {
    case 1:
    case 0x200001:
    case 0x220003:
    case 0x220004:
    case 0x220008:
    case 0x230004:
        return true;
    default:
        return false;
    }
}

bool Protocol_TVKFiber::checkCardStatus()
{
    if (!ensureSdk() || !sdk.get_status)
        return false;
    uint32_t status = 0, executed = 0;
    const int32_t rc = sdk.get_status(&status, &executed);
    if (rc != 0) {
        // These leave the card unusable; the next connection starts afresh.
        if (isCardErrorCode(rc))
            releaseCards();
        return false;
    }
    if (statusBase == 0)
        statusBase = (status >> 24) << 12;
    return sdkReady && cardAcquired;
}

void Protocol_TVKFiber::releaseCards()
{
    if (sdk.release_card)
        sdk.release_card(0);
    if (sdk.count_cards && sdk.remove_card) {
        const int32_t n = sdk.count_cards();
        for (int32_t i = 0; i < n; ++i)
            sdk.remove_card(i);
    }
    if (releaseSleepMs > 0)
        QThread::msleep(unsigned(releaseSleepMs));
    cardAcquired = false;
}

void Protocol_TVKFiber::unloadTvkSdk()
{
    if (!sdkLibrary)
        return;
    sdkLibrary->unload();
    delete sdkLibrary;
    sdkLibrary = nullptr;
    sdk = TvkSdkBinding();
    sdkReady = false;
}
