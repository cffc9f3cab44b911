// DXF text: TEXT, ATTRIB and MTEXT records as editable text shapes, and the
// OBJECTS section's dictionaries and records that hold MTEXT raw strings.

#include "io/dxf/dxftranslator.h"

#include "model/shapes/fontentry.h"

void DXFTranslator::readDictionary()
{
    QString handle;
    int code = 0;
    QByteArray value;
    while (recordPair(code, value)) {
        if (code == 5) {
            handle = QString::fromUtf8(value);
        } else if (code == 3 && value == "ACAD_MTEXT_2008_RT") {
            if (!readPair(code, value))
                return;
            if (code == 360 && !handle.isEmpty()) {
                mtextDictionaries.insert(handle, QString::fromUtf8(value));
                return;
            }
        }
    }
}

void DXFTranslator::readXRecord()
{
    QString handle;
    int code = 0;
    QByteArray value;
    while (recordPair(code, value)) {
        if (code == 5) {
            handle = QString::fromUtf8(value);
        } else if (code == 1) {
            if (!handle.isEmpty())
                xrecordStrings.insert(handle, QString::fromUtf8(value));
            return;
        }
    }
}

void DXFTranslator::readText()
{
    int code = 0;
    QByteArray value;
    while (recordPair(code, value)) {
    }
}

void DXFTranslator::readAttrib()
{
    readText();
}

void DXFTranslator::readMText()
{
    readText();
}
