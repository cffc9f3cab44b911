#include "ui/alerts/plainmessage.h"

#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>

namespace {

// printf's rule for the one string argument, without handing a format that
// may hold other conversions to printf itself.
QByteArray substituted(const char *format, const char *argument)
{
    QByteArray text;
    for (const char *p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            text += '%';
            ++p;
        } else if (p[0] == '%' && p[1] == 's' && argument) {
            text += argument;
            argument = nullptr;
            ++p;
        } else {
            text += *p;
        }
    }
    return text;
}

} // namespace

void showPlainMessage(const char *title, const char *format, const char *argument)
{
    const QByteArray text = argument ? substituted(format, argument) : QByteArray(format);
    std::fprintf(stderr, "%s\n%s\n", title, text.constData());
    // Without a screen to show it on, a modal box would hold the dying
    // process forever.
    const QString platform = QGuiApplication::platformName();
    if (!qApp || platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return;
    QMessageBox box(QMessageBox::NoIcon, QString::fromLocal8Bit(title), QString::fromLocal8Bit(text),
                    QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setFixedSize(box.sizeHint());
    box.exec();
}
