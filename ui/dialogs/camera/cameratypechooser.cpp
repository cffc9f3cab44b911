// The camera mounting question.

#include "ui/dialogs/camera/cameratypechooser.h"

#include "ui_cameratypechooser.h"

CameraTypeChooser::CameraTypeChooser(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CameraTypeChooser>())
{
    m_ui->setupUi(this);
}

CameraTypeChooser::~CameraTypeChooser() = default;

void CameraTypeChooser::on_pbOverhead_clicked()
{
    // Set before accept(), which ends the dialog and lets the caller read choice().
    m_choice = BedCamera;
    accept();
}

void CameraTypeChooser::on_pbHeadMounted_clicked()
{
    // The same order holds here: first the answer, then the close.
    m_choice = HeadCamera;
    accept();
}
