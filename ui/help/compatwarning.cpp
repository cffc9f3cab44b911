/*
 * Loads the notice once, at construction, and compares its fingerprint with the hash kept in the
 * preferences; nothing here writes that hash.
 */
#include "ui/help/compatwarning.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "ui/help/documentfingerprint.h"

CompatWarning::CompatWarning(QObject *parent) : QObject(parent)
{
    file.setFileName(QStringLiteral(":/res/CompatWarning.html"));
    if (file.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(file.readAll());
    file.close();
    fingerprint = documentFingerprint(text);
    const AppPrefs *prefs = appState().prefs;
    // Without preferences the notice counts as not acknowledged.
    acknowledged = prefs && prefs->compatWarningHash == QString::fromLatin1(fingerprint);
}
