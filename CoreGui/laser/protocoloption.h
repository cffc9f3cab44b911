#pragma once

// One extra device setting a protocol describes for the protocol-options
// form: where its value lives in the device's "Settings", how to show it and
// which group box holds it.

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

struct ProtocolOption
{
    enum Kind : int { CheckBox = 0, DropDown = 1, Text = 2, Radio = 3, Number = 4, Group = 5 };

    int category = 255; // 1 laser options, 2 tool and accessory options, 255 none
    QLatin1StringView key; // static text: the key in "Settings"
    int flags = 0;
    QStringList extraTexts;
    QString label; // no label widget when empty
    QString toolTip;
    int kind = CheckBox; // every definition sets it
    QStringList choices; // drop-down and radio entries
    QList<QVariant> values; // the value stored for each choice
    int choiceIndex = 0;
    QString allowedChars; // text fields; empty accepts all
    int maxLength = 1024;
    QLatin1StringView groupKey; // the group box that holds the option
    float minimum = 0.0f; // also shown when the setting is missing
    float maximum = 100.0f;
    float step = 1.0f;
    int decimals = 2;
    int unitMode = 0; // 0 mm, 1 in, 2 plain number
};
