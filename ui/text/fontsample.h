#pragma once

// Which writing system's sample the font chooser shows beside a font's
// name, and whether the font covers Latin: chosen the way the toolkit's own
// font combo box chooses, so a font shows the script it was made for.

#include <QFontDatabase>
#include <QList>
#include <QLocale>

struct FontSampleChoice
{
    QFontDatabase::WritingSystem system = QFontDatabase::Any;
    bool coversLatin = false;
};

// systems: the font's writing systems as the font database lists them;
// localeSystem: the interface language's (localeWritingSystem).
FontSampleChoice chooseFontSample(QList<QFontDatabase::WritingSystem> systems,
                                  QFontDatabase::WritingSystem localeSystem);

// The writing system of the same name as the script; Any for the others.
QFontDatabase::WritingSystem writingSystemForScript(QLocale::Script script);

// The script of the system locale's first interface language.
QFontDatabase::WritingSystem localeWritingSystem();
