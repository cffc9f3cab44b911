// Help the window offers by itself and on request: the prompts on a GRBL
// ALARM:2, a lost connection and a controller whose bed differs from the
// profile; F1's context help; the help, about and support-data commands;
// the documentation and vendor pages, the support contacts and the update
// check.

#include "ui/mainwindow/mainwindow.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/onlineaddresses.h"
#include "app/core/settingsfolders.h"
#include "app/core/statictables.h"
#include "job/joboptions.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "ui/alerts/alertbox.h"
#include "ui/canvas/editwindow.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/help/checkforupdatesdialog.h"
#include "ui/help/contexthelp.h"
#include "ui/help/core_docs.h"
#include "ui/help/desktopurl.h"
#include "ui/help/helpdata.h"
#include "ui/help/helpdialog.h"
#include "ui/help/supportdataprovider.h"
#include "ui/machine/keyboardmodifiers.h"

#include "ui_mainwindow.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QPixmap>
#include <QUrl>

#include <utility>

namespace {

// The two automatic help prompts answer alike: 0 opens the topic, 2 (and
// Escape, which only switches a help prompt off) stops the prompt. Their
// texts carry no line breaks: the box wraps them to its own width, where a
// break of ours would cut a sentence short in the middle of its line.
void offerHelpTopic(Core_Docs *docs, const QString &title, const QString &text, const QString &topic,
                    bool AppPrefs::*prompt)
{
    const int answer = showAlertChoiceCritical(title, text, MainWindow::tr("Yes"), MainWindow::tr("No"),
                                               MainWindow::tr("Don't ask again"), 0, nullptr);
    if (answer == 0) {
        if (docs)
            docs->openTopic(topic);
    } else if (answer == 2) {
        if (AppPrefs *prefs = appState().prefs)
            prefs->*prompt = false;
    }
}

QString millimetresShown(float mm, const Units &units)
{
    return QString::number(double(mm) * double(units.lengthFactor), 'f', 3);
}

} // namespace

void MainWindow::ShowAlarm2Help()
{
    if (startFromMode() == int(StartFromMode::AbsoluteCoords))
        return;
    offerHelpTopic(m_docs, tr("ALARM:2 - Common user error"),
                   tr("ALARM:2 is a GRBL error that means you have tried to send your laser "
                      "out of its usable work area, and the laser has prevented this. "
                      "You are currently not using 'Absolute Coords' as your 'Start From' "
                      "setting, which could be the cause. Would you like to see help for "
                      "this setting, to understand why?"),
                   QStringLiteral("CoordinatesOrigin"), &AppPrefs::showAlarm2Helper);
}

void MainWindow::ShowConnectionLostHelp()
{
    offerHelpTopic(m_docs, tr("Connection Lost - Common hardware issue"),
                   tr("Connection lost means that your USB connection was dropped, either "
                      "by your controller, or your computer. This is relatively common and "
                      "there are a number of things that can cause it.  Would you like to "
                      "see help on troubleshooting this issue?"),
                   QStringLiteral("ConnLost"), &AppPrefs::showConnectionLostHelper);
}

bool MainWindow::machineFreeForSizePrompt() const
{
    // Any open dialog may hold the protocol (Machine Settings reads and
    // writes through it); the reconnect would free it under the dialog.
    return !machineInUse() && !modalDialogOpen() && !modelessDialog;
}

void MainWindow::resumeMachineSizePrompt()
{
    if (!machineFreeForSizePrompt())
        return;
    if (m_sizeReconnectWaiting) {
        const HeldMachine held = *std::exchange(m_sizeReconnectWaiting, std::nullopt);
        // Another device or connection since the answer: the answer was
        // for a machine that is no longer here.
        if (held.stillActive())
            reconnectAfterSizeUpdate();
        return;
    }
    if (std::exchange(m_sizePromptWaiting, false))
        schedulePrompt("ShowMachineSizeMismatch", &MainWindow::ShowMachineSizeMismatch);
}

void MainWindow::reconnectAfterSizeUpdate()
{
    LaserDevice *device = appState().device;
    if (!device)
        return;
    const QString port = ui->cbSerialPort->currentData().toString();
    disconnectProtocol();
    applyDeviceCapabilities(device, port == QLatin1String(kAutoPort) ? QString() : port, true);
}

