// The menus built from what is found at run time: the Language menu from
// the translation files beside the program, the Profiles menu from the
// settings profiles, and the recent projects.

#include "ui/mainwindow/mainwindow.h"

#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "app/core/settingsfolders.h"
#include "model/document/appprefs.h"
#include "ui/profiles/profiles.h"

#include "ui_mainwindow.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLocale>
#include <QMenu>

namespace {

// Fills three menus of the main window from data known only at run time. buildLanguageMenu turns
// each translation file's name into a code and each code into a display name, and keeps the action
// under its code, where checkLanguageAction finds it later. It also sets translationsFolder, which
// loadTranslations builds its path from, so the menu has to be built before a language is loaded.
// rebuildProfileMenu reads the profiles afresh on each call and stores the profile's key in the
// action, from where ProfileSelect_Triggered takes it. updateRecentFilesMenu creates nothing: it
// relabels, shows or hides the actions already in m_recentActions.
QString systemLocale()
{
    return QLocale::system().name();
}

// Display name and code, in menu-table order.
const QStringList &languageTable()
{
    // Names sit at even indexes and their codes at the odd index after them. languageDisplayName
    // walks the list in steps of two, so an entry with one half left out would shift every pair
    // behind it.
    static const QStringList table = {
        QStringLiteral("English"), QStringLiteral("en"),
        QStringLiteral("العربية (Arabic)"), QStringLiteral("ar"),
        QStringLiteral("Čeština (Czech)"), QStringLiteral("cs"),
        QStringLiteral("Dansk (Danish)"), QStringLiteral("da"),
        QStringLiteral("Deutsch (German)"), QStringLiteral("de"),
        QStringLiteral("Ελληνικά (Greek)"), QStringLiteral("el"),
        QStringLiteral("Español (Spanish)"), QStringLiteral("es-es"),
        QStringLiteral("Español (Latin American)"), QStringLiteral("es-la"),
        QStringLiteral("Suomi (Finnish)"), QStringLiteral("fi"),
        QStringLiteral("Français (French)"), QStringLiteral("fr"),
        QStringLiteral("עברית (Hebrew)"), QStringLiteral("he"),
        QStringLiteral("Magyar (Hungarian)"), QStringLiteral("hu"),
        QStringLiteral("Italiano (Italian)"), QStringLiteral("it"),
        QStringLiteral("日本語 (Japanese)"), QStringLiteral("ja"),
        QStringLiteral("한국어 (Korean)"), QStringLiteral("ko"),
        QStringLiteral("Nederlands (Dutch)"), QStringLiteral("nl"),
        QStringLiteral("Norsk (Norwegian)"), QStringLiteral("no"),
        QStringLiteral("Język Polski (Polish)"), QStringLiteral("pl"),
        QStringLiteral("Português (Portuguese)"), QStringLiteral("pt"),
        QStringLiteral("Português Brasileiro (Brazilian Portuguese)"), QStringLiteral("pt-br"),
        QStringLiteral("Русский (Russian)"), QStringLiteral("ru"),
        QStringLiteral("Slovenski Jezik (Slovenian)"), QStringLiteral("sl"),
        QStringLiteral("Svenska (Swedish)"), QStringLiteral("sv"),
        QStringLiteral("Türkçe (Turkish)"), QStringLiteral("tr"),
        QStringLiteral("Українська (Ukrainian)"), QStringLiteral("uk"),
        QStringLiteral("汉语 (Simplified Chinese)"), QStringLiteral("zh-cn"),
        QStringLiteral("漢語 (Traditional Chinese)"), QStringLiteral("zh-tw"),
    };
    return table;
}

// "Vantor_pt-br.qm" gives "pt-br".
QString languageCodeOfFile(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot >= 0 ? fileName.left(dot) : fileName;
    // The first underscore counts, so a code with an underscore of its own stays whole:
    // "Vantor_pt_BR.qm" gives "pt_BR". A name without any underscore is returned as its stem.
    const qsizetype underscore = stem.indexOf(QLatin1Char('_'));
    return underscore >= 0 ? stem.mid(underscore + 1) : stem;
}

// The table's name, else the locale data's own name for the language.
QString languageDisplayName(const QString &code)
{
    const QStringList &table = languageTable();
    for (qsizetype i = 1; i < table.size(); i += 2)
        if (table.at(i) == code)
            return table.at(i - 1);
    // A code the locale data does not know still needs a readable entry.
    const QLocale locale(code);
    const QString native = locale.language() == QLocale::C ? QString() : locale.nativeLanguageName();
    // A language the locale data knows but has no native name for is shown by its bare code as
    // well.
    return native.isEmpty() ? code : native;
}

} // namespace

