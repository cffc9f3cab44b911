// The Art Library dock.

#include "ui/docks/artbrowser.h"

#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "app/core/mainwindowobject.h"
#include "app/core/point2.h"
#include "app/core/settingsfolders.h"
#include "app/core/units.h"
#include "io/importfilters.h"
#include "model/document/appprefs.h"
#include "model/document/artlibrary.h"
#include "model/document/projectdocument.h"
#include "model/shapes/imagedecoder.h"
#include "model/shapes/selection.h"
#include "ui/alerts/alertbox.h"
#include "ui/canvas/canvashost.h"
#include "ui/canvas/editwindow.h"
#include "ui/dialogs/devices/gettargetfilenamedialog.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/machine/keyboardmodifiers.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>
#include <QProgressDialog>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The format under which Qt's item views carry dragged rows. Other item views offer it too, so
// isListDrag also checks where the drag came from.
const QString kItemViewFormat = QStringLiteral("application/x-qabstractitemmodeldatalist");
const QString kLibrarySuffix = QStringLiteral(".vtart");

// The object name matters beyond styling: connectSlotsByName uses it to find the button's click
// slot. A null icon leaves the button with text alone.
QPushButton *makeButton(QWidget *parent, const char *name, const char *icon = nullptr)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    if (icon)
        button->setIcon(QIcon(QLatin1String(icon)));
    return button;
}

// Keeps the URLs that name local files and drops the rest, such as web links, so the result can be
// empty even when the data has URLs.
QStringList localPaths(const QMimeData *data)
{
    QStringList paths;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths << url.toLocalFile();
    return paths;
}

// Letter case is ignored: "Signs.VTART" is lowered to "signs.vtart" before the suffix is compared.
bool isLibraryPath(const QString &path)
{
    return path.toLower().endsWith(kLibrarySuffix);
}

} // namespace

// A replaceable function, so that the source of a drag can be supplied from elsewhere. Qt gives a
// null source for a drag begun in another application, which then never equals the list.
std::function<const QObject *(const QDropEvent &)> ArtBrowser::dragSourceReader = [](const QDropEvent &event) {
    return static_cast<const QObject *>(event.source());
};

