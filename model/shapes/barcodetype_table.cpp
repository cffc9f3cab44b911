// The table of barcode symbologies and marker families, names translatable;
// read through barcodeTypes() by the shape, its encoders and the file writer.

#include "model/shapes/barcodetype.h"

#include <QCoreApplication>

namespace {

// Turns a fixed table of rows into a map keyed by symbology number. buildBarcodeTypes copies each
// row into a BarcodeType, then a switch on the number adds the options that only some symbologies
// have, made through slider() or, for DataMatrix, by hand. Texts stay plain literals in the table
// and pass through tr() at each build, so the map holds names in the language installed at that
// moment.
QString tr(const char *text, const char *disambiguation = nullptr)
{
    return QCoreApplication::translate("BarcodeTypes", text, disambiguation);
}

// Offers every whole number from first to last, both included. The default is not checked against
// that range, and names may be left empty or be shorter than the list of values.
BarcodeOption slider(const char *label, int first, int last, int defaultValue,
                     const QStringList &names = {})
{
    BarcodeOption o;
    o.present = 1;
    o.kind = 1;
    o.label = tr(label);
    o.values = intRangeList(first, last);
    o.valueNames = names;
    o.defaultValue = defaultValue;
    return o;
}

// The lowest spacing is also the default: 7 offers 7 to 12 and starts at 7, while 9 offers 9 to
// 12.
BarcodeOption extraDataSpacing(int first)
{
    return slider("Extra Data Spacing", first, 12, first);
}

BarcodeOption errorCorrection(int first, int last, const QStringList &names)
{
    return slider("Error Correction Level", first, last, first, names);
}

// One name stands against the nine values 0 to 8 of the PDF417 rows, so a reader of valueNames
// must check its length before indexing.
QStringList pdfLevelNames()
{
    return {tr("Auto")};
}

QStringList qrLevelNames()
{
    return {tr("Low"), tr("Medium"), tr("High"), tr("Very High")};
}

QStringList microQrLevelNames()
{
    return {tr("Low"), tr("Medium"), tr("High")};
}

// Holds only literals and numbers, so the table can be built once and translated later.
// markerDictionary is -1 in every row that is not a marker family.
struct Row
{
    int symbology;
    const char *name;
    const char *disambiguation;
    int maxLength;
    bool singleLine;
    bool showText;
    bool gs1;
    int markerDictionary;
};

// The disambiguation takes part in the translation lookup, so rewording one of these can leave a
// name untranslated.
const char *const kCode = "Code as in barcode";
const char *const kKeep = "Do not translate";
const char *const kApril = "AprilTag is a barcode type";

} // namespace

// A non-null leading is put in front without a check for duplicates; it is read only during the
// call. With first above last the range adds nothing, so the list is empty or holds leading alone.
QList<int> intRangeList(int first, int last, const int *leading)
{
    QList<int> list;
    if (leading)
        list.append(*leading);
    for (int v = first; v <= last; ++v)
        list.append(v);
    return list;
}

// Entries already in the map stay unless a row has the same number, which replaces them. QMap
// iterates by key, so 9 comes before 86 although the table lists them the other way round.
void buildBarcodeTypes(QMap<int, BarcodeType> &types)
{
    static const Row rows[] = {
        {2, "2 of 5", nullptr, 80, true, true, false, -1},
        {4, "2 of 5 IATA", nullptr, 45, true, true, false, -1},
        {7, "2 of 5 Industrial", nullptr, 45, true, true, false, -1},
        {86, "Plessey", nullptr, 65, true, true, false, -1},
        {9, "Code 39", kCode, 85, true, true, false, -1},
        {73, "VIN", kCode, 17, true, true, false, -1},
        {25, "Code 93", kCode, 85, true, true, false, -1},
        {20, "Code 128", kCode, 512, false, false, false, -1},
        {16, "Code 128 GS1", kCode, 512, false, true, false, -1},
        {13, "EAN", kKeep, 18, true, true, false, -1},
        {69, "ISBN", kKeep, 19, true, true, false, -1},
        {34, "UPC A", kKeep, 17, true, true, false, -1},
        {37, "UPC E", kKeep, 17, true, false, false, -1},
        {18, "CodaBar", kKeep, 60, false, true, false, -1},
        {55, "PDF417", kKeep, 1850, false, false, false, -1},
        {56, "PDF417 Compact", nullptr, 1850, false, false, false, -1},
        {84, "PDF417 Micro", nullptr, 1850, false, false, false, -1},
        {71, "DataMatrix", kKeep, 2300, false, false, true, -1},
        {58, "QR Code", kCode, 4000, false, false, true, -1},
        {97, "QR Micro", kKeep, 17, true, false, false, -1},
        {145, "QR Micro Rectangular", "Do not translate QR Micro", 150, false, false, false, -1},
        {92, "Aztec", kKeep, 3000, false, false, true, -1},
        {116, "Chinese Sensible Code", kCode, 2100, false, false, false, -1},
        {142, "Grid Matrix", nullptr, 1750, false, false, false, -1},
        {256, "AprilTag 16h5", kApril, 16, true, false, false, 17},
        {257, "AprilTag 25h9", kApril, 16, true, false, false, 18},
        {258, "AprilTag 36h10", kApril, 16, true, false, false, 19},
        {259, "AprilTag 36h11", kApril, 16, true, false, false, 20},
        {261, "ArUco MIP 36h11", "ArUco is a barcode type, MIP is short for Mixed Integer Programming",
         16, true, false, false, 21},
        {262, "ArUco OpenCV 7x7", "ArUco is a barcode type, OpenCV is short for Open Computer Vision",
         16, true, false, false, 15},
    };
    for (const Row &r : rows) {
        BarcodeType t;
        t.symbology = r.symbology;
        t.name = tr(r.name, r.disambiguation);
        t.maxLength = r.maxLength;
        t.singleLine = r.singleLine;
        t.showText = r.showText;
        t.gs1 = r.gs1;
        t.markerDictionary = r.markerDictionary;
        // A row without a case here keeps default-constructed options, so a new symbology with
        // settings needs both a row and a case.
        switch (r.symbology) {
        case 13:
        case 69:
            t.option2 = extraDataSpacing(7);
            break;
        case 34:
        case 37:
            t.option2 = extraDataSpacing(9);
            break;
        case 55:
        case 56:
        case 84:
            t.option1 = errorCorrection(0, 8, pdfLevelNames());
            break;
        case 71:
            // A choice of two values, 0 and 100, with the second as default; no value names are
            // set.
            t.option3.present = 1;
            t.option3.kind = 2;
            t.option3.label = tr("Force Square");
            t.option3.values = {0, 100};
            t.option3.defaultValue = 100;
            break;
        case 58:
        case 92:
        case 116:
            t.option1 = errorCorrection(1, 4, qrLevelNames());
            break;
        case 97:
        case 145:
            t.option1 = errorCorrection(1, 3, microQrLevelNames());
            break;
        case 142:
            t.option1 = errorCorrection(1, 5, {tr("10%"), tr("20%"), tr("30%"), tr("40%"), tr("50%")});
            break;
        default:
            break;
        }
        types.insert(t.symbology, t);
    }
}
