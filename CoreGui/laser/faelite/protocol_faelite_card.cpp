// The card operations of the Faelite 2 / Core and Faelite Pro: files, focus
// offset, camera calibration, the Pro's job upload and both firmware updates.

#include "CoreGui/laser/faelite/protocol_faelite.h"

#include "CoreGui/laser/gcode/gcodecapture.h"
#include "CoreGui/laser/protocolsupport.h"
#include "app/core/appstate.h"
#include "model/document/projectdocument.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

namespace {

constexpr int kJobNameLimit = 32;

// The remembered job name, else the project's; "job1" for an untitled one.
QByteArray proposedJobName()
{
    QByteArray name = appState().lastControllerFileName;
    if (name.isEmpty() && appState().document)
        name = QFileInfo(appState().document->filePath).completeBaseName().toUtf8();
    if (name.isEmpty() || name == "<Untitled>")
        name = QByteArrayLiteral("job1");
    if (name.size() > kJobNameLimit) {
        qsizetype cut = kJobNameLimit;
        // Never half a character.
        while (cut > 0 && (uchar(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.truncate(cut);
    }
    return name;
}

} // namespace

// ---- Faelite 2 / Core ----

bool Protocol_Faelite2::updateFirmware(const QByteArray &firmware, const QByteArray &calibration,
                                       const QByteArray &configuration)
{
    if (!firmwareGiven(firmware))
        return false;
    postCardMessage(cardText("\n\n\n\n-------------------------\nStarting firmware update\n"
                             "Do not power off your Kestrin or disconnect\n"));
    const StatusPollSuppression quiet(*this);
    QThread::msleep(kCaptureSettleMs);
    const QString commandFailed = cardText("VT: Upload failed");
    if (!sendCardFile("upbin /sd/firmware.drk", firmware, commandFailed))
        return false;
    if (!calibration.isEmpty() &&
        !sendCardFile("upbin /sd/on_boot.temp", calibration, commandFailed))
        return false;
    if (!configuration.isEmpty() &&
        !sendCardFile("upbin /sd/config.temp", configuration, commandFailed))
        return false;
    if (!configuration.isEmpty() &&
        !replaceCardFile("/sd/config.temp", "/sd/config",
                         cardText("delete of existing config file failed"),
                         cardText("Rename/move of config file failed")))
        return false;
    if (!calibration.isEmpty() &&
        !replaceCardFile("/sd/on_boot.temp", "/sd/on_boot.gcode",
                         cardText("delete of existing calibrate file failed"),
                         cardText("Rename/move of calibrate file failed")))
        return false;
    if (!cardCommand("mv /sd/firmware.drk /sd/firmware.bin")) {
        postCardMessage(cardText("Rename/move of firmware failed"));
        return false;
    }
    if (!cardCommand("reset")) {
        postCardMessage(cardText("Reset command failed"));
        return false;
    }
    postCardMessage(cardText("Firmware update successful"));
    return true;
}

// ---- Faelite Pro ----

bool Protocol_Faelite3::updateFirmware(const QByteArray &firmware, const QString &name)
{
    const QByteArray base = name.toUtf8();
    if (!firmwareGiven(firmware) || base.isEmpty() || !faeliteJobNameIsSafe(base, msgCallback))
        return false;
    postCardMessage(cardText("\n\n\n\n-------------------------\nStarting firmware update\n"
                             "Do not power off your Faelite Pro or disconnect\n"));
    const StatusPollSuppression quiet(*this);
    QThread::msleep(kCaptureSettleMs);
    const QByteArray path = "/system/" + base;
    if (!sendCardFile("upbin " + path + ".drk", firmware, cardText("VT: Upload failed")))
        return false;
    if (!cardCommand("mv " + path + ".drk " + path + ".bin")) {
        postCardMessage(cardText("Rename/move of firmware failed"));
        return false;
    }
    postCardMessage(cardText("Firmware transfer successful"));
    return true;
}

int Protocol_Faelite3::uploadFile(const QByteArray &data, bool, bool runAfter)
{
    if (transferRefused())
        return 2;
    // From the name prompt on: the prompt and the transfer's waits both run
    // the window's events.
    const TransferWait transfer(*this);
    const StatusPollSuppression quiet(*this);
    // Holds the job's run from here to its start order: Stop takes it back.
    struct RunAfter
    {
        Protocol_Faelite3 &p;
        RunAfter(Protocol_Faelite3 &protocol, bool on) : p(protocol)
        {
            p.m_runAfterUpload = on;
            p.m_runAfterCancelled = false;
        }
        ~RunAfter() { p.m_runAfterUpload = p.m_runAfterCancelled = false; }
    } runAfterHeld(*this, runAfter);
    QThread::msleep(kCaptureSettleMs);
    QByteArray name = proposedJobName();
    bool overwrite = false;
    if (!promptTargetFilename(QCoreApplication::translate("Faelite3Protocol", "Enter a name for the target file"),
                              QCoreApplication::translate("RuidaProtocol", "Filename: ", "enter filename prompt"),
                              kJobNameLimit, name, overwrite, false))
        return 1;
    appState().lastControllerFileName = name;
    if (name.isEmpty() || !faeliteJobNameIsSafe(name, msgCallback))
        return 2;
    name += ".gcode";
    cardCommand("mkdir /jobs");
    // The line feed after the end-of-file byte gets an answer of its own:
    // sent apart, it cannot pass for the upload's answer and hide a refusal.
    const QByteArray upload = "upload /jobs/" + name + '\n' + data + '\x1a';
    if (!sendCommandWithTimeout(upload, true) && !transferSurvived()) {
        postCardMessage(cardText("VT: Upload failed"));
        return 2;
    }
    sendCommandWithTimeout(QByteArrayLiteral("\n"), true);
    if (!settleAfterTransfer()) {
        postCardMessage(cardText("VT: Upload failed"));
        return 2;
    }
    if (runAfter && m_runAfterCancelled)
        return 1; // stored; the stop that took the run back said so
    if (runAfter)
        return cardCommand("M23 /jobs/" + name) ? 0 : 2;
    return 0;
}
