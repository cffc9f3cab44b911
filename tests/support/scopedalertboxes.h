#pragma once

// The program's message boxes behind the lower floors' box hooks while it
// lives, as the entry installs them (installAlertBoxes), and every one of
// those hooks cleared again after: a test sees a builder's, a protocol's or
// a translator's box as the boxes' answering handler does.

#include "CoreGui/laser/protocolsupport.h"
#include "geometry/misc/alertinformation.h"
#include "io/translatoralert.h"
#include "job/jobalerts.h"
#include "model/shapes/bitmapshape.h"
#include "ui/alerts/alerthooks.h"

struct ScopedAlertBoxes
{
    ScopedAlertBoxes() { installAlertBoxes(); }
    ~ScopedAlertBoxes()
    {
        setJobAlertHooks({});
        setAlertInformationHook({});
        setAlertBoxHook({});
        setQuestionHook({});
        setTranslatorAlertHook({});
        BitmapShape::setAlertHook({});
    }
    ScopedAlertBoxes(const ScopedAlertBoxes &) = delete;
    ScopedAlertBoxes &operator=(const ScopedAlertBoxes &) = delete;
};
