// Puts the warning boxes up as message boxes, or hands them to the one
// program-wide handler when a test or scripted run has installed it.

#include "ui/alertwarning.h"

#include <QMessageBox>

namespace {
AlertWarningHandler &handler()
{
    static AlertWarningHandler h;
    return h;
}
} // namespace

void setAlertWarningHandler(AlertWarningHandler h)
{
    handler() = std::move(h);
}

int showAlertWarning(const QString &title, const QString &text, bool ask, QWidget *parent)
{
    if (handler())
        return handler()(title, text, ask);
    if (!ask) {
        QMessageBox::warning(parent, title, text);
        return 0;
    }
    return QMessageBox::warning(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}
