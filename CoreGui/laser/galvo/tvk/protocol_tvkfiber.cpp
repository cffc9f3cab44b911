// The TVK protocol's connection: loading and binding the SDK library, the
// card stages (SDK initialised, card acquired and selected), the status
// check that resets a lost card, the board set-up and the teardown.

#include "CoreGui/laser/galvo/tvk/protocol_tvkfiber.h"

#include "CoreGui/laser/galvo/tvk/protocol_tvkfiber_thread.h"
#include "CoreGui/laser/protocolsupport.h"
#include "app/core/debuglog.h"
#include "app/core/progress.h"
#include "model/document/laserdevice.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLibrary>
#include <QMutexLocker>
#include <QThread>

namespace {

// The SDK's card manager is one per process, so is the library holding it.
QLibrary *g_library = nullptr;
const Protocol_TVKFiber *g_holder = nullptr;
QString g_folder;

void debugLine(const QString &text)
{
    if (debugLogFlag)
        qDebug().noquote() << text;
}

} // namespace

Protocol_TVKFiber::Protocol_TVKFiber() : Protocol_Galvo(GalvoKind::TVK) {}

Protocol *createTVKFiberProtocol()
{
    return new Protocol_TVKFiber();
}

Protocol_TVKFiber::~Protocol_TVKFiber()
{
    if (thread) {
        // The loop checks quit every 20-50 ms and each SDK call ends within
        // its own time-outs: a call in flight is waited out, never cut.
        stopWorker(thread.get(), thread->quit, stopNoticeMs);
        thread.reset();
    }
    {
        QMutexLocker lock(&sdkMutex);
        if (cardReady) {
            kmx.release_card(0);
            cardReady = false;
        }
        if (sdkInitialised) {
            kmx.free_dll();
            sdkInitialised = false;
        }
    }
    if (libraryLoaded) {
        unloadTvkSdk();
        libraryLoaded = false;
    }
}

// ---- the library ----

void Protocol_TVKFiber::setLibraryFolder(const QString &folder)
{
    g_folder = folder;
}

QString Protocol_TVKFiber::libraryFolder()
{
    return g_folder.isEmpty() ? QCoreApplication::applicationDirPath() : g_folder;
}

bool Protocol_TVKFiber::libraryHeld()
{
    return g_library != nullptr;
}

int Protocol_TVKFiber::loadKmxLibrary()
{
    if (g_library)
        return -2;
    // By absolute path only: a file of that name elsewhere on the loader's
    // search path must never run inside the program.
    auto library = std::make_unique<QLibrary>(QDir(libraryFolder()).absoluteFilePath(libraryFileName()));
    if (!library->load()) {
        debugLine(QStringLiteral("kmx2dllx64 could not be loaded: ") + library->errorString());
        return -1;
    }
    KmxBinding bound;
#define KMX_RESOLVE(result, name, args) bound.name = reinterpret_cast<decltype(bound.name)>(library->resolve(#name));
    KMX_BINDING(KMX_RESOLVE)
#undef KMX_RESOLVE
    // A null pointer would be called; such a library is not used at all.
    if (const char *missing = bound.firstMissingUsed()) {
        debugLine(QStringLiteral("kmx2dllx64 lacks the entry point ") + QLatin1String(missing));
        library->unload();
        return -1;
    }
    kmx = bound;
    g_library = library.release();
    g_holder = this;
    return 0;
}

void Protocol_TVKFiber::unloadTvkSdk()
{
    kmx = KmxBinding();
    if (g_holder != this || !g_library)
        return;
    g_library->unload();
    delete g_library;
    g_library = nullptr;
    g_holder = nullptr;
}

// ---- the card ----

bool Protocol_TVKFiber::isCardErrorCode(uint32_t code)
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

bool Protocol_TVKFiber::init()
{
    debugLine(QStringLiteral("TVK Fiber Init"));
    if (!libraryLoaded) {
        if (loadKmxLibrary() != 0)
            return false;
        libraryLoaded = true;
        debugLine(QStringLiteral("TVK Fiber library loaded!"));
    }
    if (!thread) {
        thread = std::make_unique<Protocol_TVKFiber_Thread>(this);
        thread->start(QThread::InheritPriority);
    }
    return checkCardStatus();
}

