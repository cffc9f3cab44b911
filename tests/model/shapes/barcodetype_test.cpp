/*
 * Pins down the table that describes each barcode type on offer: its name, text limits, marker
 * dictionary and up to three options with their defaults. The map is keyed by symbology number,
 * and these numbers are what barcode shapes store, so a changed key or default changes how shapes
 * are built. The expected rows are written out in full here so that an edit to the table shows up
 * as a failure. The helper that makes lists of option values is checked at the end.
 */
#include "model/shapes/barcodetype.h"

#include <gtest/gtest.h>

TEST(BarcodeTypes, ThirtyEntriesFromTwoOfFiveToArucoSevenBySeven)
{
    // QMap sorts by key, so first and last mean the lowest and highest symbology, whatever order
    // the entries were added in.
    const QMap<int, BarcodeType> &t = barcodeTypes();
    ASSERT_EQ(t.size(), 30);
    EXPECT_EQ(t.firstKey(), 2);
    EXPECT_EQ(t.first().name, "2 of 5");
    EXPECT_EQ(t.lastKey(), 262);
    EXPECT_EQ(t.last().name, "ArUco OpenCV 7x7");
    // A gap in the numbering between 259 and 261; the shape tests use 260 as their unknown
    // symbology.
    EXPECT_FALSE(t.contains(260));
    for (auto it = t.begin(); it != t.end(); ++it)
        EXPECT_EQ(it.key(), it->symbology);
}

TEST(BarcodeTypes, RowsAsOffered)
{
    struct Row
    {
        int symbology;
        const char *name;
        int maxLength;
        bool singleLine, showText, gs1;
        // -1 marks an ordinary barcode. The entries from 256 up carry the number handed to
        // OpenCV's getPredefinedDictionary.
        int markerDictionary;
    };
    // The order here is not the map's order, as 86 stands before 9, and the test does not depend
    // on it.
    const Row rows[] = {
        {2, "2 of 5", 80, true, true, false, -1},
        {4, "2 of 5 IATA", 45, true, true, false, -1},
        {7, "2 of 5 Industrial", 45, true, true, false, -1},
        {86, "Plessey", 65, true, true, false, -1},
        {9, "Code 39", 85, true, true, false, -1},
        {73, "VIN", 17, true, true, false, -1},
        {25, "Code 93", 85, true, true, false, -1},
        {20, "Code 128", 512, false, false, false, -1},
        {16, "Code 128 GS1", 512, false, true, false, -1},
        {13, "EAN", 18, true, true, false, -1},
        {69, "ISBN", 19, true, true, false, -1},
        {34, "UPC A", 17, true, true, false, -1},
        {37, "UPC E", 17, true, false, false, -1},
        {18, "CodaBar", 60, false, true, false, -1},
        {55, "PDF417", 1850, false, false, false, -1},
        {56, "PDF417 Compact", 1850, false, false, false, -1},
        {84, "PDF417 Micro", 1850, false, false, false, -1},
        {71, "DataMatrix", 2300, false, false, true, -1},
        {58, "QR Code", 4000, false, false, true, -1},
        {97, "QR Micro", 17, true, false, false, -1},
        {145, "QR Micro Rectangular", 150, false, false, false, -1},
        {92, "Aztec", 3000, false, false, true, -1},
        {116, "Chinese Sensible Code", 2100, false, false, false, -1},
        {142, "Grid Matrix", 1750, false, false, false, -1},
        {256, "AprilTag 16h5", 16, true, false, false, 17},
        {257, "AprilTag 25h9", 16, true, false, false, 18},
        {258, "AprilTag 36h10", 16, true, false, false, 19},
        {259, "AprilTag 36h11", 16, true, false, false, 20},
        {261, "ArUco MIP 36h11", 16, true, false, false, 21},
        {262, "ArUco OpenCV 7x7", 16, true, false, false, 15},
    };
    for (const Row &r : rows) {
        // Checked first because QMap::value returns a default entry for a missing key, which would
        // show up below as a string of misleading mismatches.
        ASSERT_TRUE(barcodeTypes().contains(r.symbology)) << r.symbology;
        const BarcodeType t = barcodeTypes().value(r.symbology);
        EXPECT_EQ(t.name, r.name) << r.symbology;
        EXPECT_EQ(t.maxLength, r.maxLength) << r.symbology;
        EXPECT_EQ(t.singleLine, r.singleLine) << r.symbology;
        EXPECT_EQ(t.showText, r.showText) << r.symbology;
        EXPECT_EQ(t.gs1, r.gs1) << r.symbology;
        EXPECT_EQ(t.markerDictionary, r.markerDictionary) << r.symbology;
    }
}

