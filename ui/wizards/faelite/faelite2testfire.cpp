// The Faelite test fire and its macros.

#include "ui/wizards/faelite/faelite2testfire.h"

#include "CoreGui/laser/protocol.h"
#include "model/document/laserdevice.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/docks/macrodialogs.h"
#include "ui/docks/macrorefusal.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QThread>
#include <QVBoxLayout>

#include <utility>

namespace {

// Only a string counts; any other JSON type is as missing.
QString settingString(const LaserDevice *device, const QString &key, const QString &fallback)
{
    QString value;
    if (!device || !device->getSettingString(key.toLatin1().constData(), value))
        return fallback;
    return value;
}

} // namespace

Faelite2TestFire::Faelite2TestFire(QWidget *parent, Protocol *protocol, LaserDevice *device)
    : QDialog(parent), m_protocol(protocol), m_device(device)
{
    m_retry.setInterval(kFireOffRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &Faelite2TestFire::retryFireOff);
    buildForm();
    QMetaObject::connectSlotsByName(this);
    for (int i = 0; i < 7; ++i) {
        const QString name = macroName(i);
        connect(pbMacro[i], &QPushButton::clicked, this, [this, name] { runMacro(name); });
        connect(pbMacro[i], &QWidget::customContextMenuRequested, this, [this, name] { editMacro(name); });
    }
}

Faelite2TestFire::~Faelite2TestFire()
{
    m_retry.stop();
    if (m_protocol && !m_closingOffTried)
        sendFireCommand(QByteArrayLiteral("fire off"));
}

Protocol *Faelite2TestFire::protocol() const
{
    return m_protocol;
}

QString Faelite2TestFire::macroName(int index)
{
    return QStringLiteral("Macro") + QChar(QLatin1Char('A').unicode() + index);
}

void Faelite2TestFire::buildForm()
{
    setObjectName(QStringLiteral("Faelite2TestFire"));
    setWindowTitle(tr("Dialog"));
    resize(324, 295);
    auto *layout = new QVBoxLayout(this);

    pbFireLaser = new QPushButton(tr("Laser off"), this);
    pbFireLaser->setObjectName(QStringLiteral("pbFireLaser"));
    pbFireLaser->setCheckable(true);
    layout->addWidget(pbFireLaser, 1);

    auto *powerRow = new QHBoxLayout;
    auto *powerLabel = new QLabel(tr("Power"), this);
    powerLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    powerRow->addWidget(powerLabel);
    sbLaserValue = new QDoubleSpinBox(this);
    sbLaserValue->setObjectName(QStringLiteral("sbLaserValue"));
    sbLaserValue->setDecimals(2);
    sbLaserValue->setRange(0.0, 100.0);
    sbLaserValue->setSingleStep(0.01);
    sbLaserValue->setValue(0.0);
    powerRow->addWidget(sbLaserValue);
    layout->addLayout(powerRow, 1);

    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 10, 0, 0);
    static const int cells[7][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 1}};
    for (int i = 0; i < 7; ++i) {
        pbMacro[i] = new QPushButton(tr("Macro"), this);
        pbMacro[i]->setObjectName(QStringLiteral("pb") + macroName(i));
        pbMacro[i]->setContextMenuPolicy(Qt::CustomContextMenu);
        grid->addWidget(pbMacro[i], cells[i][0], cells[i][1]);
    }
    layout->addLayout(grid);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setCenterButtons(true);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttonBox);
}

bool Faelite2TestFire::sendFireCommand(const QByteArray &command)
{
    // The Faelite protocols end a raw command's line themselves: one more
    // line end here would put an empty line on the wire, whose "ok" could
    // hide a refusal.
    if (m_protocol->sendCommand(command.constData(), false))
        return true;
    // Refused while the previous command is still on its way: wait for it,
    // a short while (a running job keeps it refused, and the job owns the
    // laser).
    QElapsedTimer waited;
    waited.start();
    while (m_protocol->isBusy() && m_protocol->isConnected() && waited.elapsed() < busyWaitMs)
        QThread::msleep(5);
    return m_protocol->sendCommand(command.constData(), false);
}

void Faelite2TestFire::fireLaser(float power)
{
    // Made without a protocol (or before one was given): nothing to switch.
    if (!m_protocol)
        return;
    if (power != 0.0f) {
        // A fire the machine took stands in for an off still owed.
        if (sendFireCommand("fire " + QByteArray::number(double(power), 'g', 6)) && m_offPending) {
            m_offPending = false;
            m_retry.stop();
        }
        return;
    }
    if (sendFireCommand(QByteArrayLiteral("fire off")))
        fireOffTaken();
    else
        fireOffNotTaken();
}

void Faelite2TestFire::fireOffNotTaken()
{
    // A dropped "fire off" would leave the laser burning under a button that
    // reads off: the button shows it on until the off has gone out.
    m_offFromButton = !pbFireLaser->isChecked();
    if (m_offFromButton)
        showFiring(true);
    // Each request the user makes is sent again for the whole bound.
    m_pendingSince.start();
    m_offPending = true;
    m_retry.start();
}

