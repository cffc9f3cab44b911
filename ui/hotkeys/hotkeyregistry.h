#pragma once

// The catalogue of the main window's named actions, grouped by top-level
// menu and tool bar, with the shortcut each had when the catalogue was
// filled and the one it carries now; the one place through which their
// shortcuts change at run time. The user's changes live in "hotkeys.json"
// in the settings folder, and the hot-key exports (".vthk") use the same
// form: one JSON object of differences from the defaults, in portable
// key-sequence text.

#include <QKeySequence>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class QAction;
class QWidget;

// One top-level menu or tool bar (or, with an empty name, every other place
// an action stands) and its actions in object-name order.
struct HotkeyGroup
{
    QString name;
    QPointer<QWidget> widget; // the menu or tool bar; null for the unnamed group
    QMap<QString, QAction *> actions;
};

// Owns its group records; never the actions (the window's form does). An
// action that is destroyed leaves every list here.
class HotkeyRegistry
{
public:
    HotkeyRegistry();
    ~HotkeyRegistry();
    HotkeyRegistry(const HotkeyRegistry &) = delete;
    HotkeyRegistry &operator=(const HotkeyRegistry &) = delete;

    // Fills the registry from the window's widget tree, records the
    // defaults and applies the user's file of the settings folder.
    void initialize(QWidget *mainWindow);
    // Registers the actions of widget and, recursively, of its child widgets.
    void collectActions(QWidget *widget);
    // Empties the groups, the names, the registered actions and the
    // shortcut index; the fixed name sets and the defaults stay.
    void clear();

    // Applies a hot-key file; true when it was read and parsed. A key that
    // another registered action holds is taken from it. problem, when
    // given, gets for the user why the file was refused, or which of its
    // entries were passed over; empty when all of it applied.
    bool loadFile(const QString &path, QString *problem = nullptr);
    // The user's file, "hotkeys.json" of the settings folder.
    bool loadUserFile();
    static QString userFilePath();
    // Writes the differences from the defaults through a temporary file;
    // true only when the file was written.
    bool saveFile(const QString &path) const;
    // saveFile on the user's file. One there that does not read is moved
    // to a name of its own first: written over, it would take every key
    // the user set. Nothing is written when it cannot be moved.
    struct UserFileSave
    {
        bool saved = false;
        bool unreadable = false; // the file there did not read
        QString keptAs;          // where it went; empty when it could not move
    };
    UserFileSave saveUserFile();

    // Gives one action a new shortcut (empty: none) and keeps the shortcut
    // index in step. Another action already on that key keeps its shortcut:
    // callers check actionByShortcut first.
    void applyActionShortcut(QAction *action, const QKeySequence &sequence);
    void restoreDefaults();

    // The action's text without its "&" marks, and without the "-  "
    // indentation of the view-style entries.
    QString displayText(const QAction *action) const;
    // Registered actions whose text (its "&" marks included) or object name
    // contains text, compared without regard to case, in registration order.
    QList<QAction *> search(const QString &text) const;
    QAction *actionByName(const QString &name) const;
    // Null for an empty sequence and for one no action holds.
    QAction *actionByShortcut(const QKeySequence &sequence) const;

    // In group-name order: the unnamed group first.
    const QMap<QString, HotkeyGroup *> &groups() const { return m_groups; }
    // In registration order.
    const QList<QAction *> &registeredActions() const { return m_registered; }
    // The shortcut the action had when the registry was filled; empty when
    // it had none.
    QKeySequence defaultShortcut(const QAction *action) const;

private:
    void registerAction(QAction *action);
    void forget(QAction *action);

    QSet<QString> m_excludedNames;
    QSet<QString> m_indentedNames;
    QMap<QString, HotkeyGroup *> m_groups;
    QMap<QString, QAction *> m_actionsByName;
    QMap<QKeySequence, QAction *> m_shortcutIndex;
    QMap<const QAction *, QKeySequence> m_defaults;
    QList<QAction *> m_registered;
    QSet<const QAction *> m_registeredSet;
    // Receives the destroyed signals of every action ever registered.
    QObject m_watcher;
    QSet<const QAction *> m_watched;
};

// The program's one registry, for the main window, the hot-key editor and
// the bundle import.
HotkeyRegistry &hotkeyRegistry();
