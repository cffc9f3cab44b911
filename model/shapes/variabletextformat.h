#pragma once

// The pattern languages of variable text. The patterns are typed by users and
// read from files: any pattern gives some text, none is an error.

#include <QDateTime>
#include <QString>

class CutSetting;

// A Qt date-time format, W giving "isoYear/isoWeek" and w the ISO week.
QString formatDateTimeText(const QString &pattern, const QDateTime &when);
// %N: field N of data-file row row; %% a percent sign. With ignoreEmpty an
// empty field also swallows one neighbouring line feed.
QString formatDataFieldText(const QString &pattern, int row, bool ignoreEmpty);
// One run of d, h or H writes the number; 0s before it pad; '...' is literal.
QString formatSerialText(const QString &pattern, int number);
// Values of the layer's first sub-layer, the device name and the layer name.
QString formatCutSettingText(const QString &pattern, CutSetting *layer);

// The display name of the current device, for the L pattern. Device profiles
// live above the shape model, so the document layer installs the reader;
// without one the name is empty.
using DeviceNameReader = QString (*)();
void setDeviceNameReader(DeviceNameReader reader);