void Faelite2TestFire::fireOffTaken()
{
    const bool wasPending = std::exchange(m_offPending, false);
    m_retry.stop();
    if (wasPending && m_offFromButton)
        showFiring(false);
}

void Faelite2TestFire::showFiring(bool firing)
{
    const QSignalBlocker quiet(pbFireLaser);
    pbFireLaser->setChecked(firing);
    pbFireLaser->setText(firing ? QStringLiteral("Laser FIRING") : QStringLiteral("Laser off"));
}

void Faelite2TestFire::retryFireOff()
{
    if (!m_offPending) {
        m_retry.stop();
        return;
    }
    // The machine went with its protocol: nothing can take the off now.
    if (!m_protocol) {
        m_retry.stop();
        showFireOffError();
        return;
    }
    if (m_protocol->sendCommand("fire off", false)) {
        fireOffTaken();
        return;
    }
    if (m_pendingSince.elapsed() < fireOffRetryLimitMs)
        return;
    // Given up: the off stays owed (the button shows the laser on, and
    // pressing it tries again), and the user is told.
    m_retry.stop();
    showFireOffError();
}

void Faelite2TestFire::showFireOffError()
{
    showAlertCritical(tr("Test Fire"),
                      tr("The laser could not be switched off: the machine did not take \"fire off\".\n"
                         "Switch the laser off at the machine."),
                      false, false, this);
}

void Faelite2TestFire::done(int result)
{
    // Firing, or an off still owed: switched off now, and said so when the
    // machine does not take it.
    m_retry.stop();
    if (m_protocol && (pbFireLaser->isChecked() || m_offPending)) {
        m_closingOffTried = true;
        if (sendFireCommand(QByteArrayLiteral("fire off")))
            m_offPending = false;
        else
            showFireOffError();
    } else if (m_offPending) {
        // Owed to a machine that went with its protocol.
        showFireOffError();
    }
    QDialog::done(result);
}

void Faelite2TestFire::refreshMacroButtons()
{
    for (int i = 0; i < 7; ++i) {
        const QString name = macroName(i);
        pbMacro[i]->setText(settingString(m_device, name + QStringLiteral("_Label"), name));
    }
}

void Faelite2TestFire::runMacro(const QString &name)
{
    const QString content = settingString(m_device, name + QStringLiteral("_Content"), QString());
    if (content.isEmpty() || !m_protocol)
        return;
    if (m_protocol->isBusy() || !m_protocol->isConnected()) {
        showMacroRefusal(macroRefusalOf(*m_protocol), tr("Test Fire"), this);
        return;
    }
    // A macro may move the head: never with the laser firing. The fire goes
    // off first, answered, and the button shows it; a fire that stays on
    // sends nothing.
    if (pbFireLaser->isChecked() || m_offPending) {
        if (!switchOffForMacro()) {
            showMacroRefusal(MacroRefusal::FireStillOn, tr("Test Fire"), this);
            return;
        }
    }
    if (m_protocol->sendJobData(content.toLatin1(), false, true) != 0)
        showMacroRefusal(macroRefusalOf(*m_protocol), tr("Test Fire"), this);
}

bool Faelite2TestFire::switchOffForMacro()
{
    // Waited for: the macro follows an off the machine has answered, so it
    // meets neither a machine still busy with the off nor one that may
    // still be firing.
    if (!m_protocol->sendCommand("fire off", true))
        return false;
    m_offPending = false;
    m_retry.stop();
    showFiring(false);
    return true;
}

void Faelite2TestFire::editMacro(const QString &name)
{
    if (!m_device)
        return;
    const QString labelKey = name + QStringLiteral("_Label");
    const QString contentKey = name + QStringLiteral("_Content");
    DeviceMacro macro{settingString(m_device, labelKey, name), settingString(m_device, contentKey, QString())};
    MacroEditDialog editor(macro, this);
    if (execDialog(editor) != QDialog::Accepted)
        return;
    editor.macro(macro);
    m_device->setSettingString(labelKey.toLatin1().constData(), macro.label);
    m_device->setSettingString(contentKey.toLatin1().constData(), macro.content);
    refreshMacroButtons();
}

void Faelite2TestFire::showEvent(QShowEvent *event)
{
    refreshMacroButtons();
    QDialog::showEvent(event);
}

void Faelite2TestFire::on_pbFireLaser_clicked(bool checked)
{
    showFiring(checked);
    fireLaser(checked ? float(sbLaserValue->value()) : 0.0f);
}

void Faelite2TestFire::on_sbLaserValue_valueChanged(double value)
{
    // A button shown down only for an off still owed fires nothing.
    if (pbFireLaser->isChecked() && !(m_offPending && m_offFromButton))
        fireLaser(float(value));
}
