#pragma once

// The merge of another library file into the current one: the result as a
// list coloured by where each entry came from, the choice for paths both
// libraries hold with different settings, and Save, which writes the result
// to a file the user picks. The panel then makes that file current.

#include "model/layers/cutlibrarymerger.h"

#include <QDialog>
#include <QString>

namespace Ui {
class CutLibraryMergeWidget;
} // namespace Ui

class CutLibraryMergeWidget : public QDialog
{
    Q_OBJECT
public:
    explicit CutLibraryMergeWidget(QWidget *parent = nullptr);
    ~CutLibraryMergeWidget() override;

    Ui::CutLibraryMergeWidget *form = nullptr;
    CutLibraryMerger merger;
    CutLibraryMergeMode mergeMode = KeepNew;
    // The file to make current afterwards; empty when nothing was saved.
    QString outputPath;

public slots:
    void DoMerge();

private slots:
    void on_rbKeepNew_clicked();
    void on_rbRenameNew_clicked();
    void on_rbKeepOriginal_clicked();
    void on_rbRenameOriginal_clicked();
    void on_buttonBox_accepted();

private:
    void modeClicked();
};
