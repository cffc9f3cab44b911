#pragma once

// The one factory of the widget layer's dialogs. Every dialog a main-window
// command opens by class is made here, by its class with the arguments its
// caller gives, and run here. Tests put the factory in scripted mode: a
// dialog they script answers exec and fills its result accessors as the user
// would, one they script nothing for is rejected and never shown.

#include <QByteArray>
#include <QDialog>
#include <QList>

#include <functional>
#include <memory>
#include <utility>

// How a test answers one dialog: it reads the dialog's arguments and sets
// its results through the dialog's own operations (buttons, fields,
// setters), then returns the result code, with which the dialog is done.
using DialogScript = std::function<int(QDialog &dialog)>;

class DialogFactory
{
public:
    // Builds T(parent, args...) and notes its class name.
    template <class T, class... Args>
    std::unique_ptr<T> make(QWidget *parent, Args &&...args)
    {
        auto dialog = std::make_unique<T>(parent, std::forward<Args>(args)...);
        noteMade(*dialog);
        return dialog;
    }

    // Runs a dialog modally and returns its result (see the head comment).
    int exec(QDialog &dialog);

    // Scripted mode for tests; leaving it forgets the scripts and the record.
    void setScripted(bool scripted);
    bool scripted() const { return m_scripted; }
    // The answer for every dialog of that class name until replaced; an
    // empty script takes it back.
    void setScript(const QByteArray &className, DialogScript script);

    // Class names in the order made and run, while scripted.
    QList<QByteArray> made;
    QList<QByteArray> run;

private:
    void noteMade(const QDialog &dialog);

    bool m_scripted = false;
    QList<std::pair<QByteArray, DialogScript>> m_scripts;
};

DialogFactory &dialogFactory();

template <class T, class... Args>
std::unique_ptr<T> makeDialog(QWidget *parent, Args &&...args)
{
    return dialogFactory().make<T>(parent, std::forward<Args>(args)...);
}
inline int execDialog(QDialog &dialog)
{
    return dialogFactory().exec(dialog);
}

// A test's scripted factory for as long as it lives.
class ScriptedDialogs
{
public:
    ScriptedDialogs();
    ~ScriptedDialogs();
    ScriptedDialogs(const ScriptedDialogs &) = delete;
    ScriptedDialogs &operator=(const ScriptedDialogs &) = delete;

    void answer(const QByteArray &className, DialogScript script);
    // Only the result code, nothing filled in.
    void answer(const QByteArray &className, int result);

    const QList<QByteArray> &made() const { return dialogFactory().made; }
    const QList<QByteArray> &run() const { return dialogFactory().run; }
};
