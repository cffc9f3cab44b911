// Collecting the window's actions into groups, and reading and writing the
// user's shortcut changes.

#include "ui/hotkeys/hotkeyregistry.h"

#include "app/core/asidefile.h"
#include "app/core/atomicfile.h"
#include "app/core/settingsfolders.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QMenu>
#include <QToolBar>
#include <QWidget>

namespace {

bool isExactly(const QObject *o, const QMetaObject &type)
{
    return o && o->metaObject() == &type;
}

bool isMenuGroup(const QWidget *w)
{
    return isExactly(w, QMenu::staticMetaObject) && w->objectName() != QLatin1String("menuBar");
}

// Qt parses a text it does not know ("F99") into a key it calls unknown.
bool isReadableSequence(const QKeySequence &sequence)
{
    for (int i = 0; i < sequence.count(); ++i) {
        if (sequence[i].key() == Qt::Key_unknown)
            return false;
    }
    return true;
}

QString tr(const char *text)
{
    return QCoreApplication::translate("HotkeyRegistry", text);
}

// What loadFile finds in the text: the object, or why it is no hot-key file.
bool parseHotkeyText(const QByteArray &text, QJsonObject &object, QString &problem)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        problem = tr("It is not a hotkey file: %1 at character %2.").arg(error.errorString()).arg(error.offset);
        return false;
    }
    if (!document.isObject()) {
        problem = tr("It holds no hotkeys.");
        return true;
    }
    object = document.object();
    return true;
}

} // namespace

HotkeyRegistry::HotkeyRegistry()
{
    m_excludedNames = {QStringLiteral("actionView_Style"), QStringLiteral("actionTest_Fire_Faelite")};
    m_indentedNames = {QStringLiteral("actionView_Filled_Coarse"), QStringLiteral("actionView_Filled_Smooth"),
                       QStringLiteral("actionView_Wireframe_Coarse"),
                       QStringLiteral("actionView_Wireframe_Smooth")};
}

HotkeyRegistry::~HotkeyRegistry()
{
    clear();
}

HotkeyRegistry &hotkeyRegistry()
{
    static HotkeyRegistry registry;
    return registry;
}

void HotkeyRegistry::initialize(QWidget *mainWindow)
{
    clear();
    collectActions(mainWindow);
    m_defaults.clear();
    for (auto it = m_shortcutIndex.cbegin(); it != m_shortcutIndex.cend(); ++it) {
        if (!it.value()->shortcut().isEmpty())
            m_defaults.insert(it.value(), it.value()->shortcut());
    }
    loadUserFile();
}

bool HotkeyRegistry::loadUserFile()
{
    return loadFile(userFilePath());
}

QString HotkeyRegistry::userFilePath()
{
    return settingsFolder() + QStringLiteral("/hotkeys.json");
}

void HotkeyRegistry::clear()
{
    qDeleteAll(m_groups);
    m_groups.clear();
    m_actionsByName.clear();
    m_registered.clear();
    m_registeredSet.clear();
    m_shortcutIndex.clear();
    // The defaults stay; the watch on their actions stays with them.
}

void HotkeyRegistry::collectActions(QWidget *widget)
{
    if (!widget)
        return;
    QString groupName;
    if (isMenuGroup(widget)) {
        groupName = widget->objectName();
        // A sub-menu lands in the group of its top-level menu.
        for (QWidget *p = widget->parentWidget(); isMenuGroup(p); p = p->parentWidget())
            groupName = p->objectName();
    }
    if (isExactly(widget, QToolBar::staticMetaObject)) {
        groupName = widget->objectName();
        if (groupName == QLatin1String("tbArrangement"))
            return;
    }

    HotkeyGroup *group = m_groups.value(groupName);
    if (!group) {
        group = new HotkeyGroup;
        group->name = groupName;
        if (!groupName.isEmpty())
            group->widget = widget;
        m_groups.insert(groupName, group);
    }

    for (QAction *action : widget->actions()) {
        const QString name = action->objectName();
        if (name.isEmpty())
            continue;
        if (groupName.isEmpty() && m_registeredSet.contains(action))
            continue;
        if (m_excludedNames.contains(name))
            continue;
        if (group->actions.contains(name))
            continue;
        group->actions.insert(name, action);
        registerAction(action);
    }

    for (QObject *child : widget->children()) {
        if (child->isWidgetType())
            collectActions(static_cast<QWidget *>(child));
    }
}

void HotkeyRegistry::registerAction(QAction *action)
{
    if (!m_registeredSet.contains(action)) {
        m_registeredSet.insert(action);
        m_registered.append(action);
    }
    if (!m_watched.contains(action)) {
        m_watched.insert(action);
        // The pointer is kept from here: by the signal the object is only a
        // QObject, and casting it back would be undefined.
        QObject::connect(action, &QObject::destroyed, &m_watcher,
                         [this, action] { forget(action); });
    }
    m_actionsByName.insert(action->objectName(), action);
    if (!action->shortcut().isEmpty())
        m_shortcutIndex.insert(action->shortcut(), action);
}

void HotkeyRegistry::forget(QAction *action)
{
    // Called from the action's destructor: the pointer is only compared.
    m_registered.removeAll(action);
    m_registeredSet.remove(action);
    m_watched.remove(action);
    m_defaults.remove(action);
    for (auto it = m_actionsByName.begin(); it != m_actionsByName.end();)
        it = it.value() == action ? m_actionsByName.erase(it) : std::next(it);
    for (auto it = m_shortcutIndex.begin(); it != m_shortcutIndex.end();)
        it = it.value() == action ? m_shortcutIndex.erase(it) : std::next(it);
    for (HotkeyGroup *g : std::as_const(m_groups)) {
        for (auto it = g->actions.begin(); it != g->actions.end();)
            it = it.value() == action ? g->actions.erase(it) : std::next(it);
    }
}

