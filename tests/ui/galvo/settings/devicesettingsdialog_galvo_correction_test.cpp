// The galvo settings' correction file and calibrations: small .cor files
// written from the file layouts (a format 2 header with its units per mm, a
// format 1 header with its six lens values, flag words and field size),
// chosen through the file dialog's seam; the calibration dialogs answered
// through the dialog factory.

#include "ui/galvo/settings/devicesettingsdialog_galvo.h"

#include "ui_devicesettingsdialog_galvo.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "tests/fakes/recordinggalvoprotocol.h"
#include "ui/dialogs/devices/smalldevicedialogs.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/galvo/calibration/calibrategalvofielddialog.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFile>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <limits>

namespace {

// Writes small correction files byte by byte into a temporary folder, has the galvo settings
// dialog load them, and checks what the form shows, which boxes it locks and what OK stores. The
// fixture puts its own preferences into the global app state and answers the file dialog from a
// list the test fills, so no real dialog opens. A test writes a file, opens the form for a board
// name, loads the path and then reads the boxes or the stored keys. Opening again builds a new
// dialog on the same device, so what one show stored is what the next one loads.
void putDouble(QByteArray &bytes, int at, double value)
{
    qToLittleEndian(value, bytes.data() + at);
}

// Takes four bytes from the offset on, so the buffer must already reach that far: the flag word at
// 364 ends just before the double at 368.
void putInt(QByteArray &bytes, int at, qint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

// "JCZ_COR_2_1" with its units per mm at byte 28: the field is 65536 / that.
QByteArray format2(double fieldMm)
{
    QByteArray bytes(64, '\0');
    // Eleven bytes replace eleven, so the array keeps its length and offset 28 stays where it was.
    bytes.replace(0, 11, "JCZ_COR_2_1");
    // A field of 110 mm is stored as about 595.78 units per mm; the double takes bytes 28 to 35.
    putDouble(bytes, 28, 65536.0 / fieldMm);
    return bytes;
}

// "LMC1COR_1.0" in UTF-16LE, the six lens values at 40 to 87, the flag words
// at 360 and 364 (a table when either is set) and the field size at 376.
QByteArray format1(const double (&lens)[6], bool table, double fieldMm)
{
    // The last value written, at 376, ends at byte 383, so 400 bytes hold every field and the rest
    // reads as zero.
    QByteArray bytes(400, '\0');
    const char16_t header[] = u"LMC1COR_1.0";
    // The literal's terminator is not copied: eleven code units fill bytes 0 to 21.
    for (int i = 0; i < 11; ++i)
        qToLittleEndian(quint16(header[i]), bytes.data() + 2 * i);
    for (int i = 0; i < 6; ++i)
        putDouble(bytes, 40 + 8 * i, lens[i]);
    putInt(bytes, 360, table ? 1 : 0);
    putInt(bytes, 364, 0);
    putDouble(bytes, 368, 1000.0);
    putDouble(bytes, 376, fieldMm);
    return bytes;
}

// Owns everything the dialog points to. The device, protocol and preferences outlive each dialog,
// which holds plain pointers to the first two.
class GalvoCorrection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Kept for TearDown, because the global pointer must not be left on a member of this
        // fixture.
        before = appState().prefs;
        appState().prefs = &prefs;
        prefs.setUnits(0);
        appState().uiUnits.setMode(0);
        device.width = device.height = 150;
        // Each request is recorded before it is answered, so a test can check the caption, filters
        // and folder as well as the outcome.
        setFileDialogHandler([this](const FileDialogRequest &request, int &) {
            requests << request;
            return answer;
        });
    }
    void TearDown() override
    {
        // The dialog goes first, while the device, the protocol and the global preferences are all
        // still alive.
        dialog.reset();
        // The handler captures this fixture and must be gone before the fixture is.
        setFileDialogHandler({});
        appState().uiUnits.setMode(0);
        appState().prefs = before;
    }

