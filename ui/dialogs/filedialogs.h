#pragma once

// The program's file-open dialog.
//
// Least form: the Qt file dialog asking for one existing file; the save
// mode, the default suffix and the remembered folders come with the full
// dialog helper.

#include <QStringList>

class QWidget;

// The chosen paths (at most one here), empty when cancelled.
QStringList getFileNameExt(QWidget *parent, const QString &title, const QString &folder, const QString &filter);