bool Protocol_TVKFiber::connectCard()
{
    if (!libraryLoaded)
        return false;
    if (!sdkInitialised) {
        uint32_t result = 0;
        {
            QMutexLocker lock(&sdkMutex);
            result = kmx.init_dll();
        }
        debugLine(QStringLiteral("kmx_init_dll: ") + QString::number(result));
        if (result != 0 && result != kAlreadyInitialised)
            return false;
        sdkInitialised = true;
        cardReady = false;
    }
    if (!cardReady) {
        QMutexLocker lock(&sdkMutex);
        if (kmx.count_cards() == 0) {
            // The i-th card found becomes card number i.
            const uint32_t found = kmx.search_cards();
            for (uint32_t i = 0; i < found; ++i)
                kmx.assign_card(i, i);
        }
        if (kmx.count_cards() == 0)
            return false;
        if (kmx.acquire_card(0) != 0)
            return false;
        kmx.select_card(0);
        cardReady = true;
        if (msgCallback)
            msgCallback->postMessage(QCoreApplication::translate("protocol_tvkfiber", "Found TVK Device"), 0);
        kmx.goto_xy(settings.redDotRestX, settings.redDotRestY);
    }
    if (settings.redLightAlways && settings.redLightPortBit != -1)
        setOutputBit(true, settings.redLightPortBit, settings.redLightBitHigh);
    return sdkInitialised && cardReady;
}

bool Protocol_TVKFiber::checkCardStatus()
{
    if (!connectCard())
        return false;
    uint32_t status = 0, executed = 0;
    const uint32_t result = kmx.get_status(&status, &executed);
    if (result != 0) {
        // These leave the card unusable; the next call acquires it afresh.
        if (isCardErrorCode(result))
            releaseCards();
        return false;
    }
    if (statusBase == 0)
        statusBase = (status >> 24) * 4096u;
    return sdkInitialised && cardReady;
}

void Protocol_TVKFiber::releaseCards()
{
    {
        QMutexLocker lock(&sdkMutex);
        kmx.release_card(0);
        const uint32_t n = kmx.count_cards();
        for (uint32_t i = 0; i < n; ++i)
            kmx.remove_card(i);
    }
    if (releaseSleepMs > 0)
        QThread::msleep(unsigned(releaseSleepMs));
    cardReady = false;
}

void Protocol_TVKFiber::setupBoard(bool laserControl, bool redLight)
{
    if (jobThreadActive() || !checkCardStatus())
        return;
    const GalvoSettings &s = settings;
    kmx.set_scanahead_params(s.fieldSize, !s.galvo1IsX, s.galvo1Sign == -1.0f, s.galvo2Sign == -1.0f, s.fieldAngle,
                             s.fieldOffsetX, s.fieldOffsetY);
    // The X galvo is galvo 1 when galvo 1 is X.
    const bool x1 = s.galvo1IsX;
    if (!s.correctionFile.isEmpty())
        correctionLoaded = kmx.load_correction_file(s.correctionFile.toUtf8().constData(), true) == 0;
    if (!correctionLoaded)
        kmx.set_manual_correction_params(double(x1 ? s.galvo1Scale : s.galvo2Scale) * 100.0,
                                         double(x1 ? s.galvo2Scale : s.galvo1Scale) * 100.0,
                                         x1 ? s.galvo1Bulge : s.galvo2Bulge, x1 ? s.galvo2Bulge : s.galvo1Bulge,
                                         x1 ? s.galvo1Skew : s.galvo2Skew, x1 ? s.galvo2Skew : s.galvo1Skew,
                                         x1 ? s.galvo1Trapezoid : s.galvo2Trapezoid,
                                         x1 ? s.galvo2Trapezoid : s.galvo1Trapezoid);
    kmx.set_laser_control(laserControl);
    // The source may have been changed in the settings meanwhile.
    int32_t laserType = 1;
    if (device) {
        device->getSettingInt("Laser_Type", laserType);
        device->getSettingInt("Laser_FiberType", settings.fiberType);
    }
    settings.laserType = laserType;
    int mode = 2;
    switch (laserType) {
    case 0: mode = 0; break;
    case 1: mode = settings.fiberType == 1 || settings.fiberType == 3 ? 3 : 2; break;
    case 2: mode = 4; break;
    default: mode = 2; break;
    }
    kmx.set_laser_mode(mode, redLight);
    kmx.set_jump_speed(s.jumpSpeed);
    kmx.set_mark_speed(s.jumpSpeed);
    kmx.home_position(0.0, 0.0);
}

bool Protocol_TVKFiber::jobThreadActive() const
{
    return thread && (thread->state != Protocol_TVKFiber_Thread::kIdle || thread->startRequested);
}