    // The file is closed when this returns, so the dialog finds all its bytes on disk. Writing to
    // a name again replaces the old content.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Destroys the dialog of the previous call, so a form reference from it must not be used
    // afterwards; tests bind a new one, such as `again`. The device and protocol are set before
    // show(), and the callers expect the stored values on the form straight after it.
    Ui::DeviceSettingsDialog_Galvo &open(const char *board)
    {
        dialog.reset();
        protocol.typeName = device.name = QString::fromLatin1(board);
        dialog = std::make_unique<DeviceSettingsDialog_Galvo>();
        dialog->device = &device;
        dialog->protocol = &protocol;
        dialog->show();
        return *dialog->form();
    }
    // An empty path becomes an empty list, the answer of a cancelled file dialog.
    void load(const QString &path)
    {
        answer = path.isEmpty() ? QStringList() : QStringList{path};
        QTest::mouseClick(dialog->form()->pbLoadCorFile, Qt::LeftButton);
    }
    void ok() { dialog->form()->buttonBox->button(QDialogButtonBox::Ok)->click(); }
    // A missing key gives an undefined value that reads as false or 0, so absence has to be
    // checked with contains() instead.
    QJsonValue stored(const char *key) const { return device.settings.value(QLatin1String(key)); }
    // The order is relied on: the lens test compares box i with lens value i, so index 3 must be
    // galvo 2's skew, 0.98.
    QList<QDoubleSpinBox *> distortion() const
    {
        Ui::DeviceSettingsDialog_Galvo &f = *dialog->form();
        // In the reader's order: bulge, skew, trapezoid, galvo 1 then 2.
        return {f.sbG1_Bulge, f.sbG2_Bulge, f.sbG1_Skew, f.sbG2_Skew, f.sbG1_Trapezoid, f.sbG2_Trapezoid};
    }

    QTemporaryDir folder;
    QStringList answer;
    QList<FileDialogRequest> requests;
    AppPrefs prefs;
    AppPrefs *before = nullptr;
    LaserDevice device;
    RecordingGalvoProtocol protocol;
    std::unique_ptr<DeviceSettingsDialog_Galvo> dialog;
};

TEST_F(GalvoCorrection, AJczFileWithAFieldSetsTheFieldAndLocksWidthAndDistortion)
{
    const QString path = write("field110.cor", format2(110.0));
    // Both values differ from what the file brings, so the 100 % and 1.0 expected below can only
    // come from loading it.
    device.settings = QJsonObject{{"Galvo_1_Scale", 1.2}, {"Galvo_2_Bulge", 1.05}};
    Ui::DeviceSettingsDialog_Galvo &form = open("JCZFiber");
    load(path);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].caption, "Load Correction File");
    EXPECT_EQ(requests[0].filters, QStringList{"Correction File (*.cor)"});
    EXPECT_EQ(requests[0].mode, int(FileDialogOpenFile));
    EXPECT_TRUE(requests[0].startFolder.isEmpty());
    EXPECT_TRUE(requests[0].defaultExtension.isEmpty());

    EXPECT_EQ(form.leCorFilePath->text(), path);
    EXPECT_NEAR(form.sbPageWidth->value(), 110.0, 1e-6);
    EXPECT_NEAR(form.sbPageHeight->value(), 110.0, 1e-6);
    EXPECT_DOUBLE_EQ(form.sbG1_Scale->value(), 100.0);
    EXPECT_DOUBLE_EQ(form.sbG2_Scale->value(), 100.0);
    for (QDoubleSpinBox *box : distortion()) {
        EXPECT_DOUBLE_EQ(box->value(), 1.0) << box->objectName().toStdString();
        EXPECT_FALSE(box->isEnabled());
    }
    EXPECT_FALSE(form.lblG1_Skew->isEnabled());
    EXPECT_FALSE(form.sbPageWidth->isEnabled());
    EXPECT_TRUE(form.sbG1_Scale->isEnabled()); // the scales stay editable on JCZ
    ok();
    EXPECT_EQ(stored("CorrectionFile").toString(), path);
    // The scales were left at the 100 % the file set, so there is nothing to override.
    EXPECT_FALSE(stored("CorScaleOverride").toBool());
    EXPECT_NEAR(device.width, 110.0f, 1e-3f);

    // Shown again, the file still fixes the field: scales 100 % unless the
    // user keeps another, which then overrides.
    Ui::DeviceSettingsDialog_Galvo &again = open("JCZFiber");
    EXPECT_FALSE(again.sbPageWidth->isEnabled());
    EXPECT_FALSE(again.sbG2_Bulge->isEnabled());
    EXPECT_DOUBLE_EQ(again.sbG1_Scale->value(), 100.0);
    // 101 % differs from the file's 100 %, so OK stores 1.01 together with the override flag.
    // Without the flag the third show would go back to 100 %.
    again.sbG1_Scale->setValue(101.0);
    ok();
    EXPECT_TRUE(stored("CorScaleOverride").toBool());
    EXPECT_NEAR(stored("Galvo_1_Scale").toDouble(), 1.01, 1e-6);
    Ui::DeviceSettingsDialog_Galvo &kept = open("JCZFiber");
    EXPECT_DOUBLE_EQ(kept.sbG1_Scale->value(), 101.0);
}

