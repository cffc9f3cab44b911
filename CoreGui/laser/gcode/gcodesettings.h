#pragma once

// The custom G-code flavour's block engine and its profile set, in the least
// form the job text and the device settings need: comment framing, decimals,
// the flavour numbers and keys. Stand-in: the block compiler, the block
// output and the built-in profiles come with G-code III, under these names.

#include <QByteArray>
#include <QChar>
#include <QString>

#include <array>

class GCodeVariables;

class GCodeSettings
{
public:
    GCodeSettings();

    void configure(QChar start, QChar end, bool suppress);
    void setDecimals(int coordinates, int power);

    // One comment line: start character, text, end character, newline;
    // empty when comments are suppressed.
    QByteArray lineText(const QString &text) const;
    // One command line: optional line-start character, payload, optional
    // line-end character, newline; empty when suppressed.
    QByteArray lineBytes(const QByteArray &command) const;
    // kind 0 is a coordinate, any other kind a power value.
    float roundValue(float value, int kind) const;

    // Stand-in (G-code III): no blocks yet, so nothing is written.
    bool hasBlock(const QString &key) const;
    // The block's text with the variables filled in. Named emitBlock because
    // emit is one of Qt's keyword macros.
    bool emitBlock(const QString &key, QByteArray &out, GCodeVariables &vars, bool force);
    // Mode lines: 1 G90, 2 G91, 3 G21, 4 G20, 5 G0, 6 G1.
    bool emitModeLine(int mode, QByteArray &out, GCodeVariables &vars);

    int coordDecimals = 3;
    int powerDecimals = 1;
    int flavour = 0;
    QChar commentStart;
    QChar commentEnd;
    bool suppressComments = false;
};

// The flags and numbers of one flavour's connection profile.
struct GCodeProfileConfig
{
    bool allowComms = false;
    bool dwellIsMilliseconds = false;
    bool useHardwareFlow = false;
    bool enableDTR = false;
    bool isTextBased = false;
    float sScale = 0.0f;
    int32_t baudRate = 0;
    int32_t transferMode = 0;
    int32_t targetBufferSize = 0;
};

// Flavour numbers 0 "base" to 10 "masso".
int gcodeFlavorCount();
// The key stored under "GCodeFlavor" for ids 1 to 10; empty otherwise.
QString gcodeFlavorKeyForId(int id);
QString gcodeFlavorNameForId(int id);
// The number of a key, or -1 when the key is unknown.
int gcodeFlavorIdForKey(const QString &key);

// Stand-in (G-code III): every profile record is all false and 0 until the
// built-in profiles are read.
class GCodeProfileSet
{
public:
    explicit GCodeProfileSet(GCodeSettings *settings);

    void select(int number);
    int selected() const { return m_selected; }
    const GCodeProfileConfig &config(int number) const;

private:
    GCodeSettings *m_settings; // not owned: the protocol owns both
    int m_selected = 0;
    std::array<GCodeProfileConfig, 11> m_configs{};
};
