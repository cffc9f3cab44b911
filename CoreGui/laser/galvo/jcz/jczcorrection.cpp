// The JCZ field correction: the tables from a correction file or from the
// bulge, skew and trapezoid factors, and their upload to the board as the
// first of the start-up parameters.

#include "CoreGui/laser/galvo/jcz/corfile.h"
#include "CoreGui/laser/galvo/jcz/jczopcodes.h"
#include "CoreGui/laser/galvo/jcz/protocol_jczfiber.h"

#include "app/core/debuglog.h"

#include <QDebug>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>

bool Protocol_JCZFiber::loadCorrectionFileTable()
{
    corValid = corHasTable = false;
    CorFile file;
    file.setPath(settings.correctionFile);
    corValid = file.isValid();
    if (!corValid)
        return false;
    corHasTable = file.hasTable();
    std::vector<uint16_t> x, y;
    const bool taken = corHasTable && file.getTables(x, y);
    // A named file that gives no table leaves the board without correction,
    // whatever an earlier file or the factors had built.
    QMutexLocker lock(&correctionMutex);
    correctionTableX = taken ? std::move(x) : std::vector<uint16_t>();
    correctionTableY = taken ? std::move(y) : std::vector<uint16_t>();
    return true;
}

void Protocol_JCZFiber::buildCorrectionTables()
{
    if (!loadCorrectionFileTable()) {
        const GalvoSettings &s = settings;
        const bool neutral = s.galvo1Bulge == 1.0f && s.galvo2Bulge == 1.0f && s.galvo1Skew == 1.0f &&
                             s.galvo2Skew == 1.0f && s.galvo1Trapezoid == 1.0f && s.galvo2Trapezoid == 1.0f;
        std::vector<uint16_t> x, y;
        if (!neutral) {
            const double c0 = std::cos(kCorrectionAngle);
            const double k = 4096.0 / (1.0 - c0);
            x.assign(kCorrectionWords, 0);
            y.assign(kCorrectionWords, 0);
            auto word = [&](double bulge, double skew, double trapezoid, double u, double t) {
                const double w = std::round(
                    u * ((std::cos(std::abs(t) * kCorrectionAngle) - c0) * k * (bulge - 1.0) * 8.0 +
                         (trapezoid - 1.0) * 4.0 * 8191.0 * t) +
                    (skew - 1.0) * 4.0 * 4095.0 * t);
                const double magnitude = std::isfinite(w) ? std::min(std::abs(w), 4095.0) : 0.0;
                return uint16_t(uint16_t(magnitude) | (w < 0 ? 0x8000 : 0));
            };
            for (int i = -32; i <= 32; ++i) {
                for (int j = -32; j <= 32; ++j) {
                    const double t = i / 32.0, u = j / 32.0;
                    x[size_t((i + 32) * kCorrectionSide + (j + 32))] =
                        word(s.galvo1Bulge, s.galvo1Skew, s.galvo1Trapezoid, u, t);
                    y[size_t((j + 32) * kCorrectionSide + (i + 32))] =
                        word(s.galvo2Bulge, s.galvo2Skew, s.galvo2Trapezoid, u, t);
                }
            }
        }
        QMutexLocker lock(&correctionMutex);
        correctionTableX = std::move(x);
        correctionTableY = std::move(y);
    }
    correctionPending = true;
    if (thread) {
        // The start-up parameters begin with the table. Any other pending
        // request is kept (a lost start would leave a job never run, a lost
        // stop a job running); the thread then sends the parameters before
        // its next list while correctionPending is still set.
        int32_t r = thread->request;
        while ((r == Protocol_JCZFiber_Thread::kNoRequest || r == Protocol_JCZFiber_Thread::kResendParameters) &&
               !thread->request.compare_exchange_weak(r, Protocol_JCZFiber_Thread::kResendParameters)) {
        }
    }
}

void Protocol_JCZFiber_Thread::sendCorrectionTable()
{
    std::vector<uint16_t> x, y;
    if (owner) {
        QMutexLocker lock(&owner->correctionMutex);
        x = owner->correctionTableX;
        y = owner->correctionTableY;
    }
    // The whole upload is one exchange: nothing may land between its entries.
    QMutexLocker exchangeLock(&m_exchange);
    const size_t n = size_t(Protocol_JCZFiber::kCorrectionWords);
    if (x.size() == n && y.size() == n) {
        if (debugLogFlag)
            qDebug().noquote() << QStringLiteral("Sending correction table");
        sendCommandWithReply(JczOp::kCorrectionStart, 1);
        for (size_t k = 0; k < n; ++k)
            sendCommand(JczOp::kCorrectionEntry, x[k], y[k], k == 0 ? 0 : 1);
    } else {
        if (debugLogFlag)
            qDebug().noquote() << QStringLiteral("Sending null correction table");
        sendCommandWithReply(JczOp::kCorrectionStart, 0);
    }
    sendCommandWithReply(JczOp::kCorrectionEnd);
    if (owner)
        owner->correctionPending = false;
    int32_t expected = kResendParameters;
    if (request.compare_exchange_strong(expected, kNoRequest))
        requestDone = true;
}