TEST(BarcodeTypes, OptionsAndTheirDefaults)
{
    struct Case
    {
        int symbology;
        // Says which of the three slots holds the option. The loop below requires the other two to
        // be absent, so an option in the wrong slot fails twice.
        int option; // 1..3
        int kind;
        const char *label;
        // Names belong to values by position, but the list may be shorter: for 55 only the value 0
        // is named, as Auto, and the spacing options name none. The default is one of the values
        // and not an index, so 71 has 100 and not 1.
        QList<int> values;
        QStringList names;
        int defaultValue;
    };
    const QStringList qr = {"Low", "Medium", "High", "Very High"};
    const QStringList micro = {"Low", "Medium", "High"};
    const Case cases[] = {
        {13, 2, 1, "Extra Data Spacing", {7, 8, 9, 10, 11, 12}, {}, 7},
        {69, 2, 1, "Extra Data Spacing", {7, 8, 9, 10, 11, 12}, {}, 7},
        {34, 2, 1, "Extra Data Spacing", {9, 10, 11, 12}, {}, 9},
        {37, 2, 1, "Extra Data Spacing", {9, 10, 11, 12}, {}, 9},
        {55, 1, 1, "Error Correction Level", {0, 1, 2, 3, 4, 5, 6, 7, 8}, {"Auto"}, 0},
        {56, 1, 1, "Error Correction Level", {0, 1, 2, 3, 4, 5, 6, 7, 8}, {"Auto"}, 0},
        {84, 1, 1, "Error Correction Level", {0, 1, 2, 3, 4, 5, 6, 7, 8}, {"Auto"}, 0},
        {71, 3, 2, "Force Square", {0, 100}, {}, 100},
        {58, 1, 1, "Error Correction Level", {1, 2, 3, 4}, qr, 1},
        {92, 1, 1, "Error Correction Level", {1, 2, 3, 4}, qr, 1},
        {116, 1, 1, "Error Correction Level", {1, 2, 3, 4}, qr, 1},
        {97, 1, 1, "Error Correction Level", {1, 2, 3}, micro, 1},
        {145, 1, 1, "Error Correction Level", {1, 2, 3}, micro, 1},
        {142, 1, 1, "Error Correction Level", {1, 2, 3, 4, 5}, {"10%", "20%", "30%", "40%", "50%"}, 1},
    };
    for (const Case &c : cases) {
        const BarcodeType t = barcodeTypes().value(c.symbology);
        // Points into the local copy t, so the loop can reach the slots by number; the pointers
        // are good for this pass only.
        const BarcodeOption *opts[3] = {&t.option1, &t.option2, &t.option3};
        for (int k = 1; k <= 3; ++k) {
            const BarcodeOption &o = *opts[k - 1];
            if (k != c.option) {
                EXPECT_EQ(o.present, 0) << c.symbology << " option " << k;
                continue;
            }
            EXPECT_EQ(o.present, 1) << c.symbology;
            EXPECT_EQ(o.kind, c.kind) << c.symbology;
            EXPECT_EQ(o.label, c.label) << c.symbology;
            EXPECT_EQ(o.values, c.values) << c.symbology;
            EXPECT_EQ(o.valueNames, c.names) << c.symbology;
            EXPECT_EQ(o.defaultValue, c.defaultValue) << c.symbology;
        }
    }
    // Everything else offers no option at all.
    for (int s : {2, 4, 7, 86, 9, 73, 25, 20, 16, 18, 256, 257, 258, 259, 261, 262}) {
        const BarcodeType t = barcodeTypes().value(s);
        // A sum of 0 means that no slot is in use. These 16 types and the 14 above make up all 30
        // entries, so a new type has to be added to one of the two lists.
        EXPECT_EQ(t.option1.present + t.option2.present + t.option3.present, 0) << s;
    }
}

TEST(BarcodeTypes, IntRangeList)
{
    // Both ends are included, and a start above the end gives an empty list.
    EXPECT_EQ(intRangeList(3, 5), QList<int>({3, 4, 5}));
    EXPECT_EQ(intRangeList(4, 4), QList<int>({4}));
    EXPECT_TRUE(intRangeList(5, 4).isEmpty());
    // The optional first element is passed by pointer, so leaving it out differs from every
    // possible value, -1 included. It goes in front and need not continue the range.
    const int lead = -1;
    EXPECT_EQ(intRangeList(1, 2, &lead), QList<int>({-1, 1, 2}));
}
