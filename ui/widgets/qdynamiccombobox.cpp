// The announcement before the list opens.

#include "ui/widgets/qdynamiccombobox.h"

QDynamicComboBox::QDynamicComboBox(QWidget *parent) : QComboBox(parent) {}

QDynamicComboBox::~QDynamicComboBox() = default;

void QDynamicComboBox::showPopup()
{
    emit popupShown();
    QComboBox::showPopup();
}
