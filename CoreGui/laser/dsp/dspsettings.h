#pragma once

// The machine-settings rows of the Ruida, TopWisdom and Trocen controllers:
// which registers and register fields the settings editor shows, in which
// groups, with which limits and choices. Reading and writing the values
// behind the keys is the protocols' own business.

#include "CoreGui/laser/controllersetting.h"

#include <QList>

#include <cstdint>

// The Ruida models with the docking point, the extra delays, the focus and
// air-assist options and the Z and U home and work speeds.
bool isRdc6445Class(int model);

// In the Ruida axis flag registers a field's selector is a bit number n
// standing for bit 0x80 << n, not the mask itself.
bool isRuidaAxisFlagRegister(int32_t registerNumber);
int32_t ruidaFieldKey(int32_t registerNumber, uint32_t mask);
// The register mask a Ruida field key stands for; 0 for a register key.
uint32_t ruidaFieldMask(int32_t key);

// Each list is cleared first, then filled in display order; nothing talks to
// the controller.
void ruidaSettingsLayout(int model, QList<ControllerSetting> &rows);
void topwisdomSettingsLayout(QList<ControllerSetting> &rows);
void trocenSettingsLayout(QList<ControllerSetting> &rows);
