// The widget layer's answers to the art library's questions.

#include "ui/docks/artlibraryui.h"

#include "app/core/mainwindowobject.h"
#include "app/core/point2.h"
#include "model/document/artlibrary.h"
#include "ui/alerts/alertbox.h"
#include "ui/canvas/canvashost.h"
#include "ui/canvas/editwindow.h"
#include "ui/dialogs/devices/gettargetfilenamedialog.h"
#include "ui/dialogs/dialogfactory.h"

#include <QCoreApplication>
#include <QWidget>

namespace {

// Free functions have no tr() of their own, so the "ArtLibrary" context is named here. It is part
// of the lookup key: with another context the existing translations would no longer be found and
// the source text would show.
QString trArt(const char *text, const char *disambiguation = nullptr)
{
    return QCoreApplication::translate("ArtLibrary", text, disambiguation);
}

class WidgetArtLibraryUi : public ArtLibraryUi
{
public:
    // Null when there is no canvas or the canvas has no host, so callers must check the result.
    Shape *loadFileAsShape(const QString &filePath) override
    {
        EditWindow *canvas = programCanvas();
        CanvasHost *host = canvas ? canvas->host() : nullptr;
        return host ? host->loadFileAsShape(filePath, Point2(0.0f, 0.0f), true) : nullptr;
    }

    ConflictAnswer askNameConflict() override
    {
        // Escape and the title bar's close mean Skip: only the Replace
        // button itself may remove a graphic.
        const int answer = showAlertChoiceClicked(
            AlertBoxIcon::Warning, trArt("Name already in use"),
            trArt("That name is already in use.\nWould you like to skip this file, rename it, or replace the "
                  "existing one?"),
            trArt("Skip", "skip importing this file"), trArt("Rename", "Rename the file being imported"),
            trArt("Replace", "Replace the existing file"), 0, qobject_cast<QWidget *>(mainWindowObject()));
        // The answer is the button's position: 0 Skip, 1 Rename, 2 Replace. Any other value falls
        // through to Skip.
        if (answer == 1)
            return Rename;
        if (answer == 2)
            return Replace;
        return Skip;
    }

    // The name goes both ways: it fills the prompt, and it is overwritten only when the dialog is
    // accepted. After a cancel the caller still has the old name.
    bool askNewName(QString &name) override
    {
        auto dialog = makeDialog<GetTargetFilenameDialog>(qobject_cast<QWidget *>(mainWindowObject()));
        dialog->setup(trArt("Enter new name", "enter a new name for the file being imported"),
                      trArt("Name:", "name prompt for the text entry box"), name, ArtLibrary::NameLength, false,
                      false);
        if (execDialog(*dialog) != QDialog::Accepted)
            return false;
        name = dialog->fileName;
        return true;
    }
};

} // namespace

void installArtLibraryUi()
{
    // The library keeps a bare pointer, so the object is static and outlives this call. A second
    // call installs the same object again.
    static WidgetArtLibraryUi ui;
    setArtLibraryUi(&ui);
}