// Builds the widgets in code, then sets their texts, connects the slots and sets the starting
// button states, in that order. The later steps use widgets made by the earlier ones.
ArtBrowser::ArtBrowser(QWidget *parent) : QDockWidget(parent)
{
    setObjectName(QStringLiteral("ArtBrowser"));
    resize(710, 562);
    setAcceptDrops(true);

    dockWidgetContents = new QWidget(this);
    dockWidgetContents->setObjectName(QStringLiteral("dockWidgetContents"));
    auto *verticalLayout_2 = new QVBoxLayout(dockWidgetContents);
    verticalLayout_2->setSpacing(4);
    verticalLayout_2->setContentsMargins(2, 3, 2, 3);

    auto *horizontalLayout_2 = new QHBoxLayout;
    twLibs = new QTreeWidget(dockWidgetContents);
    twLibs->setObjectName(QStringLiteral("twLibs"));
    twLibs->setColumnCount(1);
    twLibs->headerItem()->setText(0, QStringLiteral("1"));
    twLibs->header()->setVisible(false);
    horizontalLayout_2->addWidget(twLibs, 1);

    auto *verticalLayout = new QVBoxLayout;
    auto *horizontalLayout = new QHBoxLayout;
    leSearch = new QLineEdit(dockWidgetContents);
    leSearch->setObjectName(QStringLiteral("leSearch"));
    horizontalLayout->addWidget(leSearch, 1);
    label = new QLabel(dockWidgetContents);
    label->setObjectName(QStringLiteral("label"));
    horizontalLayout->addWidget(label);
    hsIconSize = new QSlider(Qt::Horizontal, dockWidgetContents);
    hsIconSize->setObjectName(QStringLiteral("hsIconSize"));
    // Positions are indexes into IconSizes, read by on_hsIconSize_valueChanged. No slot is
    // connected yet when the value is set here, so the starting icon size is the one given to
    // lwContent below.
    hsIconSize->setRange(0, 8);
    hsIconSize->setPageStep(1);
    hsIconSize->setValue(4);
    horizontalLayout->addWidget(hsIconSize);
    lblIconSize = new QLabel(dockWidgetContents);
    lblIconSize->setObjectName(QStringLiteral("lblIconSize"));
    lblIconSize->setAlignment(Qt::AlignCenter);
    horizontalLayout->addWidget(lblIconSize);
    verticalLayout->addLayout(horizontalLayout);

    lwContent = new QListWidget(dockWidgetContents);
    lwContent->setObjectName(QStringLiteral("lwContent"));
    lwContent->setViewMode(QListView::IconMode);
    lwContent->setMovement(QListView::Free);
    lwContent->setResizeMode(QListView::Adjust);
    lwContent->setUniformItemSizes(true);
    lwContent->setIconSize(QSize(64, 64));
    // Makes the list emit customContextMenuRequested, which
    // on_lwContent_customContextMenuRequested needs to open the menu.
    lwContent->setContextMenuPolicy(Qt::CustomContextMenu);
    lwContent->setSelectionMode(QAbstractItemView::SingleSelection);
    lwContent->setDragEnabled(true);
    // Drops over the list are the dock's to handle (files to import); the
    // list's own would only move icons about.
    lwContent->setAcceptDrops(false);
    verticalLayout->addWidget(lwContent);
    lblGraphicInfo = new QLabel(dockWidgetContents);
    lblGraphicInfo->setObjectName(QStringLiteral("lblGraphicInfo"));
    verticalLayout->addWidget(lblGraphicInfo);
    horizontalLayout_2->addLayout(verticalLayout, 3);
    verticalLayout_2->addLayout(horizontalLayout_2);

    auto *horizontalLayout_3 = new QHBoxLayout;
    groupBox = new QGroupBox(dockWidgetContents);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto *gridLayout_2 = new QGridLayout(groupBox);
    gridLayout_2->setHorizontalSpacing(4);
    gridLayout_2->setVerticalSpacing(3);
    gridLayout_2->setContentsMargins(3, 3, 3, 3);
    pbNewLibrary = makeButton(groupBox, "pbNewLibrary", ":/res/icons/add-file-128.png");
    pbLoadLibrary = makeButton(groupBox, "pbLoadLibrary");
    pbDeleteLibrary = makeButton(groupBox, "pbDeleteLibrary", ":/res/icons/delete-128.png");
    pbUnloadLibrary = makeButton(groupBox, "pbUnloadLibrary");
    gridLayout_2->addWidget(pbNewLibrary, 0, 0);
    gridLayout_2->addWidget(pbLoadLibrary, 0, 1);
    gridLayout_2->addWidget(pbDeleteLibrary, 1, 0);
    gridLayout_2->addWidget(pbUnloadLibrary, 1, 1);
    horizontalLayout_3->addWidget(groupBox, 1);

    groupBox_2 = new QGroupBox(dockWidgetContents);
    groupBox_2->setObjectName(QStringLiteral("groupBox_2"));
    auto *gridLayout = new QGridLayout(groupBox_2);
    gridLayout->setHorizontalSpacing(4);
    gridLayout->setVerticalSpacing(3);
    gridLayout->setContentsMargins(3, 3, 3, 3);
    gridLayout->setColumnStretch(0, 2);
    gridLayout->setColumnStretch(1, 1);
    pbAddToProject = makeButton(groupBox_2, "pbAddToProject");
    pbImportFromFile = makeButton(groupBox_2, "pbImportFromFile", ":/res/icons/import-icon.png");
    pbImportFromProject = makeButton(groupBox_2, "pbImportFromProject");
    pbDeleteGraphic = makeButton(groupBox_2, "pbDeleteGraphic", ":/res/icons/delete-128.png");
    gridLayout->addWidget(pbAddToProject, 0, 0);
    gridLayout->addWidget(pbImportFromFile, 0, 1);
    gridLayout->addWidget(pbImportFromProject, 1, 0);
    gridLayout->addWidget(pbDeleteGraphic, 1, 1);
    horizontalLayout_3->addWidget(groupBox_2, 2);
    verticalLayout_2->addLayout(horizontalLayout_3);
    setWidget(dockWidgetContents);

    // Reads the icon size back from lwContent for the size label, so the list must exist and have
    // its size by now.
    retranslate();
    // Connects slots named on_<object>_<signal> to children with that object name. A changed
    // object name or slot name breaks the link at run time, not at compile time, so both must
    // change together.
    QMetaObject::connectSlotsByName(this);

    // Nothing is selected at the start, so the buttons that need a library or a graphic begin
    // disabled. The two selection handlers and updateImportFromProject enable them later.
    for (QPushButton *b : {pbDeleteLibrary, pbDeleteGraphic, pbUnloadLibrary, pbAddToProject, pbImportFromFile,
                           pbImportFromProject})
        b->setEnabled(false);
    pbDeleteLibrary->hide();
    auto *deleteKey = new QShortcut(QKeySequence(Qt::Key_Delete), lwContent);
    // The key acts only while the list itself has the focus, so pressing Delete in the search
    // field edits the text and does not remove a graphic.
    deleteKey->setContext(Qt::WidgetShortcut);
    connect(deleteKey, &QShortcut::activated, this, &ArtBrowser::on_pbDeleteGraphic_clicked);
}

ArtBrowser::~ArtBrowser() = default;

void ArtBrowser::retranslate()
{
    setWindowTitle(tr("Art Library"));
    leSearch->setPlaceholderText(tr("Search..."));
    label->setText(tr("Icon Size:"));
    // One argument fills both places of %1: an icon width of 64 gives "64 x 64".
    lblIconSize->setText(QStringLiteral("%1 x %1").arg(lwContent->iconSize().width()));
    groupBox->setTitle(tr("Art Library"));
    pbNewLibrary->setText(tr("New"));
    pbLoadLibrary->setText(tr("Load"));
    pbDeleteLibrary->setText(tr("Delete"));
    pbUnloadLibrary->setText(tr("Unload"));
    groupBox_2->setTitle(tr("Graphic"));
    pbAddToProject->setText(tr("Add Graphic to Project"));
    pbImportFromFile->setText(tr("Import"));
    pbImportFromProject->setText(tr("Import Graphic from Project"));
    pbDeleteGraphic->setText(tr("Delete"));
}

