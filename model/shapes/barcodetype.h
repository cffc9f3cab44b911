#pragma once

// The symbologies and marker families the barcode shape offers: names,
// lengths, options and defaults, looked up by symbology number.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// One symbology option, feeding the barcode library's option of the same number.
struct BarcodeOption
{
    int present = 0;
    int kind = 0; // 1 slider over values, 2 check box whose "on" is values[1]
    QString label;
    QList<int> values;
    QStringList valueNames;
    int defaultValue = 0;
};

// One symbology the program offers; a default entry stands for "unknown".
struct BarcodeType
{
    int symbology = 0;
    QString name;
    int maxLength = 0;
    bool singleLine = false;
    BarcodeOption option1;
    BarcodeOption option2;
    BarcodeOption option3;
    bool gs1 = false;
    bool showText = false;
    int markerDictionary = -1; // -1 for every non-marker symbology
};

// Symbology -> entry, in build order; built before the entry and then only read.
QMap<int, BarcodeType> &barcodeTypes();
// Fills the map with the symbologies and marker families the program offers.
void buildBarcodeTypes(QMap<int, BarcodeType> &types);
// first .. last, both included, after the optional leading value.
QList<int> intRangeList(int first, int last, const int *leading = nullptr);
