#pragma once

// The message boxes job building puts to the user. Boxes are widgets, a
// floor above job building, so the widget layer installs them here as hooks
// and tests install scripted answers.

#include <QString>

#include <functional>

// Answers of the three-button box.
enum JobChoice : int {
    JobChoiceAccept = 0,
    JobChoiceThird = 1,
    JobChoiceReject = 2, // also Escape
};

struct JobAlertHooks
{
    // A warning with Yes and No; true for Yes.
    std::function<bool(const QString &title, const QString &text)> askYesNo;
    // A warning with three buttons in caption order: accept, a third
    // action and reject; defaultIndex 0, 1 or 2 makes the first, second or
    // third caption the default. Answers a JobChoice.
    std::function<int(const QString &title, const QString &text, const QString &acceptText,
                      const QString &thirdText, const QString &rejectText, int defaultIndex)>
        choose;
    // An error with one button.
    std::function<void(const QString &title, const QString &text)> critical;
};

// Empty members remove the hooks.
void setJobAlertHooks(JobAlertHooks hooks);

// Without an installed hook the text goes to the debug log and the answer is
// Yes or accept: with no one to ask, a build goes on.
bool jobAskYesNo(const QString &title, const QString &text);
void jobCritical(const QString &title, const QString &text);
int jobChoiceWarning(const QString &title, const QString &text, const QString &acceptText,
                     const QString &thirdText, const QString &rejectText, int defaultIndex);
