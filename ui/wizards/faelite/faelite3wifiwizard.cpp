// The Faelite Pro's Wi-Fi join: scan, choose, password, connect.

#include "ui/wizards/faelite/faelite3wifiwizard.h"

#include "CoreGui/laser/devicesetup.h"
#include "CoreGui/laser/gcode/protocol_gcode_base.h"
#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/laserdevice.h"

#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <QWizardPage>

namespace {

// Walks the user through four pages, with a polling timer deciding when the machine has answered.
// Entering the scan or the connect page sends a command and starts the watch; each tick reads the
// protocol's stored reply and hands it to the handler of the page on show. A scan answer fills the
// list and moves on by itself, the chosen name and the password are kept in members, and the join
// answer either changes the current device or offers Retry. The watch stops at an answer it acts
// on, so the next command starts it afresh.
enum Page { ScanPage = 0, SelectPage = 1, PasswordPage = 2, ConnectPage = 3 };

constexpr int kTcpConnection = 3;

// Four numeric labels, each a valid address byte: a machine's reply is
// never taken for a host name.
bool isDottedIPv4(const QString &text)
{
    // Splitting keeps empty parts, so "1..2.3" gives four labels and fails at the empty one, while
    // "1.2.3" fails at the count.
    const QStringList labels = text.split(QLatin1Char('.'));
    if (labels.size() != 4)
        return false;
    for (const QString &label : labels) {
        if (label.isEmpty())
            return false;
        // Compared with the ASCII digits themselves; QChar::isDigit would also let digits of other
        // scripts through. The size of a number is not looked at here: 999 passes the loop and is
        // left to the last check.
        for (QChar c : label)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
    }
    return isValidHostNameOrIPv4(text);
}

QLabel *centredLabel(const QString &text, QWidget *parent, const char *name = nullptr)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    if (name)
        label->setObjectName(QLatin1String(name));
    return label;
}

QPushButton *retryButton(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(Faelite3WifiWizard::tr("Retry"), parent);
    // The object name picks the slot: connectSlotsByName ties "pbRetryScan" to
    // on_pbRetryScan_clicked, so a renamed button loses its click without a compile error.
    button->setObjectName(QLatin1String(name));
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return button;
}

} // namespace

Faelite3WifiWizard::Faelite3WifiWizard(QWidget *parent) : QWizard(parent)
{
    // The form comes first, because connectSlotsByName finds only children that already exist and
    // carry their names. The wizard's own name, set in buildForm(), ties currentIdChanged to its
    // slot in the same way.
    buildForm();
    QMetaObject::connectSlotsByName(this);
}

Faelite3WifiWizard::~Faelite3WifiWizard()
{
    stopWatch();
}

void Faelite3WifiWizard::buildForm()
{
    setObjectName(QStringLiteral("Faelite3WifiWizard"));
    resize(647, 393);
    setWindowTitle(tr("Faelite Pro WIFI Wizard"));

    auto *scan = new QWizardPage(this);
    scan->setObjectName(QStringLiteral("pg1_Scan"));
    auto *scanLayout = new QVBoxLayout(scan);
    scanLayout->addWidget(centredLabel(tr("Your Faelite Pro is scanning for WIFI networks..."), scan, "label"));
    lblScanProgress = centredLabel(QStringLiteral("..."), scan, "lblScanProgress");
    scanLayout->addWidget(lblScanProgress);
    pbRetryScan = retryButton(scan, "pbRetryScan");
    scanLayout->addWidget(pbRetryScan, 0, Qt::AlignHCenter);
    // QWizard goes by ascending page id unless told otherwise, so the enum values decide where
    // next() leads.
    setPage(ScanPage, scan);

    auto *select = new QWizardPage(this);
    select->setObjectName(QStringLiteral("pg2_Select"));
    auto *selectLayout = new QGridLayout(select);
    selectLayout->addWidget(centredLabel(tr("Please select your WIFI network and click 'Next':"), select, "label_2"),
                            0, 0, 1, 3);
    selectLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    lwNetworkList = new QListWidget(select);
    lwNetworkList->setObjectName(QStringLiteral("lwNetworkList"));
    selectLayout->addWidget(lwNetworkList, 1, 1);
    selectLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    setPage(SelectPage, select);

    auto *password = new QWizardPage(this);
    password->setObjectName(QStringLiteral("pg3_Password"));
    auto *passwordLayout = new QGridLayout(password);
    lblEnterPw = centredLabel(tr("Enter the network password for %1 and click 'Next':"), password, "lblEnterPw");
    passwordLayout->addWidget(lblEnterPw, 0, 0, 1, 3);
    lePassword = new QLineEdit(password);
    lePassword->setObjectName(QStringLiteral("lePassword"));
    lePassword->setEchoMode(QLineEdit::Password);
    passwordLayout->addWidget(lePassword, 1, 1);
    setPage(PasswordPage, password);

    // This local hides QObject::connect for the rest of the method; a connection made here would
    // need the qualified name.
    auto *connect = new QWizardPage(this);
    connect->setObjectName(QStringLiteral("pg4_Connect"));
    auto *connectLayout = new QGridLayout(connect);
    connectLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 0);
    lblConnectMsg = centredLabel(tr("Attempting connection..."), connect, "lblConnectMsg");
    connectLayout->addWidget(lblConnectMsg, 1, 0);
    lblConnectStatus = centredLabel(tr("Status"), connect, "lblConnectStatus");
    connectLayout->addWidget(lblConnectStatus, 2, 0);
    pbRetryPassword = retryButton(connect, "pbRetryPassword");
    connectLayout->addWidget(pbRetryPassword, 3, 0, Qt::AlignHCenter);
    connectLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 0);
    setPage(ConnectPage, connect);
}