bool HotkeyRegistry::loadFile(const QString &path, QString *problem)
{
    QString refused;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (problem)
            *problem = tr("It could not be opened: %1.").arg(file.errorString());
        return false;
    }
    QJsonObject object;
    if (!parseHotkeyText(file.readAll(), object, refused)) {
        qDebug() << "Hotkey file" << path << "does not parse:" << refused;
        if (problem)
            *problem = refused;
        return false;
    }
    // Any other top level reads as an empty object: nothing changes.
    QStringList unknown;
    QStringList unreadable;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        QAction *action = actionByName(it.key());
        if (!action) {
            qDebug() << "Action not found:" << it.key();
            unknown << it.key();
            continue;
        }
        const QString text = it.value().isString() ? it.value().toString() : QString();
        const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
        // A text Qt cannot read would take the default away and be saved
        // as "": the action keeps what it has.
        if (!isReadableSequence(sequence)) {
            qWarning().noquote() << QStringLiteral("\"%1\": the key sequence \"%2\" is not readable and was ignored")
                                        .arg(it.key(), text);
            unreadable << QStringLiteral("%1 (\"%2\")").arg(it.key(), text);
            continue;
        }
        // Two actions on one key fire neither: the file's assignment wins.
        if (!sequence.isEmpty()) {
            for (QAction *other : std::as_const(m_registered)) {
                if (other != action && other->shortcut() == sequence) {
                    qDebug() << "Hotkey" << text << "moves from" << other->objectName() << "to"
                             << action->objectName();
                    applyActionShortcut(other, QKeySequence());
                }
            }
        }
        applyActionShortcut(action, sequence);
    }
    if (problem) {
        QStringList said;
        if (!refused.isEmpty())
            said << refused;
        if (!unknown.isEmpty())
            said << tr("Commands this program does not have: %1.").arg(unknown.join(QStringLiteral(", ")));
        if (!unreadable.isEmpty())
            said << tr("Key sequences that could not be read: %1.").arg(unreadable.join(QStringLiteral(", ")));
        *problem = said.join(QLatin1Char('\n'));
    }
    return true;
}

HotkeyRegistry::UserFileSave HotkeyRegistry::saveUserFile()
{
    UserFileSave result;
    const QString path = userFilePath();
    if (QFileInfo::exists(path)) {
        QFile file(path);
        QJsonObject object;
        QString problem;
        result.unreadable = !file.open(QIODevice::ReadOnly) || !parseHotkeyText(file.readAll(), object, problem)
            || !problem.isEmpty();
        file.close();
        if (result.unreadable) {
            result.keptAs = keepAsideCopy(path);
            if (result.keptAs.isEmpty())
                return result;
        }
    }
    result.saved = saveFile(path);
    return result;
}

bool HotkeyRegistry::saveFile(const QString &path) const
{
    QJsonObject object;
    for (QAction *action : m_registered) {
        const QKeySequence current = action->shortcut();
        const auto def = m_defaults.constFind(action);
        const bool hasDefault = def != m_defaults.cend();
        const bool unchanged = current.isEmpty() ? !hasDefault : hasDefault && def.value() == current;
        if (!unchanged)
            object.insert(action->objectName(), current.toString(QKeySequence::PortableText));
    }
    return writeFileAtomically(path, QJsonDocument(object).toJson(QJsonDocument::Indented));
}

void HotkeyRegistry::applyActionShortcut(QAction *action, const QKeySequence &sequence)
{
    if (!action)
        return;
    const QKeySequence current = action->shortcut();
    // Only this action's own entry goes: the key may have moved on to
    // another action, whose entry must stay.
    if (!current.isEmpty() && m_shortcutIndex.value(current) == action)
        m_shortcutIndex.remove(current);
    if (!sequence.isEmpty())
        m_shortcutIndex.insert(sequence, action);
    action->setShortcut(sequence);
}

void HotkeyRegistry::restoreDefaults()
{
    const QList<QAction *> actions = m_registered;
    for (QAction *action : actions) {
        const QKeySequence current = action->shortcut();
        const auto def = m_defaults.constFind(action);
        const bool hasDefault = def != m_defaults.cend();
        if (!current.isEmpty() && !hasDefault)
            applyActionShortcut(action, QKeySequence());
        else if (!current.isEmpty() && current != def.value())
            applyActionShortcut(action, def.value());
        else if (current.isEmpty() && hasDefault)
            applyActionShortcut(action, def.value());
    }
}

QString HotkeyRegistry::displayText(const QAction *action) const
{
    if (!action)
        return {};
    QString text = action->text();
    text.remove(QLatin1Char('&'));
    const QString name = action->objectName();
    if (m_indentedNames.contains(name) && name.startsWith(QLatin1String("actionView_")))
        text.remove(QStringLiteral("-  "));
    return text;
}

QList<QAction *> HotkeyRegistry::search(const QString &text) const
{
    QList<QAction *> found;
    for (QAction *action : m_registered) {
        if (action->text().contains(text, Qt::CaseInsensitive)
            || action->objectName().contains(text, Qt::CaseInsensitive))
            found.append(action);
    }
    return found;
}

QAction *HotkeyRegistry::actionByName(const QString &name) const
{
    return m_actionsByName.value(name);
}

QAction *HotkeyRegistry::actionByShortcut(const QKeySequence &sequence) const
{
    if (sequence.isEmpty())
        return nullptr;
    return m_shortcutIndex.value(sequence);
}

QKeySequence HotkeyRegistry::defaultShortcut(const QAction *action) const
{
    return m_defaults.value(action);
}
