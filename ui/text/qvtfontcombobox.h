#pragma once

// The font field of the text tools: an editable list of the registry's fonts
// in up to three sections, "Favorite", "Recent" and "All Fonts". The
// favourite, recent and hidden lists and the show switches are the
// preferences', shared by every chooser: a change to them reaches all
// choosers through the application's fontDatabaseChanged.

#include "model/shapes/fontentry.h"

#include <QComboBox>
#include <QList>

class FontChooserRows;
class QVTFontFamilyDelegate;

class QVTFontComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit QVTFontComboBox(QWidget *parent = nullptr);
    ~QVTFontComboBox() override;

    // The mask is kept for the form; the lists do not depend on it.
    void setFontFilters(int mask);
    int fontFilters() const { return m_fontFilters; }
    QVTFontFamilyDelegate *familyDelegate() const { return m_delegate; }

    // The font of a row (registry entry by its flags' kind and family); an
    // empty entry for headers and names the registry does not hold.
    FontEntry rowFont(int row) const;

    void showPopup() override;
    void hidePopup() override;

    // The committed font, and the one under the open list's cursor.
    FontEntry currentFont;
    FontEntry highlightedFont;
    bool constructing = true;
    int rebuildDepth = 0;
    // The row current after the last rebuild or committed choice.
    int lastIndex = -1;
    // -1 after Up or a wheel step up, +1 after Down or a step down: where a
    // header row chosen by stepping gives way to.
    int navDirection = 0;
    QList<int> headerPositions;

signals:
    void popupStateChanged(bool shown);
    void currentVTFontChanged(FontEntry f);

public slots:
    void setCurrentFont(const FontEntry &font);
    void setCurrentFont(const QString &basename);
    void _q_updateModel();
    void onCurrentIndexChanged(int index);
    void onHighlighted(int index);
    void onAddFavorite();
    void onRemoveFavorite();
    void onAddHidden();
    void onRemoveHidden();
    void onShowTTF(bool state);
    void onShowSHX(bool state);
    void onShowHidden(bool state);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // The current row's flags and family, nothing else.
    FontEntry rowMark() const;
    void showSwitchChanged();
    // The open list as wide as its widest row needs, as far as the screen
    // allows, and on the screen.
    void fitPopupWidth();

    QVTFontFamilyDelegate *m_delegate = nullptr; // owned as a child
    FontChooserRows *m_rows = nullptr;           // the model, owned as a child
    int m_widestRow = -1;                        // -1 until measured after a rebuild
    int m_fontFilters = 0;
};
