// The Faelite test fire and its macros.

#include "ui/wizards/faelite/faelite2testfire.h"

#include "CoreGui/laser/protocol.h"
#include "model/document/laserdevice.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/docks/macrodialogs.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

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
    fireLaser(0.0f);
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

void Faelite2TestFire::fireLaser(float power)
{
    // Made without a protocol (or before one was given): nothing to switch.
    if (!m_protocol)
        return;
    const QByteArray command = power == 0.0f ? QByteArrayLiteral("fire off")
                                             : "fire " + QByteArray::number(double(power), 'g', 6);
    // The Faelite protocols end a raw command's line themselves: one more
    // line end here would put an empty line on the wire, whose "ok" could
    // hide a refusal.
    if (m_protocol->sendCommand(command.constData(), false))
        return;
    // Refused while the previous command is still on its way: a dropped
    // "fire off" would leave the laser burning, so wait for it, a short
    // while (a running job keeps it refused, and the job owns the laser).
    QElapsedTimer waited;
    waited.start();
    while (m_protocol->isBusy() && m_protocol->isConnected() && waited.elapsed() < kBusyWaitMs)
        QThread::msleep(5);
    m_protocol->sendCommand(command.constData(), false);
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
    if (content.isEmpty() || !m_protocol || m_protocol->isBusy() || !m_protocol->isConnected())
        return;
    m_protocol->sendJobData(content.toLatin1(), false, true);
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
    if (!checked) {
        pbFireLaser->setText(QStringLiteral("Laser off"));
        fireLaser(0.0f);
    } else {
        pbFireLaser->setText(QStringLiteral("Laser FIRING"));
        fireLaser(float(sbLaserValue->value()));
    }
}

void Faelite2TestFire::on_sbLaserValue_valueChanged(double value)
{
    if (pbFireLaser->isChecked())
        fireLaser(float(value));
}
