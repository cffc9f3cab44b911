#pragma once

// The Ruida controller models by which job encoding, machine control and
// settings choose their commands, and the model table the device settings
// offer.

#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>
#include <optional>

enum RuidaModel : int {
    RDLC220 = 0,
    RDLC320 = 1,
    RDLC420 = 2,
    RDC6332G = 3,
    RDC6332M = 4,
    RDC644XG = 5,
    RDC644XG_LY = 6,
    RDC644XG_LY_1Gb = 7,
    RDC644XS = 8,
    RDV644XG = 9,
    R5_DSP = 10,
    RDC658XG = 11,
    RDC5121 = 12,
    RDC6445G = 13,
    RDC6640_Y_Cloud = 14,
    RDC6445S = 15,
    RDC6445H = 16,
    KT332N = 17,
    RDC6445G_AEON = 18,
    RDC8445S = 19,
};
inline constexpr int kRuidaModelCount = 20;

// The name each code goes by in the start-up messages ("RDC644XG-LY" ...).
QString ruidaModelName(int code);

struct RuidaModelEntry
{
    int code = RDC644XG;
    // The model's own scramble value; unset means the family default.
    std::optional<uint8_t> scramble;
};

// Display name -> entry, in key order; built on first use, kept for the run.
const QMap<QString, RuidaModelEntry> &ruidaModelTable();

// The Ruida family's scramble settings. Tests may change them.
struct RuidaScrambleTable
{
    uint8_t defaultValue = 0x88;
};
RuidaScrambleTable &ruidaScrambleTable();

// The byte a Ruida controller acknowledges with under a scramble value.
inline uint8_t ruidaAckByte(uint8_t value) { return uint8_t((0x4D ^ value) + 1); }
