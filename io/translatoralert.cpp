// The translators' alert hook and its debug-log fallback.

#include "io/translatoralert.h"

#include <QDebug>
#include <QGuiApplication>

namespace {

// Keeps three replaceable callbacks, for alerts, the page question and the Control key, and
// answers without them when none is installed. Each lives in a function-local static, built empty
// on first use, so a setter works however early it is called. Setting an empty function brings the
// fallback back.
TranslatorAlertHook &hook()
{
    static TranslatorAlertHook h;
    return h;
}

TranslatorPageQuestionHook &pageHook()
{
    static TranslatorPageQuestionHook h;
    return h;
}

TranslatorControlKeyHook &controlHook()
{
    static TranslatorControlKeyHook h;
    return h;
}

} // namespace

void setTranslatorAlertHook(TranslatorAlertHook h)
{
    hook() = std::move(h);
}

void translatorAlert(const QString &title, const QString &text, bool quiet)
{
    // Quiet wins over an installed hook.
    if (!quiet && hook()) {
        hook()(title, text);
        return;
    }
    qDebug().noquote() << title + QStringLiteral(": ") + text;
}

void setTranslatorPageQuestionHook(TranslatorPageQuestionHook h)
{
    pageHook() = std::move(h);
}

bool translatorAskPage(const QString &title, const QString &label, int minimum, int maximum,
                       int &value)
{
    if (pageHook())
        return pageHook()(title, label, minimum, maximum, value);
    // Without a hook the caller's value stays untouched and counts as accepted.
    qDebug().noquote() << title + QStringLiteral(": no page dialog, page ") + QString::number(value)
                              + QStringLiteral(" of ") + QString::number(maximum) + QStringLiteral(" taken");
    return true;
}

void setTranslatorControlKeyHook(TranslatorControlKeyHook h)
{
    controlHook() = std::move(h);
}

bool translatorControlKeyHeld()
{
    if (controlHook())
        return controlHook()();
    // The keyboard can be queried only through a GUI application; a console program, or a call
    // before the application exists, gets false.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}
