#pragma once

// The Art Library dock in its least form, over the open art libraries of
// the program's state. Stand-in: the library tree, the graphics list, the
// drag and drop of graphics and the imports come with the art browser's
// own work, under these names.

#include <QDockWidget>

class QMimeData;
class QPushButton;

class ArtBrowser : public QDockWidget
{
    Q_OBJECT
public:
    explicit ArtBrowser(QWidget *parent = nullptr);
    ~ArtBrowser() override;

    // Rebuilds the open-library list from the preferences.
    void reloadLibraries();
    // Shows the current library's graphics again (after a library changed
    // on disk).
    void refreshContent();
    // The add-from-selection button is enabled when the design has a
    // selection and an entry of the tree is chosen.
    void setSelectionAvailable(bool available);
    // Whether a drop came from the browser's own view.
    bool isDragSource(const QObject *source) const;
    // The dragged entries as one shape list (the clipboard's XML); false when
    // they cannot be turned into one.
    bool shapeListFromMimeData(const QMimeData *data, QByteArray &shapeList) const;
    void retranslate();

    QPushButton *pbAddSelection = nullptr;

private:
    bool m_selectionAvailable = false;
};
