#pragma once

// The Ruida controller models by which job encoding, machine control and
// settings choose their commands, and the model table the device settings
// offer.

#include <QList>
#include <QMap>
#include <QString>

#include <array>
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
// The same table for filling in per-model values (tests do).
QMap<QString, RuidaModelEntry> &editableRuidaModelTable();

// The model code a controller's hardware code (the upper 16 bits of
// register 0x057E) stands for; -1 for a code not in the table.
int ruidaModelForHardwareCode(uint16_t code);

// What start-up tells the user about a model and the short tag it keeps.
// The message is untranslated (context "RuidaProtocol") and empty for a
// model that gets none.
struct RuidaStartupText
{
    const char *message;
    const char *tag;
};
RuidaStartupText ruidaStartupText(int code);

// The Ruida family's scramble settings. Tests may change them.
struct RuidaScrambleTable
{
    static constexpr int kCandidates = 12;
    uint8_t defaultValue = 0x88;
    // Detection tries the default first, then these in turn; entries not
    // yet configured repeat the default.
    std::array<uint8_t, kCandidates - 1> moreCandidates = {0x88, 0x88, 0x88, 0x88, 0x88, 0x88,
                                                           0x88, 0x88, 0x88, 0x88, 0x88};
    uint8_t candidate(int index) const
    {
        return index <= 0 ? defaultValue : moreCandidates[size_t(index - 1) % moreCandidates.size()];
    }
};
RuidaScrambleTable &ruidaScrambleTable();

// The byte a Ruida controller acknowledges with under a scramble value.
inline uint8_t ruidaAckByte(uint8_t value) { return uint8_t((0x4D ^ value) + 1); }