TEST_F(GalvoCorrection, AJczFileWithoutAFieldSuppliesTheDistortionValues)
{
    // Six different values, so two boxes filled in the wrong order would be noticed.
    const double lens[6] = {1.01, 1.02, 0.99, 0.98, 1.03, 0.97};
    // No table and a field size of 0: the file says nothing about the field, so the width stays
    // free while the distortion is locked.
    const QString path = write("lens.cor", format1(lens, false, 0.0));
    Ui::DeviceSettingsDialog_Galvo &form = open("JCZFiber");
    load(path);
    EXPECT_EQ(form.leCorFilePath->text(), path);
    const QList<QDoubleSpinBox *> boxes = distortion();
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(boxes[i]->value(), lens[i], 1e-9) << boxes[i]->objectName().toStdString();
        EXPECT_FALSE(boxes[i]->isEnabled());
    }
    EXPECT_TRUE(form.sbPageWidth->isEnabled());
    ok();
    EXPECT_FALSE(stored("CorScaleOverride").toBool());
    EXPECT_NEAR(stored("Galvo_2_Skew").toDouble(), 0.98, 1e-6);
}

// On TVK the board reads the file itself: any existing file fixes the field.
TEST_F(GalvoCorrection, ATvkFileLocksScalesWidthAndDistortionAndTheScalesOverride)
{
    // The text has neither known header, so it is accepted here for existing, not for its content.
    const QString path = write("any.cor", "not a correction file at all");
    // A stored 1.2 shows as 120 % and sets the override on OK; 1.0 equals the file's own scale and
    // leaves it off.
    for (double scale : {1.2, 1.0}) {
        SCOPED_TRACE(scale);
        device.settings = QJsonObject{{"Galvo_2_Scale", scale}};
        Ui::DeviceSettingsDialog_Galvo &form = open("TVKFiber");
        load(path);
        EXPECT_EQ(form.leCorFilePath->text(), path);
        // The casts give the list a single element type, as the widgets are of different classes.
        for (QWidget *w : {static_cast<QWidget *>(form.sbG1_Scale), static_cast<QWidget *>(form.lblG2_Scale),
                           static_cast<QWidget *>(form.pbCalibrateG1), static_cast<QWidget *>(form.pbCalibrateG2),
                           static_cast<QWidget *>(form.sbPageWidth), static_cast<QWidget *>(form.sbG1_Trapezoid)})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_DOUBLE_EQ(form.sbG2_Scale->value(), scale * 100.0);
        ok();
        EXPECT_EQ(stored("CorScaleOverride").toBool(), scale != 1.0);
    }
}

