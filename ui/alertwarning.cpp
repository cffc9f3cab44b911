// Puts the warning boxes up as message boxes, or hands them to the one
// program-wide handler of each kind when a test or scripted run has
// installed it.

#include "ui/alertwarning.h"

#include "app/core/mainwindowobject.h"
#include "job/jobalerts.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

namespace {
// A function-local static is built on first use, so a handler can be installed even during static
// initialisation. The reference lets the setter and the box share one object.
AlertWarningHandler &handler()
{
    static AlertWarningHandler h;
    return h;
}

AlertChoiceHandler &choiceHandler()
{
    static AlertChoiceHandler h;
    return h;
}
} // namespace

void setAlertWarningHandler(AlertWarningHandler h)
{
    handler() = std::move(h);
}

// An installed handler takes precedence: its int is returned unchanged and parent goes unused. An
// empty std::function tests false, which leads to the real box.
int showAlertWarning(const QString &title, const QString &text, bool ask, QWidget *parent)
{
    if (handler())
        return handler()(title, text, ask);
    if (!ask) {
        QMessageBox::warning(parent, title, text);
        return 0;
    }
    // No is the default, so a stray Enter never agrees. The comparison turns the button into 1 for
    // Yes and 0 for anything else.
    return QMessageBox::warning(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

void setAlertChoiceHandler(AlertChoiceHandler h)
{
    choiceHandler() = std::move(h);
}

// The default and the result number the buttons differently: defaultIndex 2 preselects the third
// button, yet clicking that button returns 1. A defaultIndex other than 0 or 2 preselects reject.
int showAlertChoiceWarning(const QString &title, const QString &text, const QString &acceptText,
                           const QString &thirdText, const QString &rejectText, int defaultIndex,
                           QWidget *parent)
{
    if (choiceHandler())
        return choiceHandler()(title, text, acceptText, thirdText, rejectText, defaultIndex);
    if (!parent)
        parent = qobject_cast<QWidget *>(mainWindowObject());
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
    QPushButton *accept = box.addButton(acceptText, QMessageBox::AcceptRole);
    QPushButton *third = box.addButton(thirdText, QMessageBox::DestructiveRole);
    QPushButton *reject = box.addButton(rejectText, QMessageBox::RejectRole);
    // Escape or closing the box then reports reject as the clicked button, which falls through to
    // the final return of 2.
    box.setEscapeButton(reject);
    box.setDefaultButton(defaultIndex == 0 ? accept : defaultIndex == 2 ? third : reject);
    // A message box sizes itself to its text and ignores a minimum width;
    // a spacer across its grid holds it open.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(kAlertChoiceMinimumWidth, 0, QSizePolicy::Minimum,
                                      QSizePolicy::Expanding),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.exec();
    const QAbstractButton *clicked = box.clickedButton();
    if (clicked == accept)
        return 0;
    if (clicked == third)
        return 1;
    return 2;
}

// The yes/no and three-button hooks go through the functions above, which look for a handler at
// each call, so one installed later still answers. The critical hook opens its box directly and
// consults no handler.
void installJobAlerts()
{
    JobAlertHooks hooks;
    hooks.askYesNo = [](const QString &title, const QString &text) {
        return showAlertWarning(title, text, true) != 0;
    };
    hooks.choose = [](const QString &title, const QString &text, const QString &acceptText,
                      const QString &thirdText, const QString &rejectText, int defaultIndex) {
        return showAlertChoiceWarning(title, text, acceptText, thirdText, rejectText, defaultIndex);
    };
    hooks.critical = [](const QString &title, const QString &text) {
        QMessageBox::critical(qobject_cast<QWidget *>(mainWindowObject()), title, text);
    };
    setJobAlertHooks(std::move(hooks));
}
