#pragma once

// Walks the new-device wizard as a user does, for the tests of the device
// list and the main window that open it: the type clicked in the list
// (unless it is the preselected one), the preselected connection kept,
// the name typed over when one is given and a size typed when none is
// shown, Next up to the summary and Finish. Returns the wizard's result.

#include "ui/wizards/device/newdevicewizard.h"

#include <QAbstractButton>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

inline int walkNewDeviceWizard(NewDeviceWizard &w, const QString &type, const QString &name = QString())
{
    w.show();
    const auto nextPage = [&w] { QTest::mouseClick(w.button(QWizard::NextButton), Qt::LeftButton); };
    for (int step = 0; step < 10 && w.currentId() != NewDeviceWizard::SummaryPage; ++step) {
        if (w.currentId() == NewDeviceWizard::ChooseDevicePage) {
            for (int i = 0; i < w.lwDevices->count(); ++i) {
                QListWidgetItem *item = w.lwDevices->item(i);
                if (item->data(Qt::UserRole).toString() != type || item->isSelected())
                    continue;
                w.lwDevices->scrollToItem(item);
                QTest::mouseClick(w.lwDevices->viewport(), Qt::LeftButton, {},
                                  w.lwDevices->visualItemRect(item).center());
            }
        } else if (w.currentId() == NewDeviceWizard::DeviceNamePage) {
            if (!name.isEmpty()) {
                QTest::keyClick(w.leDevName, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(w.leDevName, name);
            }
            for (QDoubleSpinBox *box : {w.sbSizeX, w.sbSizeY}) {
                if (box->value() > 0.0)
                    continue;
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(box, "300");
            }
        }
        if (!w.button(QWizard::NextButton)->isEnabled()) {
            ADD_FAILURE() << "Next is disabled on page " << w.currentId();
            return QDialog::Rejected;
        }
        nextPage();
    }
    EXPECT_EQ(w.currentId(), NewDeviceWizard::SummaryPage);
    QTest::mouseClick(w.button(QWizard::FinishButton), Qt::LeftButton);
    return w.result();
}
