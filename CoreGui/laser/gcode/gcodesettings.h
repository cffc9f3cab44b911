#pragma once

// The custom G-code flavour's block engine: the block vocabulary, the comment
// framing, the compiled blocks and the output state that lasts from block to
// block; and the profile set that fills it from the built-in profiles.

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>

class GCodeVariables;

// One compiled piece of a block.
struct GCodeBlockEntry
{
    bool hasCommand = false;
    bool hasVariable = false;
    bool isDirective = false;
    bool gatesLine = false;
    bool isLineBreak = false;
    bool isComment = false;
    int lineIndex = -1;
    int directive = 0; // 0 relative, 1 absolute, 2 restore
    int modalCode = 0;
    QString variableName;
    int slot = 16;
    // What is written; "%1" stands for the variable's value.
    QString text;
    // A hex escape: written as its one byte, not as UTF-8.
    bool rawByte = false;
    // The text as written, cut at each "%1" (filled in once compiled).
    QList<QByteArray> pieces;
};

// The compiled form of one block.
struct GCodeBlockList
{
    QList<GCodeBlockEntry> entries;
    bool hasGates = false;
    QString sourceText;
    QString effectiveText;
    bool compiled = false;
    QString error;
};

// Adds a literal run to the token list: line breaks (with the blanks after
// them) become pieces of their own; with joinFirst the first piece extends
// the last element.
QStringList appendTemplateText(QStringList lines, const QString &text, bool joinFirst);

class GCodeSettings
{
public:
    GCodeSettings();

    void configure(QChar start, QChar end, bool suppress);
    void loadDefaultBlocks();
    void setDecimals(int coordinates, int power);

    // A comment line: start character, payload, end character when set and
    // a line feed; empty when comments are suppressed.
    QByteArray lineText(const QString &text) const;
    QByteArray lineBytes(const QByteArray &payload) const;
    // kind 0 is a coordinate, any other kind a power value.
    float roundValue(float value, int kind) const;

    // Compiling.
    QStringList tokenize(const QString &text) const;
    // offset: the token's position in the block text; line: the line breaks
    // before it; lineStart: where its line begins (for the error column).
    GCodeBlockEntry compileToken(const QString &token, int offset, int &line, QString &error,
                                 int lineStart = 0) const;
    GCodeBlockList compileBlock(const QString &text) const;
    void setBlocks(const QMap<QString, QString> &defaults, const QMap<QString, QString> &user);

    bool compiledBlock(const QString &key, GCodeBlockList &out) const;
    // The block emitBlock writes for a key (its fallback when it compiled to
    // nothing); null when the key has none. Valid until the next setBlocks.
    const GCodeBlockList *resolveBlock(const QString &key) const;
    // Grows with every setBlocks, so callers can keep resolved blocks.
    int blocksGeneration = 0;
    // Compiled and written from a non-empty text.
    bool hasBlock(const QString &key) const;
    // The block's text with the variables filled in. Named emitBlock because
    // emit is one of Qt's keyword macros.
    bool emitBlock(const QString &key, QByteArray &out, GCodeVariables &vars, bool force);
    bool render(const GCodeBlockList &block, QByteArray &out, GCodeVariables &vars, bool force);
    // Mode lines: 1 G90, 2 G91, 3 G21, 4 G20, 5 G0, 6 G1.
    bool emitModeLine(int mode, QByteArray &out, GCodeVariables &vars);

    int coordDecimals = 3;
    int powerDecimals = 1;
    QMap<QString, GCodeBlockList> blocks;
    bool blocksValid = false;
    QMap<QString, QString> blockErrors;
    QMap<QChar, QChar> bracketPairs;
    QString openingChars;
    QMap<QString, QPair<QString, QString>> blockInfo;
    QStringList blockOrder;
    QMap<QString, QString> blockFallbacks;
    QMap<QString, int> variableSlots;
    QMap<QString, int> modalWords;
    bool relativeAxes = false;
    QChar commentStart;
    QChar commentEnd;
    bool customCommentPair = false;
    bool suppressComments = false;
    bool absoluteMode = true;
    bool absoluteBaseline = true;
    // Metric at start, as the coordinate decimals are: a block with "G21"
    // must not make the next one switch the machine to inches.
    bool imperialUnits = false;
    bool imperialBaseline = false;
    int flavour = 0;

private:
    void formatValue(int slot, float v, QByteArray &out) const;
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

// The values a flavour starts from when the set holds no record at all (it
// always holds one per flavour number today): communication on, the rest off.
inline constexpr GCodeProfileConfig kBuiltInFlavourDefaults{.allowComms = true};

// Flavour numbers 0 "base" to 10 "masso".
int gcodeFlavorCount();
// The key stored under "GCodeFlavor" for ids 1 to 10; empty otherwise.
QString gcodeFlavorKeyForId(int id);
QString gcodeFlavorNameForId(int id);
// The number of a key, or -1 when the key is unknown.
int gcodeFlavorIdForKey(const QString &key);

// The built-in flavour profiles: connection defaults and default block
// texts, each inheriting from a parent, plus the user's own block texts.
class GCodeProfileSet
{
public:
    using ProfileConfig = QPair<int, QVariantMap>;
    using ProfileBlocks = QPair<int, QMap<QString, QString>>;

    explicit GCodeProfileSet(GCodeSettings *settings);
    // Reads the two documents from these bytes instead of the resources.
    GCodeProfileSet(GCodeSettings *settings, const QByteArray &profiles,
                    const QByteArray &defaults);

    void select(int number);
    int selected() const { return m_selected; }
    const GCodeProfileConfig &config(int number) const;

    void loadProfiles();
    void readProfileConfigs();
    void resolveProfileConfig(int number);
    void readBlockDefaults();
    void applyBlocks(bool withoutUserBlocks);
    void resolveBlockDefaults(int number);
    // The resolved default texts of the selected flavour (after applyBlocks).
    QMap<QString, QString> selectedDefaults() const;

    QVariantMap userBlocks;
    QMap<int, ProfileBlocks> blockDefaults;
    QMap<int, ProfileBlocks> resolvedBlockDefaults;
    QMap<int, ProfileConfig> profileConfigs;
    QMap<int, ProfileConfig> resolvedProfileConfigs;

private:
    QByteArray readDocument(const char *resource, bool profiles) const;

    GCodeSettings *m_settings; // not owned: the protocol owns both
    QSet<int> m_resolvedConfigs;
    QSet<int> m_resolvedDefaults;
    QSet<int> m_resolving; // guards inheritance loops
    std::array<GCodeProfileConfig, 11> m_configs{};
    int m_selected = 0;
    bool m_injected = false;
    QByteArray m_profilesDoc;
    QByteArray m_defaultsDoc;
};
