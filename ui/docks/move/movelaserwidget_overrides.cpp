// The Move panel's live overrides: each press goes straight to the active
// protocol as a step code; the panel keeps its own counts and never reads
// them back from the machine.

#include "ui/docks/move/movelaserwidget.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"

#include <algorithm>

namespace {
// The step codes of the protocol's override calls.
constexpr int kPlus10 = 2, kPlus1 = 1, kReset = 0, kMinus1 = -1, kMinus10 = -2;

int changed(int percent, int step, int change)
{
    if (step == kReset)
        return 100;
    return std::clamp(percent + change, MoveLaserWidget::kOverrideMinPercent, MoveLaserWidget::kOverrideMaxPercent);
}
} // namespace

void MoveLaserWidget::overrideSpeed(int step, int change)
{
    // Without a protocol the page may still show after the device went.
    Protocol *protocol = appState().protocol;
    if (!protocol)
        return;
    protocol->setSpeedOverride(step);
    m_speedPercent = changed(m_speedPercent, step, change);
    updateOverrideLabels();
}

void MoveLaserWidget::overridePower(int step, int change)
{
    Protocol *protocol = appState().protocol;
    if (!protocol)
        return;
    protocol->setPowerOverride(step);
    m_powerPercent = changed(m_powerPercent, step, change);
    updatePowerLabel();
}

void MoveLaserWidget::on_pbSpeedAdd10_clicked() { overrideSpeed(kPlus10, 10); }
void MoveLaserWidget::on_pbSpeedAdd1_clicked() { overrideSpeed(kPlus1, 1); }
void MoveLaserWidget::on_pbSpeedReset_clicked() { overrideSpeed(kReset, 0); }
void MoveLaserWidget::on_pbSpeedSub1_clicked() { overrideSpeed(kMinus1, -1); }
void MoveLaserWidget::on_pbSpeedSub10_clicked() { overrideSpeed(kMinus10, -10); }
void MoveLaserWidget::on_pbPowerAdd10_clicked() { overridePower(kPlus10, 10); }
void MoveLaserWidget::on_pbPowerAdd1_clicked() { overridePower(kPlus1, 1); }
void MoveLaserWidget::on_pbPowerReset_clicked() { overridePower(kReset, 0); }
void MoveLaserWidget::on_pbPowerSub1_clicked() { overridePower(kMinus1, -1); }
void MoveLaserWidget::on_pbPowerSub10_clicked() { overridePower(kMinus10, -10); }