// ---- the window and the canvas ----

CanvasHost *ArtBrowser::host() const
{
    EditWindow *canvas = programCanvas();
    return canvas ? canvas->host() : nullptr;
}

bool ArtBrowser::hostHasSelection() const
{
    CanvasHost *h = host();
    return h && !h->selection().shapes.isEmpty();
}

// Saves and, on failure, tells the user which file was not written. The result lets a caller stop:
// importFiles takes no more files after a failed batch, and replacing a graphic ends before the
// new one is added.
bool ArtBrowser::saveLibrary(ArtLibrary *library)
{
    if (library->save())
        return true;
    showAlertCritical(tr("Could not update library"),
                      tr("The library file %1 could not be written. It was left as it was.")
                          .arg(QDir::toNativeSeparators(library->path)),
                      false, false, this);
    return false;
}

// ---- the library tree ----

void ArtBrowser::on_hsIconSize_valueChanged(int value)
{
    // A position outside IconSizes keeps the size the list already has, so the table can be
    // shorter than the slider's range without a read past its end.
    const int size = value >= 0 && value < int(std::size(IconSizes)) ? IconSizes[value] : lwContent->iconSize().width();
    lblIconSize->setText(QStringLiteral("%1 x %1").arg(size));
    lwContent->setIconSize(QSize(size, size));
}

// Uses the current item, not the selection, and gives -1 when there is none. The drag code
// compares it with the row under the pointer to refuse a drop on the library the graphic comes
// from.
int ArtBrowser::currentLibraryRow() const
{
    QTreeWidgetItem *item = twLibs->currentItem();
    return item ? twLibs->indexOfTopLevelItem(item) : -1;
}

void ArtBrowser::on_twLibs_itemSelectionChanged()
{
    const QList<QTreeWidgetItem *> selected = twLibs->selectedItems();
    // The item's tool tip holds the library's path, which is the key for finding the open library.
    // Changing what the tip shows would break this lookup and the unloading.
    currentLibrary = selected.isEmpty() ? nullptr : ArtLibrary::findOpen(selected.first()->toolTip(0));
    const bool any = !selected.isEmpty();
    pbDeleteLibrary->setEnabled(any);
    pbUnloadLibrary->setEnabled(any);
    pbImportFromFile->setEnabled(any);
    // Rebuilds the graphics list even when nothing is selected; currentLibrary is then null and
    // the list ends up empty.
    refreshContent();
}

// Puts the item at the library's index among the open libraries, so that tree rows and library
// indexes agree. The search and the drop code rely on this when they pass a tree row to
// artLibraryAt. A library that is null or not registered adds no item and gives false.
bool ArtBrowser::insertLibraryItem(ArtLibrary *library, bool select)
{
    const int position = library ? ArtLibrary::libraryIndex(library) : -1;
    if (position < 0)
        return false;
    auto *item = new QTreeWidgetItem;
    item->setText(0, library->name);
    item->setToolTip(0, library->path);
    twLibs->insertTopLevelItem(position, item);
    if (select) {
        // The old selection goes first so that this library alone is selected. The item is also
        // made current because currentLibraryRow reads the current item, while the selection
        // handler reads the selection.
        twLibs->clearSelection();
        item->setSelected(true);
        twLibs->setCurrentItem(item);
    }
    return true;
}

void ArtBrowser::reloadLibraries()
{
    // Done while the tree items still exist: it restores the marked item's background and forgets
    // the pointer, which the clearing of the tree would otherwise leave dangling. For the same
    // reason currentLibrary is reset before unloadAll.
    highlightLibraryItem(-1);
    currentLibrary = nullptr;
    lwContent->clear();
    twLibs->clear();
    ArtLibrary::unloadAll();
    const AppPrefs *prefs = appState().prefs;
    if (!prefs)
        return;
    // A path that cannot be registered is skipped and gets no item; the rest still load. None is
    // selected, so the graphics list stays empty until the user picks a library.
    for (const QString &path : prefs->artLibraries)
        if (ArtLibrary::registerLibrary(path))
            insertLibraryItem(ArtLibrary::findOpen(path), false);
}

void ArtBrowser::on_pbNewLibrary_clicked()
{
    AppPrefs *prefs = appState().prefs;
    QString start = prefs ? prefs->lastArtLibraryPath : QString();
    if (start.isEmpty())
        start = defaultDocumentsFolder();
    const QStringList chosen = getFileNameExt(this, tr("Create new Library"), tr("Art Library Files (*.vtart)"),
                                              start, FileDialogSaveFile, QString(), QStringLiteral("vtart"));
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    const QString path = chosen.first();
    if (prefs)
        prefs->lastArtLibraryPath = QFileInfo(path).absolutePath();
    // Checked before createEmpty, so choosing the path of a library that is already open changes
    // nothing in it.
    if (ArtLibrary::indexOfLibrary(path) >= 0)
        return;
    auto *library = new ArtLibrary;
    // Until registerExisting succeeds the new library belongs to this function, so a failure of
    // either step must delete it here. If createEmpty fails, registration is not tried.
    if (!library->createEmpty(path) || !ArtLibrary::registerExisting(library)) {
        delete library;
        return;
    }
    insertLibraryItem(library, true); // the list owns it now
}

