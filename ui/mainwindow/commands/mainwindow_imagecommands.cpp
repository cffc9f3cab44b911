// The image commands and the image and shape commands with dialogs: each
// slot hands the selection to its command in ui/commands.

#include "ui/mainwindow/mainwindow.h"

#include "ui/commands/imagecommands.h"
#include "ui/commands/imagedialogcommands.h"
#include "ui/dialogs/properties/barcodewidget.h"

// Each menu slot here asks editCommandsAllowed() first and does nothing, without a message, when
// it refuses. The command function gets the whole window, not a list of shapes. traceBitmap() and
// the bar code callback carry no such check.
void MainWindow::on_actionConvert_to_Bitmap_triggered()
{
    if (editCommandsAllowed())
        convertToBitmap(*this);
}

void MainWindow::on_actionApply_Crop_Path_to_Image_triggered()
{
    if (editCommandsAllowed())
        applyCropPathToImage(*this);
}

void MainWindow::on_actionRemove_Crop_from_Image_triggered()
{
    if (editCommandsAllowed())
        removeCropFromImage(*this);
}

void MainWindow::on_actionFlatten_Image_Crop_triggered()
{
    if (editCommandsAllowed())
        flattenImageCrop(*this);
}

void MainWindow::on_actionMulti_Trace_triggered()
{
    if (editCommandsAllowed())
        multiTrace(*this);
}

// The leading :: is needed: inside the class, name lookup stops at this member, which hides the
// free function of the same name.
void MainWindow::traceBitmap(BitmapShape *bitmap)
{
    ::traceBitmap(*this, bitmap);
}

void MainWindow::on_actionTrace_Image_triggered()
{
    if (editCommandsAllowed())
        traceImage(*this);
}

void MainWindow::on_actionAdjust_Image_triggered()
{
    if (editCommandsAllowed())
        adjustImage(*this);
}

void MainWindow::on_actionCopy_Along_Path_triggered()
{
    if (editCommandsAllowed())
        copyAlongPath(*this);
}

void MainWindow::CreateBarCode_CallBack(int result)
{
    // The cast gives null when the open dialog is absent or of another type, and finishBarCode()
    // then receives that null together with the result.
    finishBarCode(qobject_cast<BarCodeWidget *>(openModelessDialog()), result);
}
