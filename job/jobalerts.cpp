// The installed message-box hooks of job building, with the debug log as the
// fallback when nothing above has installed them.

#include "job/jobalerts.h"

#include <QDebug>

namespace {
JobAlertHooks &hooks()
{
    static JobAlertHooks h;
    return h;
}
} // namespace

void setJobAlertHooks(JobAlertHooks h)
{
    hooks() = std::move(h);
}

bool jobAskYesNo(const QString &title, const QString &text)
{
    if (hooks().askYesNo)
        return hooks().askYesNo(title, text);
    qDebug().noquote() << title << ":" << text;
    return true;
}

int jobChoiceWarning(const QString &title, const QString &text, const QString &acceptText,
                     const QString &thirdText, const QString &rejectText, int defaultIndex)
{
    if (hooks().choose)
        return hooks().choose(title, text, acceptText, thirdText, rejectText, defaultIndex);
    qDebug().noquote() << title << ":" << text;
    return JobChoiceAccept;
}

void jobCritical(const QString &title, const QString &text)
{
    if (hooks().critical) {
        hooks().critical(title, text);
        return;
    }
    qDebug().noquote() << title << ":" << text;
}
