// The Ruida model names and the model table with its scramble values.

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

const QMap<QString, RuidaModelEntry> &ruidaModelTable()
{
    // The five models with a value of their own use the family default
    // until their value is configured here.
    static const QMap<QString, RuidaModelEntry> table = {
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