void ArtBrowser::on_pbLoadLibrary_clicked()
{
    AppPrefs *prefs = appState().prefs;
    const QStringList chosen =
        getFileNameExt(this, tr("Open Art Library"), tr("Art Library Files (*.vtart)"),
                       prefs ? prefs->lastArtLibraryPath : QString(), FileDialogOpenFiles, QString(), QString());
    if (chosen.isEmpty())
        return;
    // With several files chosen, the folder of the last one is remembered.
    if (prefs)
        prefs->lastArtLibraryPath = QFileInfo(chosen.last()).absolutePath();
    // Each library that loads is selected as it is inserted, so after choosing A, B and C the tree
    // ends on C if it could be registered. Files that cannot be registered are passed over.
    for (const QString &path : chosen)
        if (!path.isEmpty() && ArtLibrary::registerLibrary(path))
            insertLibraryItem(ArtLibrary::findOpen(path), true);
}

void ArtBrowser::on_pbUnloadLibrary_clicked()
{
    const QList<QTreeWidgetItem *> selected = twLibs->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem *item = selected.first();
    // The item is deleted below, and highlightLibraryItem would later repaint it through this
    // pointer.
    if (item == dropTarget)
        dropTarget = nullptr;
    // Graphics an import has taken but not yet written go to the file
    // first: the user sees them there when the library is loaded again.
    if (ArtLibrary *library = ArtLibrary::findOpen(item->toolTip(0)); library && library->pendingSize() > 0)
        saveLibrary(library);
    // The list frees the library: nothing may point at it afterwards.
    currentLibrary = nullptr;
    lwContent->clear();
    // The item must outlive this call, since its tool tip supplies the path to unload.
    ArtLibrary::unloadLibrary(item->toolTip(0));
    delete item;
    // Called directly so that the buttons, currentLibrary and the graphics list match whatever the
    // tree has selected once the item is gone.
    on_twLibs_itemSelectionChanged();
}

void ArtBrowser::on_pbDeleteLibrary_clicked()
{
}

// Marks one tree row as the drop target, at most one at a time; -1 or a row that does not exist
// just removes the mark. The old mark is undone before the new background is saved, so calling it
// again for the same row saves the item's own brush and not the highlight colour.
void ArtBrowser::highlightLibraryItem(int row)
{
    if (dropTarget) {
        dropTarget->setBackground(0, dropTargetBrush);
        dropTarget = nullptr;
    }
    QTreeWidgetItem *item = row >= 0 ? twLibs->topLevelItem(row) : nullptr;
    if (!item)
        return;
    dropTargetBrush = item->background(0);
    item->setBackground(0, QBrush(QColor::fromRgb(DropTargetColor)));
    dropTarget = item;
}

// ---- the graphics list ----

void ArtBrowser::refreshContent()
{
    // Each entry gets an item in entry order, so list row and entry index are the same number.
    // Much of the code below uses a list row directly as an index into entries; the search
    // therefore hides items and does not leave them out.
    lwContent->clear();
    if (currentLibrary)
        for (int i = 0; i < currentLibrary->entries.size(); ++i)
            makeEntryItem(currentLibrary, i, false);
    // Called directly so that the info label and the graphic buttons are brought up to date after
    // the rebuild, including when the new list is empty.
    on_lwContent_itemSelectionChanged();
}

// Looks the graphic up by name because its index is known only after the library has placed it. A
// name that is not found adds nothing.
void ArtBrowser::addEntryItem(ArtLibrary *library, const QString &graphicName, bool select)
{
    if (!library)
        return;
    const int index = ArtLibrary::findInEntries(graphicName, library->entries);
    if (index >= 0)
        makeEntryItem(library, index, select);
}

bool ArtBrowser::matchesSearch(const QString &name) const
{
    return searchText.isEmpty() || name.contains(searchText, Qt::CaseInsensitive);
}

void ArtBrowser::makeEntryItem(ArtLibrary *library, int entryIndex, bool select)
{
    if (!library || entryIndex < 0 || entryIndex >= library->entries.size())
        return;
    const ArtEntry &entry = library->entries.at(entryIndex);
    auto *item = new QListWidgetItem(entry.name);
    QByteArray preview;
    // An entry whose preview cannot be read still gets an item, with its name but without icon or
    // tool tip. Leaving it out would shift all later rows against the entries.
    if (library->readEntryPreview(entryIndex, preview)) {
        QImage image = decodePicture(preview).image;
        // The tip's text decodes its picture again, outside the bound: it
        // shows only a preview the decoder took.
        const QString tipPicture = image.isNull() ? QString()
                                                  : QStringLiteral("<img src=\"data:image/png;base64,%1\"><br>")
                                                        .arg(QString::fromLatin1(preview.toBase64()));
        // A preview that was read but does not decode shows this replacement icon, and the tip has
        // its text without a picture.
        if (image.isNull())
            image = QImage(QStringLiteral(":/res/icons/ban-128.png"));
        item->setIcon(QIcon(QPixmap::fromImage(image)));
        const Units &units = appState().deviceUnits;
        // Sizes are scaled to the display unit and given two decimals: "Star" at 25 by 10 with a
        // factor of 0.5 reads "Star - 12.50 x 5.00". Passing all values to one arg call keeps a
        // "%1" inside a graphic's name from being replaced.
        item->setToolTip(tipPicture +
                         QStringLiteral("%0 - %1 x %2")
                             .arg(entry.name, QString::number(entry.width * units.lengthFactor, 'f', 2),
                                  QString::number(entry.height * units.lengthFactor, 'f', 2)));
    }
    // Inserted at the entry's own index, not appended, which keeps rows and entries aligned when
    // one graphic is added to a filled list.
    lwContent->insertItem(entryIndex, item);
    if (select)
        lwContent->scrollToItem(item);
    // The hidden state is kept by the list widget, so this works only once the item has been
    // inserted. It makes a graphic added during a search obey the search text.
    item->setHidden(!matchesSearch(entry.name));
}

