// The protocols' messages and the numeric edit bar's listeners.

#include "ui/mainwindow/mainwindow.h"

#include "ui/mainwindow/leastform.h"

// Passes protocol messages on to m_protocolMessages with text and kind unchanged. The edit bar's
// listeners report their names to leastForm and read neither control nor value.
void MainWindow::postMessage(const QString &text, int kind)
{
    m_protocolMessages.postMessage(text, kind);
}

void MainWindow::numEditChanged(QNumEdit *edit, float value)
{
    (void)edit;
    (void)value;
    leastForm("numEditChanged");
}

void MainWindow::xyControlChanged(QXYControl *control, bool isX, float value)
{
    (void)control;
    (void)isX;
    (void)value;
    leastForm("xyControlChanged");
}
