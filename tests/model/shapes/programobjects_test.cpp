/*
 * Checks the starting values of the program-wide objects, each reached through a function that
 * returns the same instance every time, and how lookups outside their data answer.
 */
#include "model/shapes/barcodetype.h"
#include "model/shapes/shxfontlibrary.h"
#include "model/shapes/variabletext.h"

#include <gtest/gtest.h>

TEST(ProgramObjects, InitialStateAndOneInstance)
{
    const VariableText &vt = variableText();
    EXPECT_EQ(&vt, &variableText());
    EXPECT_TRUE(vt.filename.isEmpty());
    EXPECT_TRUE(vt.rows.isEmpty());
    EXPECT_EQ(vt.current, 0);
    EXPECT_EQ(vt.start, 0);
    EXPECT_EQ(vt.end, 999);
    EXPECT_EQ(vt.increment, 1);
    EXPECT_FALSE(vt.autoAdvance);

    EXPECT_EQ(&barcodeTypes(), &barcodeTypes());
    EXPECT_TRUE(shxFontLibrary().index.isEmpty());
    EXPECT_TRUE(shxFontLibrary().fonts.isEmpty());
}

TEST(ProgramObjects, UnknownBarcodeSymbologyGivesTheDefaultEntry)
{
    // No entry has this key, so value() hands back a default-made BarcodeType. Its
    // markerDictionary is -1, not 0.
    const BarcodeType t = barcodeTypes().value(9999);
    EXPECT_EQ(t.symbology, 0);
    EXPECT_TRUE(t.name.isEmpty());
    EXPECT_EQ(t.maxLength, 0);
    EXPECT_EQ(t.option2.present, 0);
    EXPECT_FALSE(t.gs1);
    EXPECT_EQ(t.markerDictionary, -1);
}

TEST(VariableTextCells, OutsideTheDataIsEmpty)
{
    VariableText vt;
    // The rows differ in length: (1, 1) lies past the end of the second row, although the first
    // row has that column.
    vt.rows = {{"a", "b"}, {"c"}};
    struct Case { int row, col; const char *text; };
    const Case cases[] = {
        {0, 0, "a"}, {0, 1, "b"}, {1, 0, "c"}, {1, 1, ""}, {2, 0, ""}, {-1, 0, ""}, {0, -1, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(vt.cell(c.row, c.col), c.text) << c.row << "," << c.col;
}