void ArtBrowser::on_lwContent_itemSelectionChanged()
{
    const int row = lwContent->currentRow();
    // A list can have a current item that is not selected, so both are checked before the label
    // describes it. The range check covers a row with no matching entry.
    if (currentLibrary && row >= 0 && row < currentLibrary->entries.size() && lwContent->currentItem() &&
        lwContent->currentItem()->isSelected()) {
        const ArtEntry &entry = currentLibrary->entries.at(row);
        const Units &units = appState().deviceUnits;
        // %4, the unit, is used twice: 25.4 by 10 with a factor of 1 and "mm" gives "Star - 25.4mm
        // x 10mm". Unlike the tool tip, this uses up to six significant digits and no trailing
        // zeros.
        lblGraphicInfo->setText(QStringLiteral("%1 - %2%4 x %3%4")
                                    .arg(entry.name, QString::number(entry.width * units.lengthFactor, 'g', 6),
                                         QString::number(entry.height * units.lengthFactor, 'g', 6),
                                         units.lengthAbbrev));
    } else {
        lblGraphicInfo->clear();
    }
    const bool selected = !lwContent->selectedItems().isEmpty();
    pbDeleteGraphic->setEnabled(selected);
    pbAddToProject->setEnabled(selected);
}

// The caller says whether shapes are selected; this adds the second condition, a selected library
// to put them in. Without either one the button is disabled.
void ArtBrowser::updateImportFromProject(bool shapesSelected)
{
    pbImportFromProject->setEnabled(shapesSelected && !twLibs->selectedItems().isEmpty());
}

void ArtBrowser::on_pbAddToProject_clicked()
{
    const int row = lwContent->currentRow();
    CanvasHost *h = host();
    // A double click arrives here without passing through the button's enabled state, so the
    // library, the canvas and the row are all checked again.
    if (!currentLibrary || !h || row < 0 || row >= currentLibrary->entries.size())
        return;
    QByteArray xml;
    if (!currentLibrary->readEntryData(row, xml, true)) {
        showAlertCritical(tr("Could not read graphic"),
                          tr("The graphic %1 could not be read from the library file %2.")
                              .arg(currentLibrary->entries.at(row).name,
                                   QDir::toNativeSeparators(currentLibrary->path)),
                          false, false, this);
        return;
    }
    Point2 offset;
    // programCanvas() cannot be null here, because host() got its result through it. The view
    // centre is passed along with the graphic's data.
    h->pasteShapeList(xml, true, true, offset, programCanvas()->viewCenter);
}

void ArtBrowser::on_lwContent_itemDoubleClicked(QListWidgetItem *)
{
    on_pbAddToProject_clicked();
}

// The name works both ways: it fills the field at first and receives the typed name on OK. On
// cancel it is left unchanged and the result is false.
bool ArtBrowser::askGraphicName(const QString &title, const QString &label, int maxLength, QString &name)
{
    auto dialog = makeDialog<GetTargetFilenameDialog>(qobject_cast<QWidget *>(mainWindowObject()));
    dialog->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    dialog->setup(title, label, name, maxLength, false, false);
    dialog->setMinimumWidth(kTargetFilenameMinimumWidth);
    if (execDialog(*dialog) != QDialog::Accepted)
        return false;
    name = dialog->fileName;
    return true;
}

void ArtBrowser::on_pbImportFromProject_clicked()
{
    if (!currentLibrary)
        return;
    // The suggested name is the project's file name without its last suffix, so "sign.v2.abc"
    // suggests "sign.v2". With no document or no file path the field starts empty.
    const ProjectDocument *document = appState().document;
    QString name = document && !document->filePath.isEmpty() ? QFileInfo(document->filePath).completeBaseName()
                                                              : QString();
    if (!askGraphicName(tr("Enter a name for your graphic"), tr("Name:"), ArtLibrary::NameLength, name))
        return;
    ArtLibrary *library = currentLibrary;
    const int existing = library->findEntry(name);
    if (existing >= 0) {
        if (!showAlertWarning(tr("Entry already exists"),
                              tr("A graphic with this name already exists - would you like to replace it?"), true,
                              false, this))
            return;
        // The old entry is removed and the file written before the new graphic is added. If either
        // step fails the import ends here, with the list item left in place.
        if (!library->removeEntry(existing) || !saveLibrary(library))
            return;
        // takeItem removes the item from the list and hands it to the caller, so it must be
        // deleted. The entry's index serves as the row.
        delete lwContent->takeItem(existing);
    }
    CanvasHost *h = host();
    // With no canvas an empty list of shapes goes to addShapes, which decides whether to take it;
    // a false result brings the alert.
    const QList<Shape *> shapes = h ? h->selection().shapes : QList<Shape *>();
    if (!library->addShapes(shapes, name)) {
        showAlertCritical(tr("Could not update library"),
                          tr("The selected shapes could not be added to your Art Library"), false, false, this);
        return;
    }
    saveLibrary(library);
    addEntryItem(library, name, true);
}