void MainWindow::ShowMachineSizeMismatch()
{
    AppState &state = appState();
    Protocol *protocol = state.protocol;
    LaserDevice *device = state.device;
    float reportedWidth = 0.0f, reportedHeight = 0.0f;
    if (!protocol || !device || !protocol->reportedMachineSize(reportedWidth, reportedHeight))
        return;
    // The report comes while the machine homes on connect: the question
    // waits until nothing holds the machine.
    if (!machineFreeForSizePrompt()) {
        m_sizePromptWaiting = true;
        return;
    }
    m_sizePromptWaiting = false;
    // The protocol keeps the travels in the device's axis order already
    // ("SwapXYOutput" applied), so they are shown and stored as they are.
    const Units &units = state.uiUnits;
    const QString text =
        tr("Your device is configured as %1%3 x %2%3 \n"
           "but the controller reported %4%3 x %5%3.\n\n"
           "You may have connected to the wrong machine.\n\n"
           "It must be configured correctly for jogging to work safely.\n\n"
           "If you ignore this check, you won't be prompted again.\n"
           "However the software then cannot be held responsible \n"
           "for any machine crashes that may happen.")
            .arg(millimetresShown(device->width, units), millimetresShown(device->height, units),
                 units.lengthAbbrev, millimetresShown(reportedWidth, units),
                 millimetresShown(reportedHeight, units));
    //: Update the in-software definition of the connected device
    const QString update = tr("Update Device Settings");
    //: Open documentation page about the warning
    const QString readMore = tr("Read More");
    //: Disable this dialog for this device in the future
    const QString ignore = tr("Ignore");
    const HeldMachine held;
    // Only a click on Ignore switches the check off: Escape or closing the
    // box leaves it on, so a wrong machine is named again at the next
    // connection.
    const int answer = showAlertChoiceClicked(AlertBoxIcon::Warning, tr("Machine Size Mismatch"), text, update,
                                              readMore, ignore, -1, this);
    // The box ran the window's events: a device switch there makes the
    // answer one for a machine that has gone.
    if (!held.stillActive())
        return;
    if (answer == 0) {
        // A controller that reports no travel gives no bed to take.
        if (reportedWidth > 0.0f && reportedHeight > 0.0f) {
            device->width = reportedWidth;
            device->height = reportedHeight;
        } else {
            qDebug() << "Machine size mismatch: reported size" << reportedWidth << reportedHeight
                     << "is not a bed, the profile keeps its own";
        }
        // Homing may have begun while the box was open: the reconnect
        // waits for it.
        if (machineFreeForSizePrompt())
            reconnectAfterSizeUpdate();
        else
            m_sizeReconnectWaiting = held;
    } else if (answer == 1) {
        if (m_docs)
            m_docs->openTopic(QStringLiteral("MachineSizeMismatch"));
    } else if (answer == 2) {
        device->setSettingBool("AllowSettingsFetch", false);
    }
}

bool MainWindow::openCanvasToolTopic()
{
    const QString topic = canvasToolTopic(m_toolId);
    return !topic.isEmpty() && m_docs && openTopicIfUnderCursor(*m_docs, ui->ewEdit, topic);
}

void MainWindow::help_action_triggered()
{
    if (openCanvasToolTopic())
        return;
    if (m_docs && openContextHelpUnderCursor(*m_docs, this))
        return;
    runHelpDialog(false);
}

void MainWindow::runHelpDialog(bool aboutTab)
{
    auto dialog = makeDialog<HelpDialog>(this);
    if (aboutTab)
        dialog->showAboutTab();
    else if (notesPending)
        dialog->showNotesTab();
    execDialog(*dialog);
}

void MainWindow::on_actionHelp_and_Notes_triggered()
{
    runHelpDialog(false);
}

void MainWindow::on_actionAbout_Vantor_triggered()
{
    runHelpDialog(true);
}

