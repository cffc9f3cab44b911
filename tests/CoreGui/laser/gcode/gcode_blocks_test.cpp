// The custom G-code block engine: tokenizer, compiler messages, block
// output with its line gates, optional words and mode lines.

#include "CoreGui/laser/gcode/gcodesettings.h"
#include "CoreGui/laser/gcode/gcodevariables.h"
#include "app/core/appstate.h"

#include <gtest/gtest.h>

namespace {

// One expected entry of a compiled block, matched field by field with text, slot, modalCode and
// lineIndex. In the table, slot 16 stands on entries that carry no variable, while {x} has slot 0,
// {y} 1, {power} 8 and {dwell} 9. Lines count from 0 here, although the error messages count from
// 1.
struct EntryRow
{
    const char *text;
    int slot;
    int modal;
    int line;
};

// A filled error selects the failure path, where the entries are not looked at; an empty one
// demands a successful compile with exactly these entries in this order.
struct CompileCase
{
    const char *what;
    const char *source;
    std::vector<EntryRow> entries; // checked when error is empty
    const char *error;
};

// The message quotes the name with its braces and gives no line or column, so a change of wording
// in the engine has to be carried over here to the letter.
const QString kUnknownFoo = QStringLiteral(
    "Unknown variable provided: {foo}\nPlease see the documentation for valid variables.");

TEST(GCodeBlocks, CompileExamples)
{
    const std::vector<CompileCase> cases = {
        {"optional words", "G1 [X]{x}[Y]{y}", {{"G1 ", 16, 6, 0}, {"X%1", 0, 0, 0}, {"Y%1", 1, 0, 0}}, ""},
        {"pierce",
         "M3\nG1 F100 S{power}\nG4 P{dwell}\nG1 S0\nG0\nM5",
         {{"M3", 16, 0, 0},
          {"\n", 16, 0, 0},
          {"G1 ", 16, 6, 1},
          {"F100 ", 16, 0, 1},
          {"S%1", 8, 0, 1},
          {"\n", 16, 0, 1},
          {"G4 ", 16, 0, 2},
          {"P%1", 9, 0, 2},
          {"\n", 16, 0, 2},
          {"G1 ", 16, 6, 3},
          {"S0", 16, 0, 3},
          {"\n", 16, 0, 3},
          {"G0", 16, 5, 4},
          {"\n", 16, 0, 4},
          {"M5", 16, 0, 5}},
         ""},
        {"hex", "\\x18", {{"\x18", 16, 0, 0}}, ""},
        {"gated", "{*x}", {{"%1", 0, 0, 0}}, ""},
        {"variable after break", "M3\n{x}", {{"M3", 16, 0, 0}, {"\n{x}", 16, 0, 0}}, ""},
        {"zero-padded word is text", "G01", {{"G01", 16, 0, 0}}, ""},
        {"comment", "; comment", {{"; comment", 16, 0, 0}}, ""},
        {"bracket comment", "(comment)", {{"(comment)", 16, 0, 0}}, ""},
        {"empty", "", {}, ""},
        {"short hex", "\\x1", {}, "Malformed hex code entry @ Line 1, Column 1"},
        {"bad hex", "\\xZZ", {}, "Invalid hex value @ Line 1, Column 1"},
        {"open command", "[X{x}]", {}, "Failed to close optional command @ Line 1, Column 3"},
        {"open variable", "{x[}", {}, "Failed to close variable @ Line 1, Column 3"},
        {"two letters", "[XY]", {}, "Commands may only be 1 character @ Line 1, Column 3"},
        {"digit command", "[1]", {}, "Invalid command character @ Line 1, Column 2"},
        {"upper-case name", "{X}", {}, "Invalid variable character @ Line 1, Column 2"},
        {"digit in name", "{speed2}", {}, "Invalid variable character @ Line 1, Column 7"},
        {"unclosed variable", "X{x", {}, "Failed to escape variable: x\nMust be end with a }"},
        {"unclosed command", "[X", {}, "Failed to escape command: X\nMust be end with a ]"},
        {"bar", "G1 {x}|", {}, "Invalid mode specified @ Line 1, Column 7"},
        // Lines and columns count within the line the user is editing.
        {"second line", "M3\nG1 [XY]", {}, "Commands may only be 1 character @ Line 2, Column 6"},
    };
    // The same settings object compiles the whole table, so a failed compile must leave nothing
    // behind that changes the next case.
    GCodeSettings s;
    for (const CompileCase &c : cases) {
        const GCodeBlockList b = s.compileBlock(QString::fromUtf8(c.source));
        // The source text has to survive a failed compile too, which is why this check stands
        // before the error branch.
        EXPECT_EQ(b.sourceText, QString::fromUtf8(c.source)) << c.what;
        if (*c.error) {
            EXPECT_FALSE(b.compiled) << c.what;
            EXPECT_EQ(b.error, QString::fromUtf8(c.error)) << c.what;
            continue;
        }
        EXPECT_TRUE(b.compiled) << c.what << b.error.toStdString();
        // This must stop the test, since the loop below indexes b.entries by the expected count
        // and would read past a shorter list.
        ASSERT_EQ(b.entries.size(), qsizetype(c.entries.size())) << c.what;
        for (size_t i = 0; i < c.entries.size(); ++i) {
            const GCodeBlockEntry &e = b.entries[qsizetype(i)];
            EXPECT_EQ(e.text, QString::fromUtf8(c.entries[i].text)) << c.what << i;
            EXPECT_EQ(e.slot, c.entries[i].slot) << c.what << i;
            EXPECT_EQ(e.modalCode, c.entries[i].modal) << c.what << i;
            EXPECT_EQ(e.lineIndex, c.entries[i].line) << c.what << i;
        }
    }
    EXPECT_EQ(s.compileBlock(QStringLiteral("{foo}")).error, kUnknownFoo);

    // The optional letter and its variable are folded into one entry, "X%1", so entry 1 carries
    // both flags. The star of {*x} does not show in the text, which is plain "%1"; it survives as
    // gatesLine.
    const GCodeBlockList words = s.compileBlock(QStringLiteral("G1 [X]{x}"));
    EXPECT_TRUE(words.entries[1].hasCommand && words.entries[1].hasVariable);
    EXPECT_TRUE(s.compileBlock(QStringLiteral("{*x}")).entries[0].gatesLine);
    EXPECT_TRUE(s.compileBlock(QStringLiteral("M3\n{x}")).entries[1].isLineBreak);
    EXPECT_TRUE(s.compileBlock(QStringLiteral("; c")).entries[0].isComment);
}

TEST(GCodeBlocks, TokensGiveTheTextBackAndCommentPairsCompile)
{
    // Joining the tokens must give back the source to the character, with carriage returns and
    // leading spaces included. A space stays at the end of the token before it, as in "G1 " and
    // "F100".
    GCodeSettings s;
    for (const char *text : {"G1 [X]{x}[Y]{y}\r\n  G0 ;done\n", "M3\nG1 F100 S{power}", "*a*b"}) {
        const QStringList t = s.tokenize(QString::fromUtf8(text));
        EXPECT_EQ(t.join(QString()), QString::fromUtf8(text));
    }
    EXPECT_EQ(s.tokenize(QStringLiteral("G1 F100")), (QStringList{"G1 ", "F100"}));
    EXPECT_EQ(s.tokenize(QStringLiteral("a\r\nb")), (QStringList{"a", "\r", "\n", "b"}));

    EXPECT_EQ(s.blockOrder.size(), 33);
    EXPECT_EQ(s.blockInfo.size(), 24);
    // The opening characters stand in character code order. Choosing '<' slips it in between '*'
    // and '[', and going back to '(' takes it out again without listing '(' twice.
    EXPECT_EQ(s.openingChars, QStringLiteral("(*[{"));
    s.configure(QLatin1Char('<'), QLatin1Char('>'), false);
    EXPECT_EQ(s.openingChars, QStringLiteral("(*<[{"));
    EXPECT_TRUE(s.customCommentPair);
    // Changing the comment pair must neither add nor drop blocks, so both sizes are compared with
    // those before configure.
    EXPECT_EQ(s.blockOrder.size(), 33);
    EXPECT_EQ(s.blockInfo.size(), 24);
    const GCodeBlockList c = s.compileBlock(QStringLiteral("<comment>"));
    ASSERT_EQ(c.entries.size(), 1);
    EXPECT_TRUE(c.entries[0].isComment);
    EXPECT_EQ(s.lineText(QStringLiteral("text")), "<text>\n");
    s.configure(QLatin1Char('('), QLatin1Char(')'), false);
    EXPECT_EQ(s.openingChars, QStringLiteral("(*[{"));
    EXPECT_EQ(s.lineBytes("text"), "(text)\n");
    // With the third argument true comments are suppressed, and lineText gives an empty text
    // rather than a bare line end.
    s.configure(QLatin1Char(';'), QChar(), true);
    EXPECT_TRUE(s.lineText(QStringLiteral("text")).isEmpty());
}

TEST(GCodeBlocks, AppendTemplateText)
{
    // The last argument decides whether the first piece is glued to the list's last element or
    // starts a new one. Unlike tokenize, spaces within a line do not split: " X1\n  G1 Y2" glued
    // to "G0" gives "G0 X1", the break with its indent, and "G1 Y2" whole.
    EXPECT_EQ(appendTemplateText({"A"}, "B", true), (QStringList{"AB"}));
    EXPECT_EQ(appendTemplateText({"A"}, "B", false), (QStringList{"A", "B"}));
    EXPECT_EQ(appendTemplateText({"A"}, "", true), (QStringList{"A"}));
    EXPECT_EQ(appendTemplateText({}, "\r\n\tG1", false), (QStringList{"\r", "\n\t", "G1"}));
    EXPECT_EQ(appendTemplateText({}, "G1\n", false), (QStringList{"G1", "\n"}));
    EXPECT_EQ(appendTemplateText({"G0"}, " X1\n  G1 Y2", true),
              (QStringList{"G0 X1", "\n  ", "G1 Y2"}));
}

// A block set and its variables for the output tests. "bad" does not compile and "raster" is empty
// on purpose: the tests check that the other blocks still work and that the empty one still writes
// a move.
struct Engine
{
    Engine()
    {
        // The unit mode belongs to the application state and outlives a test, so it is put back to
        // 0 before the engine is used.
        appState().uiUnits.setMode(0);
        s.configure(QLatin1Char(';'), QChar(), false);
        s.setBlocks({{"move", "G1 [X]{x}[Y]{y}[Z]{z}[A]{rot}[S]{power}[F]{speed}"},
                     {"abort", "\\x18"},
                     {"pause", "!"},
                     {"rel", "G91"},
                     {"units", "G21"},
                     {"move_cut", "G1 [X]{x}"},
                     {"raster", ""},
                     {"comment", "M5 ;off\nM9"},
                     {"gate", "M3\nG1 [X]{*x}\nM5"},
                     {"marlin_on", "M106 S{power} ;tool on"},
                     {"pierce", "M3\nG1 F100 S{power}\nG4 P{dwell}\nM5"},
                     {"bad", "[XY]"}},
                    {});
        // Verbose repeats the motion word even when it is already current, so a second "move"
        // without changes still writes "G1 ".
        v.verbose = true;
    }
    // The result of emitBlock is dropped, so a refused block and one with nothing to write both
    // come back empty; tests that must tell them apart call emitBlock themselves.
    QByteArray out(const char *key, bool force = false)
    {
        QByteArray out;
        s.emitBlock(QString::fromLatin1(key), out, v, force);
        return out;
    }
    GCodeSettings s;
    GCodeVariables v;
};

TEST(GCodeBlocks, OutputOfOptionalWordsAndForce)
{
    Engine e;
    e.v.setValue(GCodeVariables::X, 10.0f, false);
    e.v.setValue(GCodeVariables::Y, 20.0f, false);
    // Z, A, S and F have no value yet, so their optional words vanish. The second call finds X and
    // Y already written and drops them as well.
    EXPECT_EQ(e.out("move"), "G1 X10Y20\n");
    EXPECT_EQ(e.out("move"), "G1 \n");
    e.v.verbose = false;
    EXPECT_EQ(e.out("move"), ""); // G1 is current and nothing changed
    // Force writes the unchanged words again and gives those without a value a 0.
    EXPECT_EQ(e.out("move", true), "G1 X10Y20Z0A0S0F0\n");

    // A relative value is written once, even when the absolute one is unchanged.
    e.v.setValue(GCodeVariables::X, 2.5f, true);
    EXPECT_EQ(e.out("move"), "X2.5\n");
    e.v.setLastWritten(GCodeVariables::X, 10.0f); // as the job writer keeps it
    EXPECT_EQ(e.out("move"), "");

    // Speed as a feed per minute with one decimal fewer; a small negative is -0.
    e.v.setSpeed(20.0f);
    e.v.setValue(GCodeVariables::Y, -0.0001f, false);
    EXPECT_EQ(e.out("move"), "Y-0F1200\n");
    appState().uiUnits.setMode(2); // inches
    e.v.setValue(GCodeVariables::X, 25.4f, false);
    e.v.setSpeed(25.4f);
    EXPECT_EQ(e.out("move"), "X1F60\n");
    appState().uiUnits.setMode(0);

    EXPECT_FALSE(e.out("unknown").size());
    QByteArray out;
    EXPECT_FALSE(e.s.emitBlock(QStringLiteral("nope"), out, e.v, false));
    EXPECT_FALSE(e.s.emitBlock(QStringLiteral("bad"), out, e.v, false));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_FALSE(e.s.blocksValid);
    EXPECT_EQ(e.s.blockErrors.value(QStringLiteral("bad")),
              QStringLiteral("Commands may only be 1 character @ Line 1, Column 3"));
}

TEST(GCodeBlocks, RealtimeBytesModesAndFallbacks)
{
    Engine e;
    EXPECT_EQ(e.out("abort"), "\x18\n");
    e.s.flavour = 1;
    EXPECT_EQ(e.out("pause"), "!");
    e.s.flavour = 6;
    EXPECT_EQ(e.out("pause"), "!\n");

    // A fresh record writes no restore line; G21 causes none either.
    EXPECT_EQ(e.out("units"), "G21\n");
    EXPECT_EQ(e.out("abort"), "\x18\n");

    EXPECT_EQ(e.out("rel"), "G91\n");
    // The engine picks up the mode from the block's own G91. The next block then gets a G90 line
    // in front of it, which brings the flag back to the baseline.
    EXPECT_FALSE(e.s.absoluteMode);
    EXPECT_EQ(e.out("abort"), "G90;Restore absolute mode\n\x18\n");
    EXPECT_EQ(e.s.absoluteMode, e.s.absoluteBaseline);

    // UCCNC keeps its units: no restore, the flags stay apart.
    e.s.flavour = 8;
    e.s.imperialUnits = true;
    EXPECT_EQ(e.out("abort"), "\x18\n");
    EXPECT_NE(e.s.imperialUnits, e.s.imperialBaseline);
    e.s.flavour = 0;
    // The flag left apart under flavour 8 is still pending, so the first block under flavour 0
    // writes the restore line.
    EXPECT_EQ(e.out("abort"), "G21;Restore metric mode\n\x18\n");

    e.v.setValue(GCodeVariables::X, 4.0f, false);
    EXPECT_EQ(e.out("raster"), "G1 X4\n");

    e.s.suppressComments = true;
    // Just the comment goes: the space before the semicolon and the line break stay.
    EXPECT_EQ(e.out("comment"), "M5 \nM9\n");
    QByteArray out;
    // Mode 1 writes a complete G90 line and mode 5 an open "G0 " without a line end, for
    // coordinates to follow. Mode 7 writes nothing and returns false.
    EXPECT_TRUE(e.s.emitModeLine(1, out, e.v));
    EXPECT_TRUE(e.s.emitModeLine(5, out, e.v));
    EXPECT_FALSE(e.s.emitModeLine(7, out, e.v));
    EXPECT_EQ(out, "G90\nG0 ");
    EXPECT_FLOAT_EQ(gcodeParamValue(e.v, GCodeVariables::Motion, false), 0.0f);
    e.s.suppressComments = false;
    out.clear();
    e.s.emitModeLine(4, out, e.v);
    EXPECT_EQ(out, "G20;Restore imperial mode\n");
    // Switching to inches also sets the coordinates to four decimals.
    EXPECT_EQ(e.s.coordDecimals, 4);
}

TEST(GCodeBlocks, GatedLinesDropWhenNothingChanged)
{
    Engine e;
    // The gate wins over verbose: without a fresh X the whole G1 line goes, although verbose would
    // repeat the motion word.
    EXPECT_EQ(e.out("gate"), "M3\nM5\n");
    e.v.setValue(GCodeVariables::X, 3.0f, false);
    EXPECT_EQ(e.out("gate"), "M3\nG1 X3\nM5\n");
    EXPECT_EQ(e.out("gate"), "M3\nM5\n");
    EXPECT_EQ(e.out("gate", true), "M3\nG1 X3\nM5\n");
    // Under relative axes only a relative value counts.
    e.s.relativeAxes = true;
    e.v.setValue(GCodeVariables::X, 9.0f, false);
    EXPECT_EQ(e.out("gate"), "M3\nM5\n");
    e.v.setValue(GCodeVariables::X, 1.0f, true);
    EXPECT_EQ(e.out("gate"), "M3\nG1 X1\nM5\n");
}

// A plain reference without a value would write its word bare: the line is
// left out, the block's other lines stay, and force still writes 0.
TEST(GCodeBlocks, ALineWhoseVariableHasNoValueIsLeftOut)
{
    Engine e;
    EXPECT_EQ(e.out("marlin_on"), "");
    EXPECT_EQ(e.out("pierce"), "M3\nM5\n");
    e.v.setPower(204.0f);
    EXPECT_EQ(e.out("marlin_on"), "M106 S204 ;tool on\n");
    // S204 was already written by the block before, yet it appears again: a plain reference is not
    // dropped for being unchanged. The G4 line stays out until a dwell is set.
    EXPECT_EQ(e.out("pierce"), "M3\nG1 F100 S204\nM5\n");
    e.v.setDwell(0.25f);
    EXPECT_EQ(e.out("pierce"), "M3\nG1 F100 S204\nG4 P0.25\nM5\n");
    e.v.clear();
    EXPECT_EQ(e.out("marlin_on", true), "M106 S0 ;tool on\n");
}

TEST(GCodeBlocks, DirectivesThroughTheTokenCompiler)
{
    GCodeSettings s;
    int line = 0;
    QString error;
    GCodeBlockEntry abs = s.compileToken(QStringLiteral("|ABS|"), 0, line, error);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(abs.isDirective);
    EXPECT_EQ(abs.directive, 1);
    EXPECT_EQ(abs.text, QStringLiteral("|%1|"));
    // The position goes in counted from 0 and comes out counted from 1, so 4 is reported as Column
    // 5.
    s.compileToken(QStringLiteral("|FOO|"), 4, line, error);
    EXPECT_EQ(error, QStringLiteral("Invalid mode specified @ Line 1, Column 5"));
}

} // namespace
