// What the window does once it is visible (the display font, the cut
// library, the file named on the command line, the notes and SHX reports,
// the start-up checks) and the interface language switch.

#include "ui/mainwindow/mainwindow.h"

#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "app/core/numberseparators.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "platform/longpathname.h"
#include "ui/alerts/alertbox.h"
#include "ui/docks/cutlibrary/cutlibrarywidget.h"

#include "ui_mainwindow.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

namespace {

// Takes the translator out, loads the file (no folder, suffix or search
// delimiters of its own) and puts it back only when that worked.
bool reloadTranslator(QTranslator *translator, const QString &file)
{
    QCoreApplication::removeTranslator(translator);
    if (!translator->load(file, QString(), QString(), QString()))
        return false;
    QCoreApplication::installTranslator(translator);
    return true;
}

// The room the long form of a short path has, terminator included.
constexpr qsizetype kLongPathRoom = 512;

// A path with a "~" may be a short form; the long one replaces it only
// when both fit and the conversion gave one.
QString expandShortPath(const QString &path)
{
    if (!path.contains(QLatin1Char('~')) || path.size() >= kLongPathRoom)
        return path;
    const QString longForm = MainWindow::longPathOf(path);
    return longForm.isEmpty() || longForm.size() >= kLongPathRoom ? path : longForm;
}

} // namespace

bool MainWindow::queueStartupChecks = true;
QStringList (*MainWindow::commandLineArguments)() = QCoreApplication::arguments;
QString (*MainWindow::longPathOf)(const QString &path) = longPathName;

QString MainWindow::commandLineFile(const QStringList &arguments)
{
    static const QStringList flags = {QStringLiteral("-l"), QStringLiteral("-p"), QStringLiteral("-d"),
                                      QStringLiteral("--forcenew")};
    static const QStringList withValue = {QStringLiteral("--prefsdir"), QStringLiteral("--devname")};
    QStringList collected;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (flags.contains(argument))
            continue;
        if (withValue.contains(argument)) {
            ++i;
            continue;
        }
        collected << argument;
    }
    // The first is the program's own path.
    return collected.size() >= 2 ? collected.last() : QString();
}

void MainWindow::main_first_shown()
{
    if (debugLogFlag)
        qDebug() << "Main window showing";
    AppState &state = appState();
    AppPrefs *prefs = state.prefs;

    // 2.
    if (prefs)
        applyFontSize(prefs->highDpi ? prefs->displayFontOffsetHDPI : prefs->displayFontHeight);

    // 3. The device's own library first.
    if (state.device && !state.device->lastDevLibraryPath.isEmpty())
        m_cutLibraryDock->openLibrary(state.device->lastDevLibraryPath);
    else if (prefs && !prefs->lastLibraryPath.isEmpty())
        m_cutLibraryDock->openLibrary(prefs->lastLibraryPath);

    // 4.
    const QString file = commandLineFile(commandLineArguments());
    if (!file.isEmpty())
        loadProjectFile(expandShortPath(file), true, true, true);

    // 5. The request is still pending while the window shows it.
    if (notesPending) {
        on_actionHelp_and_Notes_triggered();
        notesPending = false;
    }

    sayPrefsRestore();

    // 6.
    if (m_shxFolderMissing) {
        m_shxFolderMissing = false;
        showAlertCritical(tr("SHX Font Load"),
                          tr("SHX Font directory unavailable or does not exist: ") +
                              (prefs ? prefs->shxFontFolder : QString()),
                          false, false, this);
    }

    // 7.
    if (queueStartupChecks)
        QTimer::singleShot(0, this, &MainWindow::runStartupChecks);

    // 8.
    rebuildProfileMenu();

    if (debugLogFlag)
        qDebug() << "Show window complete";
}

void MainWindow::loadTranslations(const QString &languageCode)
{
    if (languageCode == m_currentLanguage)
        return;
    m_currentLanguage = languageCode;

    const QLocale system = QLocale::system();
    adoptNumberSeparators(system);

    const bool loaded = reloadTranslator(
        &m_appTranslator, QStringLiteral("%2/Vantor_%1.qm").arg(languageCode, translationsFolder));
    // The bare name is looked up in the working folder; Debian keeps Qt's
    // own files in Qt's translations folder. A missing one is normal.
    const QString qtFile = QStringLiteral("qt_%1.qm").arg(languageCode);
    if (!reloadTranslator(&m_qtTranslator, qtFile))
        reloadTranslator(&m_qtTranslator, QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QLatin1Char('/') + qtFile);
    // English needs no file, so its code is kept all the same.
    if (AppPrefs *prefs = appState().prefs; prefs && (loaded || languageCode == QLatin1String("en")))
        prefs->language = languageCode;

    // Numbers keep the system's formatting whatever the language.
    for (QWidget *field : std::initializer_list<QWidget *>{ui->sbSpeed, ui->sbMinPower, ui->sbMaxPower,
                                                          ui->sbFrequency, ui->sbQPulseWidth,
                                                          ui->sbMaterialHeight, ui->sbSupportHeight})
        field->setLocale(system);
}