TEST_F(GalvoCorrection, ClearRemovesTheFileAndFreesOnlyTheDistortionUntilTheNextShow)
{
    // The path is stored before the show, so the locks come from loading the settings and not from
    // a click.
    device.settings = QJsonObject{{"CorrectionFile", write("f.cor", format2(110.0))}};
    Ui::DeviceSettingsDialog_Galvo &form = open("JCZFiber");
    EXPECT_FALSE(form.sbG1_Bulge->isEnabled());
    QTest::mouseClick(form.pbClearCorFile, Qt::LeftButton);
    EXPECT_TRUE(form.leCorFilePath->text().isEmpty());
    EXPECT_TRUE(form.sbG1_Bulge->isEnabled());
    // Clearing leaves the width lock as the show set it; the next show finds no stored path and
    // frees the width.
    EXPECT_FALSE(form.sbPageWidth->isEnabled());
    ok();
    EXPECT_FALSE(device.settings.contains("CorrectionFile"));
    Ui::DeviceSettingsDialog_Galvo &again = open("JCZFiber");
    EXPECT_TRUE(again.sbPageWidth->isEnabled());
}

// Nothing changes for a cancelled choice, a path that is no file, a file
// the reader refuses, or one whose field size is not a length.
TEST_F(GalvoCorrection, AFileThatCannotBeUsedChangesNothing)
{
    const double lens[6] = {1.01, 1.02, 0.99, 0.98, 1.03, 0.97};
    // Entry 5, nan.cor, is used again at the end of the test, so a new entry must go after it. The
    // field of tiny2.cor is 32768 mm, which gives 65536 / 32768 = 2 units per mm.
    const QString choices[] = {
        QString(),
        folder.filePath("missing.cor"),
        folder.path(),
        write("junk.cor", "JCZ_COR_2"),
        write("tiny2.cor", format2(65536.0 / 2.0)), // units per mm below 5
        write("nan.cor", format1(lens, true, std::numeric_limits<double>::quiet_NaN())),
        write("negative.cor", format1(lens, true, -50.0)),
        write("lensnan.cor", format1({1.0, std::numeric_limits<double>::quiet_NaN(), 1.0, 1.0, 1.0, 1.0}, false, 0.0)),
        write("lensinf.cor", format1({1.0, 1.0, 1.0, 1.0, 1.0, std::numeric_limits<double>::infinity()}, false, 0.0)),
    };
    // Values away from the defaults, so a file that was applied by mistake would show as 100 % or
    // 1.0.
    device.settings = QJsonObject{{"Galvo_1_Bulge", 1.1}, {"Galvo_1_Scale", 1.2}};
    Ui::DeviceSettingsDialog_Galvo &form = open("JCZFiber");
    // One dialog takes all the choices in turn, so a trace left by one of them would fail the
    // following checks too.
    for (const QString &choice : choices) {
        SCOPED_TRACE(choice.toStdString());
        load(choice);
        EXPECT_TRUE(form.leCorFilePath->text().isEmpty());
        EXPECT_DOUBLE_EQ(form.sbPageWidth->value(), 150.0);
        EXPECT_DOUBLE_EQ(form.sbG1_Scale->value(), 120.0);
        EXPECT_DOUBLE_EQ(form.sbG1_Bulge->value(), 1.1);
        EXPECT_TRUE(form.sbG1_Bulge->isEnabled());
        EXPECT_TRUE(form.sbPageWidth->isEnabled());
    }
    ok();
    EXPECT_FALSE(device.settings.contains("CorrectionFile"));
    EXPECT_FALSE(stored("CorScaleOverride").toBool());

    // Stored, such a file fixes nothing, yet any stored path locks the width.
    device.settings = QJsonObject{{"CorrectionFile", choices[5]}, {"Galvo_1_Scale", 1.2},
                                  {"CorScaleOverride", false}};
    // This reference hides the fixture's stored() from here on, so the helper cannot be called
    // below it.
    Ui::DeviceSettingsDialog_Galvo &stored = open("JCZFiber");
    EXPECT_DOUBLE_EQ(stored.sbG1_Scale->value(), 120.0);
    EXPECT_FALSE(stored.sbPageWidth->isEnabled());
}

