#pragma once

// The key elements of project sections, layer settings and the shape reader:
// an empty element named after its key, whose one attribute is "Value".

#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <QtGlobal>

class QXmlStreamReader;
class QXmlStreamWriter;

// Typed value readers. Each looks only at the current element's first
// attribute, which must be named exactly "Value"; the target is set (and true
// returned) only when its text converts. The element itself is left to the
// caller to skip.
bool readValueInt(const QXmlStreamReader &reader, qint32 &target);
bool readValueBool(const QXmlStreamReader &reader, bool &target);
bool readValueFloat(const QXmlStreamReader &reader, float &target);
bool readValueString(const QXmlStreamReader &reader, QString &target);
// The shape reader's name for the integer reader.
bool readValueAttribute(const QXmlStreamReader &reader, qint32 &target);

// Conversions of the readers, for attributes read by name: a decimal integer
// that fits 32 bits, and a number narrowed to single precision (out of range
// or flushed to zero does not convert). White space around is ignored; the
// locale never matters.
bool parseValueInt(QStringView text, qint32 &out);
bool parseValueFloat(QStringView text, float &out);

// The float text of the key elements: like %g with precision 6 in the C
// locale ("nan", "inf", "-inf" for the values without digits).
QString formatValueFloat(float value);
// The same where six digits read back as the value, else the least
// precision up to 9 that does: what a layer box took comes back as typed
// (a lines per inch stored as its interval).
QString formatExactValueFloat(float value);

// Value writers of the key element form.
void writeChangedIntValue(QXmlStreamWriter &writer, QLatin1StringView key, qint32 value, qint32 defaultValue);
void writeFloatValue(QXmlStreamWriter &writer, QLatin1StringView key, float value);
void writeExactFloatValue(QXmlStreamWriter &writer, QLatin1StringView key, float value);
// A NaN equals nothing, so it is always written.
void writeChangedFloatValue(QXmlStreamWriter &writer, QLatin1StringView key, float value, float defaultValue);
void writeChangedBoolValue(QXmlStreamWriter &writer, QLatin1StringView key, bool value, bool defaultValue);
void writeStringValue(QXmlStreamWriter &writer, QLatin1StringView key, const QString &value);
void writeIntValue(QXmlStreamWriter &writer, QLatin1StringView key, qint32 value);