void Faelite3WifiWizard::setBackNextEnabled(bool back, bool next)
{
    if (QAbstractButton *b = button(QWizard::BackButton))
        b->setEnabled(back);
    if (QAbstractButton *b = button(QWizard::NextButton))
        b->setEnabled(next);
}

Protocol_GCode_Base *Faelite3WifiWizard::faelitePro()
{
    // Asked anew at each call and not kept, so a protocol swapped while the wizard is open is
    // noticed at the next send or tick. Name and type must both fit, else the result is null.
    Protocol *protocol = appState().protocol;
    if (!protocol || protocol->name() != QLatin1String("Faelite Pro"))
        return nullptr;
    return qobject_cast<Protocol_GCode_Base *>(protocol);
}

void Faelite3WifiWizard::send(const QByteArray &text)
{
    Protocol_GCode_Base *pro = faelitePro();
    if (!pro)
        return;
    // Emptied before the send: the watch takes whatever is stored as the answer, and a leftover
    // line would count as the reply to the new command.
    pro->clearNetworkReply();
    // The protocol adds the line end; a refusal (busy, not connected) shows
    // as no answer, and the page keeps waiting.
    pro->sendCommand(text.constData(), false);
}

void Faelite3WifiWizard::startWatch()
{
    // A running watch is left alone, its stopwatch too; a caller that wants the wait counted anew
    // restarts m_stopwatch itself.
    if (m_timerId != 0)
        return;
    m_timerId = startTimer(kTickMs, Qt::CoarseTimer);
    m_stopwatch.start();
}

void Faelite3WifiWizard::stopWatch()
{
    if (m_timerId == 0)
        return;
    killTimer(m_timerId);
    // Zero marks "no timer". Without it startWatch() would take the dead timer for a running one
    // and watching() would stay true.
    m_timerId = 0;
}

void Faelite3WifiWizard::on_Faelite3WifiWizard_currentIdChanged(int id)
{
    switch (id) {
    case ScanPage:
        setBackNextEnabled(false, false);
        // Retry stays off until watchScan() has waited retryAfterMs without a network list.
        pbRetryScan->setEnabled(false);
        send(QByteArrayLiteral("WIFI-SCAN"));
        startWatch();
        m_dots = 0;
        break;
    case PasswordPage:
        // Built from the template at each entry, since the label's own text has lost its %1 after
        // the first time.
        lblEnterPw->setText(tr("Enter the network password for %1 and click 'Next':").arg(m_networkName));
        setBackNextEnabled(false, false);
        break;
    case ConnectPage:
        pbRetryPassword->setEnabled(false);
        // Name and password go as they stand; a comma in either is the
        // firmware's to sort out.
        send("WIFI-JOIN:" + m_networkName.toLatin1() + ',' + m_password.toLatin1());
        startWatch();
        m_dots = 0;
        break;
    default:
        break;
    }
}

void Faelite3WifiWizard::on_lwNetworkList_itemSelectionChanged()
{
    const QList<QListWidgetItem *> selected = lwNetworkList->selectedItems();
    if (selected.isEmpty())
        return;
    m_networkName = selected.first()->text();
    setBackNextEnabled(false, true);
}

void Faelite3WifiWizard::on_lePassword_textEdited(const QString &text)
{
    // textEdited follows typing and not setText(), so m_password changes with the user's input
    // alone. An emptied field switches Next off again.
    m_password = text;
    setBackNextEnabled(false, !text.isEmpty());
}

