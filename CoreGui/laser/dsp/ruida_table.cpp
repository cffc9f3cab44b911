// The Ruida model names, the model table with its scramble values, the
// hardware codes and the start-up texts.

#include "CoreGui/laser/dsp/ruidamodel.h"

QString ruidaModelName(int code)
{
    static const char *const names[kRuidaModelCount] = {
        "RDLC220",     "RDLC320",         "RDLC420",  "RDC6332G", "RDC6332M",
        "RDC644XG",    "RDC644XG-LY",     "RDC644XG-LY-1Gb", "RDC644XS", "RDV644XG",
        "R5-DSP",      "RDC658XG",        "RDC5121",  "RDC6445G", "RDC6640_Y-Cloud",
        "RDC6445S",    "RDC6445H",        "KT332N",   "RDC6445G-AEON", "RDC8445S",
    };
    if (code < 0 || code >= kRuidaModelCount)
        return QString();
    return QString::fromLatin1(names[code]);
}

const QMap<QString, RuidaModelEntry> &ruidaModelTable() { return editableRuidaModelTable(); }

QMap<QString, RuidaModelEntry> &editableRuidaModelTable()
{
    // The five models with a value of their own use the family default
    // until their value is configured here.
    static QMap<QString, RuidaModelEntry> table = {
        {QStringLiteral("Auto"), {RDC644XG, {}}},
        {QStringLiteral("KT332N"), {KT332N, {}}},
        {QStringLiteral("R5-DSP"), {R5_DSP, {}}},
        {QStringLiteral("RDC5121"), {RDC5121, {}}},
        {QStringLiteral("RDC6332G"), {RDC6332G, {}}},
        {QStringLiteral("RDC6442G"), {RDC644XG, {}}},
        {QStringLiteral("RDC6442G-LY"), {RDC644XG_LY, {}}},
        {QStringLiteral("RDC6442G-LY-1G"), {RDC644XG_LY_1Gb, {}}},
        {QStringLiteral("RDC6442S"), {RDC644XS, {}}},
        {QStringLiteral("RDC6445G"), {RDC6445G, {}}},
        {QStringLiteral("RDC6445G-AHHS"), {RDC6445G_AEON, {}}},
        {QStringLiteral("RDC6445H"), {RDC6445H, {}}},
        {QStringLiteral("RDC6445S"), {RDC6445S, {}}},
        {QStringLiteral("RDC6640_Y-Cloud"), {RDC6640_Y_Cloud, {}}},
        {QStringLiteral("RDC8445S"), {RDC8445S, {}}},
        {QStringLiteral("RDLC220"), {RDLC220, {}}},
        {QStringLiteral("RDLC320"), {RDLC320, {}}},
        {QStringLiteral("RDLC420"), {RDLC420, {}}},
        {QStringLiteral("RDV6332G"), {RDC6332G, {}}},
        {QStringLiteral("RDV6332M"), {RDC6332M, {}}},
    };
    return table;
}

RuidaScrambleTable &ruidaScrambleTable()
{
    static RuidaScrambleTable table;
    return table;
}

int ruidaModelForHardwareCode(uint16_t code)
{
    switch (code) {
    case 0x2200:
        return RDLC220;
    case 0x3200:
    case 0xF239:
        return RDLC320;
    case 0x0DC6:
        return RDLC420;
    case 0x6300:
    case 0x6302:
        return RDC6332G;
    case 0x630A:
        return RDC6332M;
    case 0x6500:
        return RDC644XG;
    case 0x6517:
        return RDC644XG_LY;
    case 0x6528:
        return RDC644XG_LY_1Gb;
    case 0x6510:
    case 0x6511:
        return RDC644XS;
    case 0x6530:
    case 0x6533:
        return RDV644XG;
    case 0x6514:
        return R5_DSP;
    case 0x6710:
        return RDC658XG;
    case 0x7000:
        return RDC5121;
    case 0x7210:
        return RDC6445G;
    case 0x7240:
        return RDC6640_Y_Cloud;
    case 0x7910:
        return RDC6445S;
    case 0x7E10:
        return RDC6445H;
    case 0x7710:
        return KT332N;
    case 0x7205:
        return RDC6445G_AEON;
    case 0x9010:
        return RDC8445S;
    default:
        return -1;
    }
}

RuidaStartupText ruidaStartupText(int code)
{
    // RDLC220's message depends on the scramble value in use; start-up
    // chooses between the two forms.
    static const RuidaStartupText texts[kRuidaModelCount] = {
        {QT_TRANSLATE_NOOP("RuidaProtocol", "Found RDLC220"), "RDLC220"},
        {QT_TRANSLATE_NOOP("RuidaProtocol", "Found RDLC320"), "RDLC320-A"},
        {"", "unrecognized"},
        {QT_TRANSLATE_NOOP("RuidaProtocol", "Found RDC6332G"), "6332G"},
        {QT_TRANSLATE_NOOP("RuidaProtocol", "Found RDC6332M"), "6332M"},
        {QT_TRANSLATE_NOOP("RuidaProtocol", "Found RDC644XG"), "644XG"},
        {QT_TRANSLATE_NOOP("RuidaProtocol", "Found Kelvadra RDC644XG-LY"), "644XG"},
        {QT_TRANSLATE_NOOP("RuidaProtocol", "Found Kelvadra RDC644XG-LY-1Gb"), "644XG1G"},
        {QT_TRANSLATE_NOOP("RuidaProtocol", "Found RDC644XS"), "644XS"},
        {QT_TRANSLATE_NOOP("RuidaProtocol", "Found RDV644XG"), "644XG-V"},
        {QT_TRANSLATE_NOOP("RuidaProtocol", "Found R5-DSP (RDC644XG)"), "R5-DSP"},
        {QT_TRANSLATE_NOOP("RuidaProtocol", "Found RDC658XG"), "658XG"},
        {QT_TRANSLATE_NOOP("RuidaProtocol", "Found RDC5121"), "RDC5121"},
        {QT_TRANSLATE_NOOP("RuidaProtocol", "Found RDC6445G"), "6445G"},
        {QT_TRANSLATE_NOOP("RuidaProtocol", "Found RDC6640_Y-Cloud"), "6640_Y-Cloud"},
        {QT_TRANSLATE_NOOP("RuidaProtocol", "Found RDC6445S"), "6445S"},
        {QT_TRANSLATE_NOOP("RuidaProtocol", "Found RDC6445H"), "6445H"},
        {QT_TRANSLATE_NOOP("RuidaProtocol", "Found KT332N"), "KT332N"},
        {QT_TRANSLATE_NOOP("RuidaProtocol", "Found RDC6445G-AEON"), "6445G-AEON"},
        {QT_TRANSLATE_NOOP("RuidaProtocol", "Found RDC8445S"), "8445S"},
    };
    if (code < 0 || code >= kRuidaModelCount)
        return {"", "unrecognized"};
    return texts[code];
}
