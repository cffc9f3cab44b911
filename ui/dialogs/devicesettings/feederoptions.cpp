// Auto-feed settings: the eight "Feeder_" keys of the device, their copy in
// the document, and the notice that lets the main window show "(Auto Feed)".

#include "ui/dialogs/devicesettings/feederoptions.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "app/core/statictables.h"
#include "CoreGui/laser/protocol.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"

#include "ui_feederoptions.h"

#include <QShowEvent>

namespace {

// Index in cbDistanceType at which the distance box can be edited. The index is also what
// Feeder_DistanceType stores, so the order of the items must not change.
constexpr int kManualDistance = 2;

} // namespace

// Only builds the form; the values come with the first show. The on_ slots are connected by object
// name in setupUi, so renaming a widget or slot on one side only drops the connection without a
// build error.
FeederOptions::FeederOptions(QWidget *parent, Protocol *protocol, LaserDevice *device)
    : QDialog(parent), ui(std::make_unique<Ui::FeederOptions>()), m_protocol(protocol), m_device(device)
{
    ui->setupUi(this);
    for (QWidget *box : {static_cast<QWidget *>(ui->cbEnableFeeding), static_cast<QWidget *>(ui->cbFeedFirst),
                         static_cast<QWidget *>(ui->cbPauseAfterFeed)})
        box->setStyleSheet(switchCheckBoxStyleSheet());
}

// Defined here because the unique_ptr needs the complete Ui::FeederOptions, which the header only
// declares.
FeederOptions::~FeederOptions() = default;

void FeederOptions::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Loading again on a later show would discard what the user has entered since the first one.
    if (!m_firstShow)
        return;
    m_firstShow = false;
    loadFromDevice();
}

void FeederOptions::loadFromDevice()
{
    // These are what the form shows without a device: feeding off and all numbers zero.
    bool enable = false;
    bool feedFirst = false;
    bool feedPause = false;
    float delay = 0.0f;
    int32_t type = 0;
    float manual = 0.0f;
    float adjust = 0.0f;
    int32_t repeat = 0;
    if (m_device) {
        m_device->getSettingBool("Feeder_Enable", enable);
        m_device->getSettingBool("Feeder_FeedFirst", feedFirst);
        m_device->getSettingBool("Feeder_FeedPause", feedPause);
        m_device->getSettingFloat("Feeder_FeedDelay", delay);
        m_device->getSettingInt("Feeder_DistanceType", type);
        m_device->getSettingFloat("Feeder_ManualDistance", manual);
        m_device->getSettingFloat("Feeder_DistanceAdjust", adjust);
        m_device->getSettingInt("Feeder_RepeatCount", repeat);
    }
    if (m_protocol) {
        // Options the protocol lacks are only hidden. They are still loaded and written back on
        // OK, so their keys survive. Without a protocol the visibility stays as the form has it.
        ui->cbFeedFirst->setVisible(m_protocol->supportsFeedFirst());
        ui->cbPauseAfterFeed->setVisible(m_protocol->supportsFeedPause());
        const bool delayRow = m_protocol->supportsFeedDelay();
        ui->lblFeedDelay->setVisible(delayRow);
        ui->sbFeedDelay->setVisible(delayRow);
    }

    const Units &units = appState().uiUnits;
    // The ranges must be set before the values, because a spin box clamps a new value to the range
    // it has at that moment.
    units.setupLengthSpinBox(ui->sbDistance, 0.0, 5000.0, 1.0, 2);
    units.setupLengthSpinBox(ui->sbDistanceAdjust, -1000.0, 1000.0, 1.0, 2);

    ui->cbEnableFeeding->setChecked(enable);
    ui->cbFeedFirst->setChecked(feedFirst);
    ui->cbPauseAfterFeed->setChecked(feedPause);
    ui->cbDistanceType->setCurrentIndex(type);
    ui->sbDistance->setSuffix(units.lengthAbbrev);
    ui->sbDistanceAdjust->setSuffix(units.lengthAbbrev);
    // Stored distances are multiplied by the factor for display and divided by it on OK: with 0.1,
    // a stored 100 shows as 10 and is saved as 100 again.
    ui->sbDistance->setValue(double(manual) * units.lengthFactor);
    ui->sbDistanceAdjust->setValue(double(adjust) * units.lengthFactor);
    ui->sbRepeatCount->setValue(repeat);
    ui->sbFeedDelay->setValue(double(delay));
    // Called directly because the check box sends no signal if it already had the loaded state. It
    // has to follow setCurrentIndex, since it reads the distance type.
    applyEnabling(enable);
}

