/*
 * Picks the writing system a font's sample is shown in. The interface language's script wins if
 * the font covers it. Otherwise the last script in the font's list is used, provided the font
 * lacks Latin or covers few other scripts. The other two functions derive that language script
 * from the system locale. A result of Any means no particular sample.
 */
#include "ui/text/fontsample.h"

#include <QStringList>

FontSampleChoice chooseFontSample(QList<QFontDatabase::WritingSystem> systems,
                                  QFontDatabase::WritingSystem localeSystem)
{
    using WS = QFontDatabase::WritingSystem;
    FontSampleChoice choice;
    // Vietnamese and Latin leave the list first, so neither is counted in n nor chosen as a
    // sample. The list is a by-value copy, so the caller's stays whole. An interface language in
    // Latin script therefore never matches below.
    systems.removeOne(QFontDatabase::Vietnamese);
    choice.coversLatin = systems.removeOne(QFontDatabase::Latin);
    if (systems.isEmpty())
        return choice;
    if (systems.contains(localeSystem)) {
        choice.system = localeSystem;
        return choice;
    }
    // The two Chinese systems stand in for each other before the general rule is tried. A font
    // with Simplified Chinese and Japanese shows Simplified Chinese to a Traditional Chinese
    // interface, not Japanese.
    if (localeSystem == QFontDatabase::TraditionalChinese && systems.contains(QFontDatabase::SimplifiedChinese)) {
        choice.system = QFontDatabase::SimplifiedChinese;
        return choice;
    }
    if (localeSystem == QFontDatabase::SimplifiedChinese && systems.contains(QFontDatabase::TraditionalChinese)) {
        choice.system = QFontDatabase::TraditionalChinese;
        return choice;
    }
    // The comparisons below rely on the numeric order of Qt's enum. Latin, Greek and Cyrillic
    // leave n = 2 with Cyrillic last, so the result is Any. Latin and Hebrew leave n = 1, and
    // Hebrew is chosen. Latin, Greek, Cyrillic and Japanese leave n = 3, which passes only through
    // the cjk limit of 5.
    const WS last = systems.last();
    const qsizetype n = systems.size();
    const bool cjk = last == QFontDatabase::SimplifiedChinese || last == QFontDatabase::TraditionalChinese
                     || last == QFontDatabase::Japanese || last == QFontDatabase::Korean;
    // A font without Latin is made for its own script; one with Latin shows
    // a sample only where the other scripts are few enough to be its point.
    if (!choice.coversLatin || (n == 1 && last > QFontDatabase::Cyrillic)
        || (n <= 2 && last > QFontDatabase::Armenian && last < QFontDatabase::Vietnamese) || (n <= 5 && cjk))
        choice.system = last;
    return choice;
}

// The two Qt enums number their entries differently, so each pair is spelled out instead of cast.
QFontDatabase::WritingSystem writingSystemForScript(QLocale::Script script)
{
    switch (script) {
    case QLocale::ArabicScript: return QFontDatabase::Arabic;
    case QLocale::ArmenianScript: return QFontDatabase::Armenian;
    case QLocale::BanglaScript: return QFontDatabase::Bengali;
    case QLocale::CyrillicScript: return QFontDatabase::Cyrillic;
    case QLocale::DevanagariScript: return QFontDatabase::Devanagari;
    case QLocale::GeorgianScript: return QFontDatabase::Georgian;
    case QLocale::GreekScript: return QFontDatabase::Greek;
    case QLocale::GujaratiScript: return QFontDatabase::Gujarati;
    case QLocale::GurmukhiScript: return QFontDatabase::Gurmukhi;
    case QLocale::HebrewScript: return QFontDatabase::Hebrew;
    case QLocale::JapaneseScript: return QFontDatabase::Japanese;
    case QLocale::KannadaScript: return QFontDatabase::Kannada;
    case QLocale::KhmerScript: return QFontDatabase::Khmer;
    case QLocale::KoreanScript: return QFontDatabase::Korean;
    case QLocale::LaoScript: return QFontDatabase::Lao;
    case QLocale::LatinScript: return QFontDatabase::Latin;
    case QLocale::MalayalamScript: return QFontDatabase::Malayalam;
    case QLocale::MyanmarScript: return QFontDatabase::Myanmar;
    case QLocale::NkoScript: return QFontDatabase::Nko;
    case QLocale::OdiaScript: return QFontDatabase::Oriya;
    case QLocale::OghamScript: return QFontDatabase::Ogham;
    case QLocale::RunicScript: return QFontDatabase::Runic;
    case QLocale::SinhalaScript: return QFontDatabase::Sinhala;
    case QLocale::SyriacScript: return QFontDatabase::Syriac;
    case QLocale::TamilScript: return QFontDatabase::Tamil;
    case QLocale::TeluguScript: return QFontDatabase::Telugu;
    case QLocale::ThaanaScript: return QFontDatabase::Thaana;
    case QLocale::ThaiScript: return QFontDatabase::Thai;
    case QLocale::TibetanScript: return QFontDatabase::Tibetan;
    case QLocale::SimplifiedHanScript: return QFontDatabase::SimplifiedChinese;
    case QLocale::TraditionalHanScript: return QFontDatabase::TraditionalChinese;
    default: return QFontDatabase::Any;
    }
}

QFontDatabase::WritingSystem localeWritingSystem()
{
    const QLocale system = QLocale::system();
    const QStringList languages = system.uiLanguages();
    // The interface language can differ from the locale used for formats, so the first listed
    // language decides. The system locale is the fallback for an empty list.
    const QLocale first = languages.isEmpty() ? system : QLocale(languages.first());
    return writingSystemForScript(first.script());
}