TEST_F(GalvoCorrection, TheScaleCalibrationsNameTheirAxisAndIgnoreAZeroResult)
{
    ScriptedDialogs dialogs;
    QStringList titles;
    // Captured by reference: the test changes what the scripted dialog enters between two clicks.
    double measured = 0.0;
    dialogs.answer("CalibrateSingleAxisDialog", [&](QDialog &d) {
        auto &c = static_cast<CalibrateSingleAxisDialog &>(d);
        titles << c.lblTitle->text();
        // The title was added just before, so a size of 1 means the first dialog, galvo 1 at 100
        // %, and 2 means galvo 2 at 120 %.
        EXPECT_DOUBLE_EQ(c.sbCurrent->value(), titles.size() == 1 ? 100.0 : 120.0);
        c.sbRequested->setValue(100.0);
        c.sbMeasured->setValue(measured);
        return int(QDialog::Accepted);
    });
    // With galvo 1 not on X the axes are swapped, which the two titles below have to follow.
    device.settings = QJsonObject{{"Galvo_1_is_X", false}, {"Galvo_2_Scale", 1.2}};
    Ui::DeviceSettingsDialog_Galvo &form = open("JCZFiber");
    measured = 0.0; // a result of 0 leaves the scale
    QTest::mouseClick(form.pbCalibrateG1, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(form.sbG1_Scale->value(), 100.0);
    measured = 80.0; // 100 / 80 of 120 %
    QTest::mouseClick(form.pbCalibrateG2, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(form.sbG2_Scale->value(), 150.0);
    EXPECT_EQ(titles, (QStringList{"Calibrate Galvo 1 (Y axis)", "Calibrate Galvo 2 (X axis)"}));

    // From here the dialog is rejected, so the 150 % just reached has to stay.
    dialogs.answer("CalibrateSingleAxisDialog", int(QDialog::Rejected));
    QTest::mouseClick(form.pbCalibrateG2, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(form.sbG2_Scale->value(), 150.0);
}

// The field calibration gets the width in the machine unit and the scales
// as fractions; accepted, it sets width, height and both scales.
TEST_F(GalvoCorrection, TheFieldCalibrationHandsOverTheFieldAndTakesItsResult)
{
    ScriptedDialogs dialogs;
    // Captured by reference, so one script serves both runs. It fills in the new values each time,
    // and the result code alone decides whether the form takes them.
    int result = QDialog::Rejected;
    dialogs.answer("CalibrateGalvoFieldDialog", [&](QDialog &d) {
        auto &c = static_cast<CalibrateGalvoFieldDialog &>(d);
        EXPECT_NEAR(c.currentField, 100.0 / 25.4, 1e-4);
        EXPECT_FLOAT_EQ(c.galvo1Scale, 1.25f);
        EXPECT_FLOAT_EQ(c.galvo2Scale, 0.8f);
        EXPECT_EQ(c.sbCurrentField->suffix(), "in");
        c.newField = 5.0f;
        c.newGalvo1Scale = 1.1f;
        c.newGalvo2Scale = 0.9f;
        return result;
    });
    device.width = device.height = 100;
    device.settings = QJsonObject{{"Galvo_1_Scale", 1.25}, {"Galvo_2_Scale", 0.8}};
    // The mode is set in the preferences and in the live units before the show, so the 100 mm
    // field appears as 3.937 in.
    prefs.setUnits(2);
    appState().uiUnits.setMode(2);
    Ui::DeviceSettingsDialog_Galvo &form = open("JCZFiber");
    QTest::mouseClick(form.pbCalibrateField, Qt::LeftButton);
    // Rejected: the width and scale are unchanged although the script had set new ones.
    EXPECT_NEAR(form.sbPageWidth->value(), 100.0 / 25.4, 1e-3);
    EXPECT_DOUBLE_EQ(form.sbG1_Scale->value(), 125.0);

    result = QDialog::Accepted;
    QTest::mouseClick(form.pbCalibrateField, Qt::LeftButton);
    EXPECT_NEAR(form.sbPageWidth->value(), 5.0, 1e-6);
    EXPECT_NEAR(form.sbPageHeight->value(), 5.0, 1e-6);
    EXPECT_NEAR(form.sbG1_Scale->value(), 110.0, 1e-3);
    EXPECT_NEAR(form.sbG2_Scale->value(), 90.0, 1e-3);
    ok();
    // The form holds inches and the device millimetres: 5 × 25.4 = 127.
    EXPECT_NEAR(device.width, 127.0f, 0.01f);
}

} // namespace