void MainWindow::on_actionGenerate_Support_Data_triggered()
{
    const Qt::KeyboardModifiers held = heldKeyboardModifiers();
    if ((held & Qt::ControlModifier) && (held & Qt::ShiftModifier)) {
        auto viewer = makeDialog<HelpData>(this);
        execDialog(*viewer);
        return;
    }
    const QString report = currentSupportData();
    if (report.isEmpty()) {
        // Never claim a copy that did not happen.
        qDebug() << "Support Data: no report to copy";
        return;
    }
    QGuiApplication::clipboard()->setText(report);
    showAlertInformation(tr("Support Data"),
                         tr("Support Data has been copied to the clipboard. Please paste into support ticket."),
                         false, false, nullptr);
}

// ---- documentation, vendor support and the update check ----

namespace {

// A page of the partner vendor's site, whatever the configured address ends in.
QUrl partnerPage(const char *path)
{
    QString site = onlineAddresses().partnerHome;
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return QUrl(site + QLatin1String(path));
}

QString contactText(const QString &phone, const QString &email)
{
    return QCoreApplication::translate("MainWindow", "Phone: ") + phone + QLatin1Char('\n') +
           QCoreApplication::translate("MainWindow", "EMail: ") + email;
}

} // namespace

bool MainWindow::openDocsTopic(const QString &key)
{
    return m_docs && m_docs->openTopic(key);
}

void MainWindow::on_actionOnline_Documentation_triggered()
{
    openDocsTopic(QStringLiteral("Home"));
}

void MainWindow::on_actionPDF_Documentation_Link_triggered()
{
    openDocsTopic(QStringLiteral("OfflineDocs"));
}

void MainWindow::on_actionOnline_Video_Tutorials_triggered()
{
    openDocsTopic(QStringLiteral("Tutorials"));
}

void MainWindow::on_actionSupport_Forum_triggered()
{
    openDocsTopic(QStringLiteral("Forum"));
}

void MainWindow::on_actionOrvix_Help_Center_triggered()
{
    openDocsTopic(QStringLiteral("Vendor_Orvix"));
}

void MainWindow::on_actionCorelDraw_macro_setup_help_triggered()
{
    // Whether the document was installed is the desktop handler's to say.
    openDesktopUrl(QUrl::fromLocalFile(applicationFolder() +
                                       QStringLiteral("/Installing the %1 macro for CorelDraw.pdf").arg(productName())));
}

void MainWindow::on_actionVisit_the_Ombrel_Labs_Community_triggered()
{
    openDesktopUrl(partnerPage("/community"));
}

void MainWindow::on_actionOmbrelCommunity_triggered()
{
    openDesktopUrl(partnerPage("/community"));
}

void MainWindow::on_actionVisit_the_Ombrel_Labs_Help_Center_triggered()
{
    openDesktopUrl(partnerPage("/help"));
}

void MainWindow::on_actionOmbrel_Labs_Help_Center_triggered()
{
    openDesktopUrl(partnerPage("/help"));
}

void MainWindow::on_actionContact_Marrowind_Support_triggered()
{
    // The probe blocks until it is answered or its limit passes.
    if (isInternetReachable() && openDocsTopic(QStringLiteral("Vendor_Marrowind")))
        return;
    const OnlineAddresses &contacts = onlineAddresses();
    showAlertInformation(tr("Contact Marrowind Support"),
                         contactText(contacts.marrowindSupportPhone, contacts.marrowindSupportEmail), false, false,
                         this);
}

void MainWindow::on_actionContact_Peonix_Support_triggered()
{
    if (isInternetReachable() && openDocsTopic(QStringLiteral("Vendor_Peonix")))
        return;
    const OnlineAddresses &contacts = onlineAddresses();
    showAlertBox(tr("Contact Peonix Support") + QStringLiteral(" (") + contacts.peonixCompanyName +
                     QLatin1Char(')'),
                 contactText(contacts.peonixSupportPhone, contacts.peonixSupportEmail),
                 QPixmap(QStringLiteral(":/res/icons/Peonix-Logo.png")), false, false, this);
}

void MainWindow::on_actionCheck_for_Updates_triggered()
{
    checkForUpdates(false);
}

void MainWindow::start_auto_update_check()
{
    checkForUpdates(true);
}

void MainWindow::update_dialog_closed(int)
{
    if (!m_updateDialog)
        return;
    m_updateDialog->deleteLater();
    m_updateDialog = nullptr;
}