void FeederOptions::applyEnabling(bool enabled)
{
    // The casts give the braced list a single element type, which the loop needs as the widgets
    // are of different classes.
    for (QWidget *w : {static_cast<QWidget *>(ui->cbFeedFirst), static_cast<QWidget *>(ui->cbPauseAfterFeed),
                       static_cast<QWidget *>(ui->cbDistanceType), static_cast<QWidget *>(ui->sbDistanceAdjust),
                       static_cast<QWidget *>(ui->sbRepeatCount), static_cast<QWidget *>(ui->sbFeedDelay)})
        w->setEnabled(enabled);
    // The distance box needs both feeding and the manual type. The distance type slot repeats this
    // rule, so change both together.
    ui->sbDistance->setEnabled(enabled && ui->cbDistanceType->currentIndex() == kManualDistance);
}

void FeederOptions::on_cbEnableFeeding_stateChanged(int state)
{
    applyEnabling(state != 0);
}

void FeederOptions::on_cbDistanceType_currentIndexChanged(int index)
{
    ui->sbDistance->setEnabled(index == kManualDistance && ui->cbEnableFeeding->isChecked());
}

void FeederOptions::on_FeederOptions_accepted()
{
    const float factor = appState().uiUnits.lengthFactor;
    const bool enable = ui->cbEnableFeeding->isChecked();
    const bool feedFirst = ui->cbFeedFirst->isChecked();
    const bool feedPause = ui->cbPauseAfterFeed->isChecked();
    const int32_t type = ui->cbDistanceType->currentIndex();
    const float manual = float(ui->sbDistance->value() / factor);
    const float adjust = float(ui->sbDistanceAdjust->value() / factor);
    const int32_t repeat = ui->sbRepeatCount->value();
    const float delay = float(ui->sbFeedDelay->value());

    // Device and document are written independently, so either may be missing.
    if (m_device) {
        m_device->setSettingBool("Feeder_Enable", enable);
        m_device->setSettingBool("Feeder_FeedFirst", feedFirst);
        m_device->setSettingBool("Feeder_FeedPause", feedPause);
        m_device->setSettingFloat("Feeder_FeedDelay", delay);
        m_device->setSettingInt("Feeder_DistanceType", type);
        m_device->setSettingFloat("Feeder_ManualDistance", manual);
        m_device->setSettingFloat("Feeder_DistanceAdjust", adjust);
        m_device->setSettingInt("Feeder_RepeatCount", repeat);
    }
    if (ProjectDocument *document = appState().document) {
        FeederSettings &feeder = document->feederSettings;
        feeder.enable = enable;
        feeder.feedFirst = feedFirst;
        feeder.feedPause = feedPause;
        // The document's copy only learns whether there is a delay: 0 gives false, 0.5 gives true.
        // The length itself is kept in the device.
        feeder.feedDelay = delay != 0.0f;
        feeder.distanceType = type;
        feeder.manualDistance = manual;
        feeder.distanceAdjust = adjust;
        feeder.repeatCount = repeat;
    }
    // Sent after both copies are written, so receivers find the new values. It also goes out when
    // nothing was changed.
    LaserEvent::send(FeederChanged);
}