// Both are pointers to functions, so the folder searched and the locale compared can be exchanged
// without touching the code that calls them. They must point at a function before
// buildLanguageMenu or applyPreferences runs.
QString (*MainWindow::programFolder)() = applicationFolder;
QString (*MainWindow::systemLocaleName)() = systemLocale;

void MainWindow::buildLanguageMenu()
{
    // Built once by the constructor; a second build replaces the first.
    delete m_languageGroup;
    // The actions are children of the group and went with it, so the map would otherwise hold
    // pointers to deleted objects.
    m_languageActions.clear();
    m_languageGroup = new QActionGroup(ui->menuLanguage);
    m_languageGroup->setExclusive(true);
    connect(m_languageGroup, &QActionGroup::triggered, this, &MainWindow::slotLanguageChanged);

    const QString systemLanguage = languageCodeOfLocale(systemLocaleName());
    translationsFolder = programFolder() + QStringLiteral("/languages");

    // A folder that does not exist gives an empty list and so an empty menu. The entries come
    // sorted by file name, so the menu follows the codes and not the order of languageTable.
    const QStringList files = QDir(translationsFolder).entryList({QStringLiteral("Vantor_*.qm")});
    for (const QString &file : files) {
        const QString code = languageCodeOfFile(file);
        auto *action = new QAction(languageDisplayName(code), m_languageGroup);
        action->setCheckable(true);
        action->setData(code);
        ui->menuLanguage->addAction(action);
        m_languageActions.insert(code, action);
        // This mark is provisional: applyPreferences later checks the language of the preferences,
        // and the exclusive group then unchecks this one.
        if (code == systemLanguage)
            action->setChecked(true);
    }
}

void MainWindow::rebuildProfileMenu()
{
    QMenu *menu = ui->menuProfiles;
    // clear() deletes the actions the menu owns, which are the profile entries of the last build.
    // The manager's action is used again right after, so it must not be owned by the menu.
    menu->clear();
    menu->addAction(ui->actionProfile_Manager);

    QVariantMap profiles;
    QString error;
    if (!loadProfilesConfig(profiles, error) && debugLogFlag)
        qDebug().noquote() << "Profile load error:" << error;

    // Only maps are profiles ("**ShowAtStart**" is a switch), and the one
    // running is never offered.
    const QString running = activeProfile().key;
    // The map iterates in key order, so the entries are sorted by key and not by the name shown.
    QStringList keys;
    for (auto it = profiles.cbegin(); it != profiles.cend(); ++it)
        if (it.value().typeId() == QMetaType::QVariantMap && it.key() != running)
            keys << it.key();
    if (!keys.isEmpty())
        menu->addSeparator();
    for (const QString &key : std::as_const(keys)) {
        const QVariantMap entry = profiles.value(key).toMap();
        const QString icon = entry.value(QStringLiteral("icon")).toString();
        auto *action = new QAction(QIcon(QStringLiteral(":/res/icons/%1.svg").arg(icon)),
                                   entry.value(QStringLiteral("name")).toString(), menu);
        // The visible name is free text; the key is what identifies the profile when the entry is
        // chosen.
        action->setData(key);
        connect(action, &QAction::triggered, this, &MainWindow::ProfileSelect_Triggered);
        menu->addAction(action);
    }
}

void MainWindow::updateRecentFilesMenu()
{
    if (!m_recentMenu)
        return;
    const AppPrefs *prefs = appState().prefs;
    if (!prefs || prefs->recentFiles.isEmpty()) {
        // The old entries keep their text and visibility; disabling the menu is what keeps them
        // out of reach.
        m_recentMenu->setEnabled(false);
        return;
    }
    m_recentMenu->setEnabled(true);
    const QStringList &files = prefs->recentFiles;
    // The number of actions is the limit: files beyond it are not listed, and surplus actions are
    // hidden. With ten actions and three files, 1 to 3 get a text and 4 to 10 disappear.
    for (int i = 1; i <= int(m_recentActions.size()); ++i) {
        QAction *action = m_recentActions[size_t(i - 1)];
        if (i > files.size()) {
            action->setVisible(false);
            continue;
        }
        const QString &path = files.at(i - 1);
        // A "&" of the path is shown, not taken for an accelerator.
        QString shown = path;
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // Both values go in with one arg() call, so a "%1" or "%2" inside a path is not taken for
        // a placeholder.
        QString text = QStringLiteral("%1 | %2").arg(QString::number(i), shown);
        // Only single digits make a usable shortcut. The "&" is added after the doubling above, so
        // it stays single: entry 3 for "a&b" reads "&3 | a&&b".
        if (i <= 9)
            text.prepend(QLatin1Char('&'));
        action->setText(text);
        action->setData(path);
        action->setVisible(true);
    }
}
