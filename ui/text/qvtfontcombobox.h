#pragma once

// The font combo box: the registry's fonts, system families first listed
// afresh from the font database.
//
// Least form of the font chooser (subsystem 25, the font combo box), which
// replaces this class under the same name with its sections, favourites and
// row painting; what it keeps is the list and the current font.

#include "model/shapes/fontentry.h"

#include <QComboBox>

class QVTFontComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit QVTFontComboBox(QWidget *parent = nullptr);

    // Lists the registry's fonts again, the system families reloaded.
    void refreshFonts();
    // Makes the font of that name current when the registry knows it (system
    // fonts first, then SHX fonts); otherwise changes nothing.
    void setCurrentFamily(const QString &family);
    // The current entry; a default entry while the list is empty.
    FontEntry currentFont() const;
};