void Faelite3WifiWizard::on_pbRetryPassword_clicked()
{
    // Leads to the password page, whose entry handler refreshes the prompt; the join is sent again
    // once the connect page is entered from there.
    back();
}

void Faelite3WifiWizard::on_pbRetryScan_clicked()
{
    send(QByteArrayLiteral("WIFI-SCAN"));
    startWatch();
    // startWatch() leaves a running watch as it is, so the stopwatch is restarted here; otherwise
    // the expired wait would enable Retry again at the next tick.
    m_stopwatch.start();
    pbRetryScan->setEnabled(false);
}

void Faelite3WifiWizard::timerEvent(QTimerEvent *event)
{
    // QWizard may run timers of its own, so other ids are passed on.
    if (event->timerId() == m_timerId)
        watchReply();
    else
        QWizard::timerEvent(event);
}

void Faelite3WifiWizard::turnDots(QLabel *label)
{
    // The count is reset after the third step, so the label shows one, two, three dots and then
    // one again.
    ++m_dots;
    label->setText(QString(m_dots, QLatin1Char('.')));
    if (m_dots >= 3)
        m_dots = 0;
}

void Faelite3WifiWizard::watchReply()
{
    // Latin-1 both ways, so a network name's bytes go back unchanged.
    Protocol_GCode_Base *pro = faelitePro();
    // Without a Faelite Pro the reply reads as empty, which the handlers treat as still waiting.
    // Reading does not empty the stored line; send() does.
    const QString reply = pro ? QString::fromLatin1(pro->networkReply()) : QString();
    if (currentId() == ScanPage)
        watchScan(reply);
    else if (currentId() == ConnectPage)
        watchJoin(reply);
}

void Faelite3WifiWizard::watchScan(const QString &reply)
{
    if (reply.isEmpty()) {
        turnDots(lblScanProgress);
    } else if (reply.startsWith(QLatin1String("NETSCAN:"))) {
        m_stopwatch.invalidate();
        lwNetworkList->clear();
        // The prefix is 8 characters long: "NETSCAN:Home,Cafe" gives the rows Home and Cafe.
        lwNetworkList->addItems(reply.mid(8).split(QLatin1Char(','), Qt::KeepEmptyParts));
        // Stopped before next(), so no further tick works on this reply and the connect page can
        // start a watch of its own.
        stopWatch();
        next();
        return;
    }
    // Also reached with a line that is not a network list: it halts the dots but not the wait for
    // Retry.
    if (m_stopwatch.isValid() && m_stopwatch.elapsed() >= retryAfterMs)
        pbRetryScan->setEnabled(true);
}

void Faelite3WifiWizard::watchJoin(const QString &reply)
{
    if (reply.isEmpty()) {
        turnDots(lblConnectStatus);
        return;
    }
    // Another network line is not the join's answer.
    const QLatin1String prefix("NETJOIN:");
    if (!reply.startsWith(prefix))
        return;
    // The answer's fields: the status, compared whole ("Unsuccessful" is no
    // success), then the machine's new address.
    const QStringList fields = reply.mid(prefix.size()).split(QLatin1Char(','));
    // A split yields at least one field, so first() is valid even for a bare "NETJOIN:", whose
    // empty status counts as a failure.
    if (fields.first().compare(QLatin1String("Success"), Qt::CaseInsensitive) != 0) {
        joinFailed(tr("Connection failed - Password likely incorrect", "wifi connection message"));
        return;
    }
    // Every later connection uses this address: take nothing but a dotted
    // IPv4 address from the machine's line.
    const QString address = fields.size() > 1 ? fields.at(1) : QString();
    if (!isDottedIPv4(address)) {
        qDebug().noquote() << "Wi-Fi join reply without an address:" << reply;
        joinFailed(tr("Connection failed - the machine reported no network address", "wifi connection message"));
        return;
    }
    qDebug().noquote() << address;
    stopWatch();
    lblConnectMsg->setText(tr("Connection successful", "wifi connection message"));
    lblConnectStatus->clear();
    setBackNextEnabled(false, true);
    // The device is changed before the event goes out, so its handlers can find the new type and
    // address. Without a current device the event is still sent.
    if (LaserDevice *device = appState().device) {
        device->connectionTypeId = kTcpConnection;
        device->info = address;
    }
    LaserEvent::send(ReselectDevice);
}

void Faelite3WifiWizard::joinFailed(const QString &message)
{
    // The device keeps its connection; Retry goes back to the password.
    lblConnectMsg->setText(message);
    lblConnectStatus->clear();
    pbRetryPassword->setEnabled(true);
    // Later lines from the machine are no longer read; entering the connect page again restarts
    // the watch.
    stopWatch();
}
