// The dialog factory: making, running, and the scripted mode of tests.

#include "ui/dialogs/dialogfactory.h"

int DialogFactory::exec(QDialog &dialog)
{
    if (!m_scripted)
        return dialog.exec();
    const QByteArray name = dialog.metaObject()->className();
    int result = QDialog::Rejected;
    run << name;
    // A script that closed the dialog through its buttons has had its
    // closing work run once, as a user's click would.
    bool finished = false;
    const QMetaObject::Connection watch =
        QObject::connect(&dialog, &QDialog::finished, &dialog, [&finished] { finished = true; });
    for (const auto &[className, script] : m_scripts) {
        if (className == name) {
            result = script(dialog);
            break;
        }
    }
    QObject::disconnect(watch);
    // done() rather than setResult: the dialog's own closing work runs, as
    // after a click on its buttons.
    if (!finished)
        dialog.done(result);
    return result;
}

void DialogFactory::setScripted(bool scripted)
{
    m_scripted = scripted;
    m_scripts.clear();
    made.clear();
    run.clear();
}

void DialogFactory::setScript(const QByteArray &className, DialogScript script)
{
    for (auto it = m_scripts.begin(); it != m_scripts.end(); ++it) {
        if (it->first == className) {
            m_scripts.erase(it);
            break;
        }
    }
    if (script)
        m_scripts.append({className, std::move(script)});
}

void DialogFactory::noteMade(const QDialog &dialog)
{
    if (m_scripted)
        made << dialog.metaObject()->className();
}

DialogFactory &dialogFactory()
{
    static DialogFactory factory;
    return factory;
}

ScriptedDialogs::ScriptedDialogs()
{
    dialogFactory().setScripted(true);
}

ScriptedDialogs::~ScriptedDialogs()
{
    dialogFactory().setScripted(false);
}

void ScriptedDialogs::answer(const QByteArray &className, DialogScript script)
{
    dialogFactory().setScript(className, std::move(script));
}

void ScriptedDialogs::answer(const QByteArray &className, int result)
{
    dialogFactory().setScript(className, [result](QDialog &) { return result; });
}
