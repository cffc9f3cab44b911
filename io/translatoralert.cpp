// The translators' alert hook and its debug-log fallback.

#include "io/translatoralert.h"

#include <QDebug>

namespace {

TranslatorAlertHook &hook()
{
    static TranslatorAlertHook h;
    return h;
}

} // namespace

void setTranslatorAlertHook(TranslatorAlertHook h)
{
    hook() = std::move(h);
}

void translatorAlert(const QString &title, const QString &text, bool quiet)
{
    if (!quiet && hook()) {
        hook()(title, text);
        return;
    }
    qDebug().noquote() << title + QStringLiteral(": ") + text;
}