void ArtBrowser::on_pbImportFromFile_clicked()
{
    AppPrefs *prefs = appState().prefs;
    // Passed to the file dialog as the filter to start from; its value is not used afterwards.
    int filter = 0;
    const QStringList files =
        openExternalFileDialog(this, tr("Import Files"), importFileFilters(), filter,
                               prefs ? prefs->lastImportPath : QString(), FileDialogOpenFiles, QString(), QString());
    if (files.isEmpty())
        return;
    if (prefs)
        prefs->lastImportPath = QFileInfo(files.first()).absolutePath();
    importFiles(files);
}

// Imports into the library that is current at the start, for both the import button and files
// dropped on the list. Entries gather in the library and are written in batches, and the graphics
// list is rebuilt once at the end. Events run in between, so the library is checked again after
// each point where they can.
void ArtBrowser::importFiles(const QStringList &files)
{
    ArtLibrary *library = currentLibrary;
    if (!library)
        return;
    // A copy, because stillOpen needs the path after the library itself may have been deleted.
    const QString path = library->path;
    // The events the loop lets through may unload, delete or reload the
    // library (a click before the window shows, a timer): the import stops
    // with it, and what it had taken went with the library.
    const auto stillOpen = [library, &path] {
        // The pointer is looked up in the list of open libraries before it is followed, since it
        // may point to a deleted library. The path is compared as well, because a library loaded
        // later could lie at the same address.
        return appState().artLibraries.contains(library) && library->path == path;
    };
    QProgressDialog progress(this);
    // Once shown it keeps the dock's buttons from the user.
    progress.setWindowModality(Qt::WindowModal);
    progress.setRange(0, int(files.size()));
    progress.setMinimumDuration(100);
    int handled = 0;
    for (const QString &file : files) {
        progress.setLabelText(tr("Importing %1...").arg(QFileInfo(file).completeBaseName()));
        // For a window-modal progress dialog setValue itself processes events, hence the check
        // right after it. Counting starts at 1: three files give 1, 2 and 3, each set before its
        // file is read.
        progress.setValue(++handled);
        if (!stillOpen())
            return;
        QString added;
        library->importFile(file, added);
        // Lets the interface repaint and react between files; the library may be gone afterwards,
        // so it is checked before its pending size is read.
        QCoreApplication::processEvents();
        if (!stillOpen())
            return;
        // Writing waits until the pending size exceeds the threshold, which avoids saving the file
        // after each graphic. A failed write ends the loop, but the code after it still runs and
        // the list is rebuilt.
        if (library->pendingSize() > ArtLibrary::PendingWriteThreshold && !saveLibrary(library))
            break;
    }
    // Writes what stayed at or below the threshold. A few small graphics may never trigger a save
    // in the loop and would otherwise remain only in memory.
    if (library->pendingSize() > 0)
        saveLibrary(library);
    // Shows currentLibrary, which is not necessarily the library imported into if the selection
    // changed while events ran.
    if (!files.isEmpty())
        refreshContent();
}

void ArtBrowser::on_pbDeleteGraphic_clicked()
{
    const QList<QListWidgetItem *> selected = lwContent->selectedItems();
    if (selected.isEmpty() || !currentLibrary)
        return;
    QListWidgetItem *item = selected.first();
    const int row = lwContent->row(item);
    if (row < 0 || row >= currentLibrary->entries.size())
        return;
    // Holding Ctrl skips the question. The button, the Delete key and the context menu all end up
    // in this method, so it applies to each of them.
    if (!heldKeyboardModifiers().testFlag(Qt::ControlModifier) &&
        !showAlertWarning(tr("Delete Graphic?", "window title for deleting a graphic from the library"),
                          tr("Are you sure you want to delete '%1' from the library?")
                              .arg(currentLibrary->entries.at(row).name),
                          true, false, this))
        return;
    if (!currentLibrary->removeEntry(row))
        return;
    saveLibrary(currentLibrary);
    // Deleting the item also takes it out of the list. It is done only after removeEntry has
    // succeeded, so that the rows still match the entries.
    delete item;
}

