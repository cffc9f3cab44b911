// The shapes a job outputs and the job buttons.

#include "ui/mainwindow/mainwindow.h"

#include "ui/mainwindow/leastform.h"

bool MainWindow::collectOutputShapes(QList<Shape *> &shapes)
{
    (void)shapes;
    leastForm("collectOutputShapes");
    return false;
}

void MainWindow::updateOutputButtons()
{
    leastForm("updateOutputButtons");
}
