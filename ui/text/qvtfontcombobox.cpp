#include "ui/text/qvtfontcombobox.h"

#include "model/shapes/fontregistry.h"

QVTFontComboBox::QVTFontComboBox(QWidget *parent) : QComboBox(parent)
{
    refreshFonts();
}

void QVTFontComboBox::refreshFonts()
{
    FontRegistry &registry = fontRegistry();
    registry.loadSystemFonts();
    const QSignalBlocker blocker(this);
    clear();
    for (const FontEntry &font : std::as_const(registry.fonts))
        addItem(font.displayName.isEmpty() ? font.family : font.displayName, font.family);
}

void QVTFontComboBox::setCurrentFamily(const QString &family)
{
    const FontRegistry &registry = fontRegistry();
    QString key;
    if (registry.hasSystemFont(family))
        key = registry.systemFont(family).family;
    else if (registry.hasShxFont(family))
        key = registry.shxFont(family).family;
    else
        return;
    const int index = findData(key);
    if (index >= 0)
        setCurrentIndex(index);
}

FontEntry QVTFontComboBox::currentFont() const
{
    const QString family = currentData().toString();
    if (family.isEmpty())
        return FontEntry();
    return fontRegistry().findFont(family);
}