void ArtBrowser::on_lwContent_customContextMenuRequested(const QPoint &pos)
{
    QMenu menu(this);
    QAction *add = menu.addAction(tr("Add Selection to Library", "Add the selected graphics to the library"));
    QAction *rename = menu.addAction(tr("Rename", "rename graphic in the library"));
    menu.addSeparator();
    QAction *remove = menu.addAction(tr("Delete", "delete a graphic from the library"));
    const bool itemSelected = !lwContent->selectedItems().isEmpty();
    // Adding depends on the shapes selected on the canvas, while renaming and deleting depend on
    // the graphic selected in this list.
    add->setEnabled(hostHasSelection());
    rename->setEnabled(itemSelected);
    remove->setEnabled(itemSelected);
    connect(add, &QAction::triggered, this, &ArtBrowser::on_pbImportFromProject_clicked);
    connect(rename, &QAction::triggered, this, &ArtBrowser::renameSelectedGraphic);
    connect(remove, &QAction::triggered, this, &ArtBrowser::on_pbDeleteGraphic_clicked);
    // The position arrives in the coordinates of the list's viewport, so the viewport maps it to
    // the screen. exec returns once the menu closes, which is why the menu can live on the stack.
    menu.exec(lwContent->viewport()->mapToGlobal(pos));
}

void ArtBrowser::renameSelectedGraphic()
{
    const QList<QListWidgetItem *> selected = lwContent->selectedItems();
    if (selected.isEmpty() || !currentLibrary)
        return;
    const QString oldName = selected.first()->text();
    // Starts as the old name so that the dialog offers it for editing. Confirming it unchanged
    // finds the existing entry below and ends without a rename.
    QString newName = oldName;
    if (!askGraphicName(tr("Enter a name for your graphic"), tr("Name:"), ArtLibrary::NameLength, newName))
        return;
    ArtLibrary *library = currentLibrary;
    // Also refuses a change of letter case alone.
    if (ArtLibrary::findInEntries(newName, library->entries) >= 0)
        return;
    if (!library->renameEntry(library->findEntry(oldName), newName))
        return;
    saveLibrary(library);
    // The item is replaced, not relabelled, because the entry may have a different index under its
    // new name. addEntryItem looks that index up and inserts the new item there.
    delete selected.first();
    addEntryItem(library, newName, true);
    const int row = library->findEntry(newName);
    // Makes the renamed graphic current again, since the item that was selected has been deleted.
    if (row >= 0)
        lwContent->setCurrentRow(row);
}

// Filters in two passes: first the libraries in the tree, then the graphics of the current one.
// Items are hidden and not removed, so rows keep matching libraries and entries, and clearing the
// text brings all of them back.
void ArtBrowser::on_leSearch_textChanged(const QString &text)
{
    searchText = text;
    const int count = artLibraryCount();
    for (int row = 0; row < count; ++row) {
        ArtLibrary *library = artLibraryAt(row);
        QTreeWidgetItem *item = twLibs->topLevelItem(row);
        if (!library || !item) {
            if (debugLogFlag)
                qDebug() << (library ? "Top level pItem not found:" : "lib not found:") << row << "of" << count;
            continue;
        }
        // An empty search shows a library even if it has no entries. Otherwise one matching name
        // is enough and the loop stops there: "cat" keeps a library holding "Cat 1" and hides one
        // holding just "Dog".
        bool show = searchText.isEmpty();
        for (int i = 0; !show && i < library->entries.size(); ++i)
            show = matchesSearch(library->entries.at(i).name);
        item->setHidden(!show);
    }
    if (!currentLibrary)
        return;
    const int entries = int(currentLibrary->entries.size());
    for (int row = 0; row < entries; ++row) {
        QListWidgetItem *item = lwContent->item(row);
        if (!item) {
            if (debugLogFlag)
                qDebug() << "pItem not found:" << row << "of" << entries << "in lib" << currentLibrary->name;
            continue;
        }
        item->setHidden(!matchesSearch(currentLibrary->entries.at(row).name));
    }
    // More items than entries means that rows and entries have drifted apart; this is only logged.
    if (debugLogFlag && lwContent->count() > entries)
        qDebug() << "pEntry not found:" << entries << "of" << lwContent->count() << "in lib" << currentLibrary->name;
}

// ---- drag and drop ----

bool ArtBrowser::isListDrag(const QDropEvent &event) const
{
    // The format alone does not tell which view the rows come from, and their numbers mean
    // something only for this list. An empty dragSourceReader counts as no list drag.
    return event.mimeData() && event.mimeData()->hasFormat(kItemViewFormat) && dragSourceReader &&
           dragSourceReader(event) == lwContent;
}

int ArtBrowser::libraryRowAt(const QPoint &position) const
{
    // The position is in the dock's coordinates, while itemAt expects those of the tree's
    // viewport. A point outside the viewport, or below the last item, gives -1.
    const QPoint inTree = twLibs->viewport()->mapFrom(this, position);
    if (!twLibs->viewport()->rect().contains(inTree))
        return -1;
    QTreeWidgetItem *item = twLibs->itemAt(inTree);
    return item ? twLibs->indexOfTopLevelItem(item) : -1;
}

bool ArtBrowser::overList(const QPoint &position) const
{
    return lwContent->rect().contains(lwContent->mapFrom(this, position));
}

