/*
 * Fills a dialog on the logging base from its generated form.
 */
#include "ui/dialogs/modelesstest.h"

#include "ui_modelesstest.h"

ModelessTest::ModelessTest(QWidget *parent) : ModelessDialog(parent), m_ui(std::make_unique<Ui::ModelessTest>())
{
    m_ui->setupUi(this);
}

// Defined here because unique_ptr needs the complete form type to delete it.
ModelessTest::~ModelessTest() = default;
