#pragma once

// The "Art Library" dock: the open art libraries as a tree, the graphics of
// the selected one as an icon list with search and icon size, and the
// buttons that create, load and unload libraries, place a graphic into the
// design, store the canvas selection or design files as graphics and delete
// them. Graphics are dragged between libraries, design files dropped on the
// list are imported, library files dropped on the tree are opened. Every
// change is saved to the library file before control returns to the user.
//
// It reaches the window only through the canvas's host (the selection, the
// paste, the import) and the canvas (the view centre).

#include <QBrush>
#include <QDockWidget>
#include <QString>
#include <QStringList>

#include <functional>

class ArtLibrary;
class CanvasHost;
class QDropEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMimeData;
class QPushButton;
class QSlider;
class QTreeWidget;
class QTreeWidgetItem;

class ArtBrowser : public QDockWidget
{
    Q_OBJECT
public:
    explicit ArtBrowser(QWidget *parent = nullptr);
    ~ArtBrowser() override;

    // The icon sizes of the slider's nine steps, pixels.
    static constexpr int IconSizes[9] = {16, 24, 32, 48, 64, 96, 128, 192, 256};
    // The painting of a library row a graphic is dragged onto.
    static constexpr unsigned DropTargetColor = 0xE0FFE0;

    // Opens the libraries of "ArtLibraries" in place of the open ones.
    void reloadLibraries();
    // The tree item of an open library at its list position; false when it
    // is not open. With select it becomes selected and current.
    bool insertLibraryItem(ArtLibrary *library, bool select);
    // The current library's graphics again (after its file changed on disk).
    void refreshContent();
    void addEntryItem(ArtLibrary *library, const QString &graphicName, bool select);
    void makeEntryItem(ArtLibrary *library, int entryIndex, bool select);
    // The name prompt; true with the entered name when accepted.
    bool askGraphicName(const QString &title, const QString &label, int maxLength, QString &name);
    // Paints tree row as the drop target; -1 removes the painting.
    void highlightLibraryItem(int row);
    // Imports design files into the current library, one graphic each.
    void importFiles(const QStringList &files);
    // The row of the dragged graphic in the current library.
    bool decodeDraggedRow(const QMimeData *data, int &row) const;
    // Whether the window's selection holds a shape; "Import Graphic from
    // Project" needs that and a selected library.
    void updateImportFromProject(bool shapesSelected);

    // Whether a drag comes from the browser's graphics list.
    bool isDragSource(const QObject *source) const;
    // The stored shape list of the first dragged row that the current
    // library can read, uncompressed; false, and the bytes untouched, when
    // none reads.
    bool draggedEntryData(const QMimeData *data, QByteArray &shapeList) const;
    void retranslate();

    // Where a drag event came from: the drag's source widget. Replaceable,
    // since a test's own events have no drag behind them.
    static std::function<const QObject *(const QDropEvent &)> dragSourceReader;

    QWidget *dockWidgetContents = nullptr;
    QTreeWidget *twLibs = nullptr;
    QLineEdit *leSearch = nullptr;
    QLabel *label = nullptr;
    QSlider *hsIconSize = nullptr;
    QLabel *lblIconSize = nullptr;
    QListWidget *lwContent = nullptr;
    QLabel *lblGraphicInfo = nullptr;
    QGroupBox *groupBox = nullptr;
    QPushButton *pbNewLibrary = nullptr;
    QPushButton *pbLoadLibrary = nullptr;
    QPushButton *pbDeleteLibrary = nullptr;
    QPushButton *pbUnloadLibrary = nullptr;
    QGroupBox *groupBox_2 = nullptr;
    QPushButton *pbAddToProject = nullptr;
    QPushButton *pbImportFromFile = nullptr;
    QPushButton *pbImportFromProject = nullptr;
    QPushButton *pbDeleteGraphic = nullptr;

    ArtLibrary *currentLibrary = nullptr; // in the open-library list, not owned
    QString searchText;
    QTreeWidgetItem *dropTarget = nullptr;
    QBrush dropTargetBrush;

public slots:
    void on_hsIconSize_valueChanged(int value);
    void on_twLibs_itemSelectionChanged();
    void on_pbNewLibrary_clicked();
    void on_pbLoadLibrary_clicked();
    void on_pbUnloadLibrary_clicked();
    void on_pbDeleteLibrary_clicked();
    void on_pbAddToProject_clicked();
    void on_pbImportFromProject_clicked();
    void on_pbImportFromFile_clicked();
    void on_pbDeleteGraphic_clicked();
    void on_lwContent_itemSelectionChanged();
    void on_lwContent_itemDoubleClicked(QListWidgetItem *item);
    void on_lwContent_customContextMenuRequested(const QPoint &pos);
    void on_leSearch_textChanged(const QString &text);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    CanvasHost *host() const;
    bool hostHasSelection() const;
    // Saves the library; a failure is told, the file left as it was.
    bool saveLibrary(ArtLibrary *library);
    bool isListDrag(const QDropEvent &event) const;
    int libraryRowAt(const QPoint &position) const;
    bool overList(const QPoint &position) const;
    bool matchesSearch(const QString &name) const;
    int currentLibraryRow() const;
    void renameSelectedGraphic();
};
