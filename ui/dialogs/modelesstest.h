#pragma once

// The smallest dialog on the modeless base: OK and Cancel only, for trying
// the base's show and destroy lines by hand. Nothing in the program opens it.

#include "ui/dialogs/modelessdialog.h"

#include <memory>

namespace Ui {
class ModelessTest;
}

class ModelessTest : public ModelessDialog
{
    Q_OBJECT
public:
    explicit ModelessTest(QWidget *parent = nullptr);
    ~ModelessTest() override;

private:
    std::unique_ptr<Ui::ModelessTest> m_ui;
};
