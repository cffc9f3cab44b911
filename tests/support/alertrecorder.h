/*
 * Answers alert boxes without a user: the handler installed for the object's lifetime notes each
 * request and returns a fixed index.
 */
#pragma once

#include "ui/alerts/alertbox.h"

#include <QList>
#include <QStringList>

// Records every box and answers it with the given button index.
struct AlertRecorder
{
    explicit AlertRecorder(int answer = 0)
    {
        setAlertHandler([this, answer](const AlertBoxRequest &box) {
            titles << box.title;
            texts << box.text;
            captions << box.captions;
            icons << box.icon;
            defaults << box.defaultIndex;
            return answer;
        });
    }
    ~AlertRecorder() { setAlertHandler(nullptr); }
    // The handler keeps this object's address, so a copy would not receive any boxes.
    AlertRecorder(const AlertRecorder &) = delete;
    AlertRecorder &operator=(const AlertRecorder &) = delete;
    QStringList titles;
    QStringList texts;
    QStringList captions;
    QList<AlertBoxIcon> icons;
    QList<int> defaults;
};
