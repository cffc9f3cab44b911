// The launchers' least dialogs: each closes rejected when nothing answers it,
// in the program and under an unscripted factory.

#include "ui/dialogs/dialogfactory.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "ui/galvo/galvodialogs.h"
#include "ui/wizards/camera/headcameraalignmentwizard.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Runs the listed dialog twice through the factory, first with no ScriptedDialogs object alive and
// then with one that holds no answers, and expects the same rejection both times. The test walks
// the list of makers, so a dialog added there gets the same checks without further code.
std::vector<std::function<std::unique_ptr<QDialog>()>> leastDialogMakers()
{
    return {
        [] { return makeDialog<HeadCameraAlignmentWizard>(nullptr, nullptr, QString()); },
    };
}

} // namespace

TEST(LeastDialogs, NothingAnsweredIsARejectionUnderTheClassName)
{
    for (bool scripted : {false, true}) {
        // Null in the first pass. In the second it outlives the inner loop, so its record of runs
        // can be counted afterwards.
        std::unique_ptr<ScriptedDialogs> dialogs;
        if (scripted)
            dialogs = std::make_unique<ScriptedDialogs>();
        for (const auto &make : leastDialogMakers()) {
            std::unique_ptr<QDialog> dialog = make();
            const QByteArray name = dialog->metaObject()->className();
            EXPECT_NE(qobject_cast<LeastDialog *>(dialog.get()), nullptr) << name.constData();
            EXPECT_EQ(dialog->objectName().toLatin1(), name);
            EXPECT_EQ(execDialog(*dialog), int(QDialog::Rejected)) << name.constData();
            EXPECT_FALSE(dialog->isVisible());
        }
        if (scripted) {
            // One recorded run for each maker shows that the unscripted dialogs still went through
            // the factory.
            EXPECT_EQ(dialogs->run().size(), int(leastDialogMakers().size()));
        }
    }
}
