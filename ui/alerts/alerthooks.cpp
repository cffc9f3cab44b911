// Each hook of the lower floors served by its message box, parented to the
// main window.

#include "ui/alerts/alerthooks.h"

#include "CoreGui/laser/protocolsupport.h"
#include "geometry/misc/alertinformation.h"
#include "io/translatoralert.h"
#include "job/jobalerts.h"
#include "model/shapes/bitmapshape.h"
#include "ui/alerts/alertbox.h"

namespace {
void showCritical(const QString &title, const QString &text)
{
    showAlertCritical(title, text, false, false, nullptr);
}
} // namespace

void installAlertBoxes()
{
    JobAlertHooks jobHooks;
    jobHooks.askYesNo = [](const QString &title, const QString &text) {
        return showAlertWarning(title, text, true, false, nullptr);
    };
    jobHooks.choose = [](const QString &title, const QString &text, const QString &first,
                         const QString &second, const QString &third, int defaultIndex) {
        return showAlertChoiceWarning(title, text, first, second, third, defaultIndex, nullptr);
    };
    jobHooks.critical = showCritical;
    setJobAlertHooks(std::move(jobHooks));

    setAlertInformationHook([](const QString &title, const QString &text) {
        showAlertInformation(title, text, false, false, nullptr);
    });
    // The protocols' alert is a plain box; their callers name Yes the
    // default with any button other than 0.
    setAlertBoxHook([](const QString &title, const QString &text, bool yesNo, int defaultButton) {
        return showAlertBoxPlain(title, text, yesNo, defaultButton != 0, nullptr) ? 1 : 0;
    });
    setQuestionHook([](const QString &title, const QString &text) {
        return showAlertWarning(title, text, true, false, nullptr);
    });
    setTranslatorAlertHook(showCritical);
    BitmapShape::setAlertHook(showCritical);
}
