#pragma once

// What long operations below the widget layer report to: the widget layer
// wraps its progress dialog in one (ui/dialogprogress.h), and opens the
// dialogs those operations ask for through the factory below.

#include <QString>

#include <functional>
#include <memory>

class Progress
{
public:
    virtual ~Progress() = default;
    virtual void setValue(int value) = 0;
    // The last value set, for sinks that keep one; others answer 0.
    virtual int value() const { return 0; }
    virtual bool wasCanceled() const = 0;
    // For operations whose amount of work shrinks as they go; sinks without
    // a range ignore it.
    virtual void setMaximum(int) {}
    // For operations that run in stages under one dialog (job building);
    // sinks without a face ignore them. The label is already translated.
    virtual void setLabelText(const QString &) {}
    virtual void setRange(int, int) {}
    // Hides the dialog while a message box of the operation is up; reopen
    // shows it again at the value.
    virtual void close() {}
    virtual void reopen(int) {}
};

// A progress dialog as an operation describes it; the label is untranslated
// and is translated in `context`.
struct ProgressDialogRequest
{
    const char *context = "";
    const char *label = "";
    int minimum = 0;
    int maximum = 0;
    int minimumWidth = 0;
    int minimumDurationMs = 0;
    bool cancelButton = true;
    // A dialog opened over another one (a stage's own steps): it takes that
    // dialog's window flags, less the context-help button. Not owned; the
    // new dialog must be released before it.
    Progress *parent = nullptr;
};

using ProgressDialogFactory = std::function<std::unique_ptr<Progress>(const ProgressDialogRequest &)>;

// Installed by the widget layer (tests install fakes); an empty factory
// removes it.
void setProgressDialogFactory(ProgressDialogFactory factory);
// The dialog, or null without a factory: the operation then runs without one.
std::unique_ptr<Progress> openProgressDialog(const ProgressDialogRequest &request);
