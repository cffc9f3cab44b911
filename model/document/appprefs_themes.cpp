// The theme chooser's list: names from the built-in theme documents and the
// settings folder's themes, each mapped to its file. Reading a document is
// the theme service's; it hands in its readers.

#include "model/document/appprefs.h"

#include "app/core/atomicfile.h"
#include "app/core/settingsfolders.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

ThemeListReaders g_readers;

QStringList themeFiles(const QString &folder)
{
    QStringList files;
    // Unsorted: the order the folder lists them in.
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Unsorted))
        files.append(folder + QLatin1Char('/') + name);
    return files;
}

} // namespace

void setThemeListReaders(const ThemeListReaders &readers)
{
    g_readers = readers;
}

QStringList AppPrefs::themeNames()
{
    themeNameList.clear();
    themePaths.clear();
    themeNameList.append(defaultThemeName);
    themePaths.insert(defaultThemeName, QStringLiteral("SYSTEM"));
    if (!g_readers.themeNameOfFile)
        return themeNameList;
    QStringList files = themeFiles(QStringLiteral(":/res/themes"));
    const QString userFolder = themesFolder();
    if (QFileInfo(userFolder).isDir())
        files += themeFiles(userFolder);
    for (const QString &file : std::as_const(files)) {
        const QString name = g_readers.themeNameOfFile(file);
        // Built-in themes win over user files of the same name.
        if (name.isEmpty() || themeNameList.contains(name))
            continue;
        themeNameList.append(name);
        themePaths.insert(name, file);
    }
    return themeNameList;
}

QString AppPrefs::currentThemeName() const
{
    if (themeChanged)
        return themeName;
    const QString applied = g_readers.appliedThemeName ? g_readers.appliedThemeName() : QString();
    return applied.isEmpty() ? defaultThemeName : applied;
}

void AppPrefs::setTheme(const QString &name)
{
    // The running theme stays until the next start; from now on the
    // chooser shows the chosen name.
    if (name != themeName)
        themeChanged = true;
    if (themeNameList.isEmpty() || themePaths.isEmpty())
        themeNames();
    if (!themeNameList.contains(name))
        return;
    themeName = name;
    themePath = themePaths.value(name);
    const QString ini = themeIniPath();
    if (themePath == QLatin1String("SYSTEM")) {
        if (QFile::exists(ini) && !QFile::remove(ini))
            qDebug() << "Couldn't remove theme file" << ini;
        return;
    }
    // The preferences hold the choice either way; a file that cannot be
    // written only means the next start shows the system colours.
    QString reason;
    if (!writeFileAtomically(ini, themePath.toUtf8(), &reason))
        qDebug() << "Couldn't write theme file" << ini << reason;
}