void ArtBrowser::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (debugLogFlag && data)
        for (const QString &format : data->formats())
            qDebug() << format;
    // Accepts by kind of data alone, wherever the pointer enters, so that move events follow;
    // dragMoveEvent then decides by position.
    if (isListDrag(*event) || (data && data->hasUrls()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ArtBrowser::dragMoveEvent(QDragMoveEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (debugLogFlag && data)
        for (const QString &format : data->formats())
            qDebug() << format;
    const QPoint position = event->position().toPoint();
    if (isListDrag(*event)) {
        const int row = libraryRowAt(position);
        // A graphic can be dropped on any library row but the current one, where it already is.
        // Elsewhere the drag is refused and the mark removed.
        if (row >= 0 && row != currentLibraryRow()) {
            highlightLibraryItem(row);
            event->acceptProposedAction();
        } else {
            event->setDropAction(Qt::IgnoreAction);
            event->ignore();
            highlightLibraryItem(-1);
        }
        return;
    }
    if (data && data->hasUrls()) {
        const bool onTree = twLibs->rect().contains(twLibs->mapFrom(this, position));
        // Over the list, files need a current library to go into. Over the tree they do not,
        // because library files dropped there are opened.
        if ((overList(position) && currentLibrary) || onTree) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            event->setDropAction(Qt::IgnoreAction);
            event->ignore();
        }
        return;
    }
    highlightLibraryItem(-1);
}

void ArtBrowser::dragLeaveEvent(QDragLeaveEvent *)
{
    highlightLibraryItem(-1);
}

void ArtBrowser::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    const QPoint position = event->position().toPoint();
    // Read before it is overwritten below; it later decides whether the graphic is moved or just
    // copied.
    const Qt::DropAction action = event->dropAction();
    // Never accepted: the list must not remove a moved item by itself (the
    // browser has done the move), nor a file manager the dropped files.
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
    if (!data)
        return;
    if (isListDrag(*event)) {
        highlightLibraryItem(-1);
        const int treeRow = libraryRowAt(position);
        int row = -1;
        // decodeDraggedRow comes first because it fills the row. A drop beside the libraries or on
        // the current one does nothing.
        if (!decodeDraggedRow(data, row) || treeRow < 0 || treeRow == currentLibraryRow() || !currentLibrary)
            return;
        ArtLibrary *target = artLibraryAt(treeRow);
        // The copy comes before any removal, so a graphic the target refuses stays in its own
        // library.
        if (!target || target == currentLibrary || !target->copyEntryFrom(*currentLibrary, row))
            return;
        // Only a move takes the graphic out of the source; after a copy both libraries have it.
        // The list item goes together with the entry to keep the rows aligned.
        if (action == Qt::MoveAction && currentLibrary->removeEntry(row)) {
            saveLibrary(currentLibrary);
            delete lwContent->takeItem(row);
        }
        return;
    }
    if (!data->hasUrls())
        return;
    const QStringList paths = localPaths(data);
    // Where the files land decides what is done with them. Dropping "a.svg" and "b.vtart" on the
    // list imports just the first; dropping them on the tree opens just the second.
    if (overList(position) && currentLibrary) {
        QStringList designs;
        for (const QString &path : paths)
            if (!isLibraryPath(path))
                designs << path;
        if (!designs.isEmpty())
            importFiles(designs);
        return;
    }
    if (twLibs->rect().contains(twLibs->mapFrom(this, position))) {
        for (const QString &path : paths)
            if (isLibraryPath(path) && ArtLibrary::registerLibrary(path))
                insertLibraryItem(ArtLibrary::findOpen(path), true);
    }
}

// Finds the first dragged row that is a valid entry index of the current library. On false, row
// keeps the value the caller gave it.
bool ArtBrowser::decodeDraggedRow(const QMimeData *data, int &row) const
{
    if (!data || !currentLibrary)
        return false;
    QByteArray bytes = data->data(kItemViewFormat);
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    const int count = int(currentLibrary->entries.size());
    while (!stream.atEnd()) {
        qint32 r = 0;
        qint32 column = 0;
        QMap<int, QVariant> roles;
        // Qt writes each dragged item as row, column and a map of its role values. All three must
        // be read, even though only the row is used, to reach the next item.
        stream >> r >> column >> roles;
        // Data that ends in the middle of a record, or is not in this form, ends the search
        // without a row.
        if (stream.status() != QDataStream::Ok)
            return false;
        if (r >= 0 && r < count) {
            row = r;
            return true;
        }
    }
    return false;
}

// ---- what the window's drop and paste ask ----

bool ArtBrowser::isDragSource(const QObject *source) const
{
    const auto *widget = qobject_cast<const QWidget *>(source);
    return widget && widget == lwContent;
}

// Gives the data of the first dragged graphic that can be read. It walks the same records as
// decodeDraggedRow, but leaves the row's validity to readEntryData and goes on to the next record
// when that fails.
bool ArtBrowser::draggedEntryData(const QMimeData *data, QByteArray &shapeList) const
{
    if (!data || !currentLibrary)
        return false;
    QByteArray bytes = data->data(kItemViewFormat);
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    while (!stream.atEnd()) {
        qint32 row = 0;
        qint32 column = 0;
        QMap<int, QVariant> roles;
        stream >> row >> column >> roles;
        if (stream.status() != QDataStream::Ok)
            return false;
        // Read into a local array first, so shapeList is changed only on success.
        QByteArray read;
        if (currentLibrary->readEntryData(row, read, true)) {
            shapeList = read;
            return true;
        }
    }
    return false;
}
