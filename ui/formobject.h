#pragma once

// The widget or action of a built form by its object name. The layer list
// classes work on the main window's form this way, so that each name stands
// for one object; a missing one is a fault of the form, found at start.

#include <QLatin1String>
#include <QObject>
#include <QWidget>
#include <QtGlobal>

template <class T>
T *formObject(const QObject *form, const char *name)
{
    T *object = form->findChild<T *>(QLatin1String(name));
    if (!object)
        qFatal("The form holds no %s named %s", T::staticMetaObject.className(), name);
    return object;
}

// A new widget of a form built in code, with the object name the form's
// slots and the tests find it by.
template <class W>
W *namedWidget(QWidget *parent, const char *name)
{
    auto *widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}
