#pragma once

// What the nest command needs from the floors above geometry: the SVG
// translator (io/) and the main window's dialogs and browser (ui/). Each
// floor installs its part; without them the export fails, no file is
// chosen and no page opens, so the command ends with no change.

#include "app/core/matrix2.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QDomElement;
class QIODevice;
class QUrl;
class Shape;

struct NestTranslator
{
    // Writes the shapes as SVG paths, each with a numeric "id" taken from a
    // counter starting at 1 (kept in Shape::tag), every shape as an outline.
    std::function<bool(QList<Shape *> &shapes, QIODevice *device)> exportOutlines;
    // The element's "transform" list (SVGTranslator::parseTransform).
    std::function<Matrix2(const QDomElement &element)> parseTransform;
    // What keeps a file from being read, checked before it is parsed: the
    // import's text for the bound it crosses (its nesting), empty within.
    std::function<QString(const QByteArray &bytes)> readLimit;
};
void setNestTranslator(NestTranslator translator);
const NestTranslator &nestTranslator();

struct NestWindowHooks
{
    // The program's file-open dialog over the main window: the chosen
    // paths, empty when cancelled.
    std::function<QStringList(const QString &title, const QString &folder, const QString &filter)> getFileNameExt;
    // Opens the nesting service's page in the user's browser.
    std::function<void(const QUrl &url)> openUrl;
};
void setNestWindowHooks(NestWindowHooks hooks);
const NestWindowHooks &nestWindowHooks();
