// The configuration readers, the conversions and the apply step, on small
// configurations written here from the two formats' layouts.

#include "ui/galvo/import/galvoconfigimport.h"

#include "app/core/appstate.h"
#include "CoreGui/laser/devicesetup.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>

namespace {

using F = GalvoConfigFormat;

// Returns void because ASSERT_TRUE can only be used in such a function. A failed open ends this
// helper but not its caller, which then runs on without the file.
void writeFile(const QString &path, const QByteArray &bytes)
{
    // QFile does not create folders, so the path's parents are made first. The file is closed on
    // leaving the function, and its bytes are on disk before any reader opens it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The summary must run before applyTo (it leaves the laser family).
WizardDeviceSetup importInto(GalvoConfigImport &imp)
{
    imp.prepareCorrectionFile();
    imp.summaryHtml(QString());
    // Starts without settings, so whatever it holds afterwards came from the import.
    WizardDeviceSetup device;
    imp.applyTo(device);
    return device;
}

class GalvoConfigImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        before = appState().settingsFolder;
        // Points the settings folder into the temporary directory, so that nothing an import
        // stores reaches the user's own folder. TearDown restores it while the directory still
        // exists.
        appState().settingsFolder = dir.filePath("settings");
        QDir().mkpath(dir.filePath("settings"));
    }
    void TearDown() override { appState().settingsFolder = before; }

    // A Velmora file beside nothing; an EZCad file in "cfg", whose parent
    // holds the pen library in PARAM when one is given.
    GalvoConfigImport velmora(const QByteArray &body)
    {
        const QString path = dir.filePath("tvk/lens.cfg");
        writeFile(path, body);
        return GalvoConfigImport(F::Velmora, path);
    }
    GalvoConfigImport ezcad(const QByteArray &body, const QByteArray &penLibrary = QByteArray())
    {
        const QString path = dir.filePath("ezcad/cfg/markcfg0");
        writeFile(path, body);
        // Tests for null, not for empty: the default argument writes no library at all, while an
        // empty but non-null one would write an empty file.
        if (!penLibrary.isNull())
            writeFile(dir.filePath("ezcad/PARAM/MarkParam.lib"), penLibrary);
        return GalvoConfigImport(F::EZCad, path);
    }

    QTemporaryDir dir;
    QString before;
};

TEST_F(GalvoConfigImportTest, TablesHaveTheirRowsAndPaths)
{
    // Fixed row counts, so adding or dropping a field has to be a deliberate change here as well.
    // The summaries are shorter than the tables, as some fields are read but not listed.
    EXPECT_EQ(GalvoConfigImport::fieldTable(F::Velmora).size(), 57u);
    EXPECT_EQ(GalvoConfigImport::fieldTable(F::EZCad).size(), 59u);
    EXPECT_EQ(GalvoConfigImport::summaryOrder(F::Velmora).size(), 43);
    EXPECT_EQ(GalvoConfigImport::summaryOrder(F::EZCad).size(), 45);

    // Neither configuration file exists: section, table and library path are settled by the
    // constructor, before anything is read.
    GalvoConfigImport v(F::Velmora, dir.filePath("a/lens.cfg"));
    EXPECT_EQ(v.sectionName, "[default]");
    EXPECT_EQ(v.penLibraryPath, QDir(dir.filePath("a")).absoluteFilePath("MarkParam.lib"));
    // The PARAM folder is made before the object, which looks up its library path while it is
    // constructed. The library itself need not be there.
    QDir().mkpath(dir.filePath("b/PARAM"));
    GalvoConfigImport e(F::EZCad, dir.filePath("b/cfg/markcfg0"));
    EXPECT_EQ(e.sectionName, "[LMC_CFG]");
    EXPECT_EQ(e.penLibraryPath, QDir(dir.filePath("b/PARAM")).absoluteFilePath("MarkParam.lib"));
    // The field size is marked with a key of its own, because it becomes the device's width and
    // height and not a setting.
    EXPECT_EQ(QString::fromLatin1(e.fields.value("FIELDSIZE").settingKey), GalvoConfigImport::kSizeKey);
    EXPECT_EQ(e.fields.value("STARTMARKPORT").kind, ConfigFieldKind::Int);
    // The same key has a different kind in each format, which decides whether a port number
    // arrives as an integer or as a float.
    EXPECT_EQ(v.fields.value("STARTMARKPORT").kind, ConfigFieldKind::Float);
    EXPECT_FALSE(v.fields.contains("REDLIGHTINPORT"));
}

TEST_F(GalvoConfigImportTest, ReadsOnlyTheLinesAfterTheSectionLine)
{
    // The first LEN_WORKSIZE stands before the section line and is skipped. A later section header
    // does not end the reading, so 110 under [later] is taken, and of the two angles the last one
    // wins. The unknown key, the line with two equals signs and the one with none leave no entry.
    // 1e40 is a number but too large for a float, so it goes the way of nan and inf.
    GalvoConfigImport imp = velmora("[other]\r\n"
                                    "LEN_WORKSIZE=50\r\n"
                                    "[default]\r\n"
                                    "LEN_SCALEX = 98\r\n"
                                    "  LEN_SCALEY=102  \r\n"
                                    "CORFILE=C:\\lens\\a.cor\r\n"
                                    "NAME=abc\r\n"
                                    "MINPWMFREQ=1=2\r\n"
                                    "junk line\r\n"
                                    "LEN_BUCKETX=nan\r\n"
                                    "LEN_BUCKETY=inf\r\n"
                                    "LEN_PRRLX=1e40\r\n"
                                    "[later]\r\n"
                                    "LEN_WORKSIZE=110\r\n"
                                    "LEN_ROTATEANGLE=1.5\r\n"
                                    "LEN_ROTATEANGLE=2.5\r\n");
    ASSERT_TRUE(imp.read());
    QMap<QString, QVariant> expected;
    // The key keeps its blank; no infinity or NaN reaches a setting.
    expected.insert("LEN_SCALEX ", 98.0f);
    // Blanks around the whole line are dropped, but the one before the equals sign stays in the
    // key, where no field of the table will match it.
    expected.insert("LEN_SCALEY", 102.0f);
    expected.insert("CORFILE", QStringLiteral("C:\\lens\\a.cor"));
    expected.insert("LEN_WORKSIZE", 110.0f);
    expected.insert("LEN_ROTATEANGLE", 2.5f);
    EXPECT_EQ(imp.values, expected);
    // Checked apart from the map, because comparing variants converts between number types: a
    // double 110 would have passed above.
    EXPECT_EQ(imp.values.value("LEN_WORKSIZE").typeId(), QMetaType::Float);
}

TEST_F(GalvoConfigImportTest, AFileWithoutItsSectionLineFailsAndKeepsValues)
{
    struct Case
    {
        const char *name;
        QByteArray body;
    } cases[] = {
        {"indented", "  [default]\nLEN_WORKSIZE=110\n"},
        {"lower case", "[DEFAULT]\nLEN_WORKSIZE=110\n"},
        {"none", "LEN_WORKSIZE=110\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The section line is matched as it stands, so leading blanks or another case do not
        // count, although blanks around value lines are forgiven.
        GalvoConfigImport imp = velmora(c.body);
        // A planted value shows that a failed read neither clears the map nor adds to it.
        imp.values.insert("kept", 1.0f);
        EXPECT_FALSE(imp.read());
        EXPECT_EQ(imp.values.size(), 1);
    }
    // A file that cannot be opened gives the same answer as one without its section.
    GalvoConfigImport missing(F::EZCad, dir.filePath("nothing/markcfg0"));
    EXPECT_FALSE(missing.read());
}

TEST_F(GalvoConfigImportTest, PenLibraryGivesAllEightDefaults)
{
    GalvoConfigImport imp = ezcad("[LMC_CFG]\nFIELDSIZE=110\n",
                                  "LOOSE=1\n[Pen0]\nSTARTTC=5\n[Default]\nSTARTTC=150\nLASEROFFTC=12.9\nENDTC=-1e30\n"
                                  "JUMPSPEED=fast\nm_dJumpLengthLimit=10.5\n[Empty]\n");
    ASSERT_TRUE(imp.read());
    // From [Default]; the 5 under [Pen0] must not be picked up.
    EXPECT_EQ(imp.values.value("Default_LaserOn_TC"), QVariant(150));
    EXPECT_EQ(imp.values.value("Default_LaserOff_TC"), QVariant(12)); // truncated
    // -1e30 is far outside an int, and converting it unchecked would be undefined, so it is held
    // at the lowest int.
    EXPECT_EQ(imp.values.value("Default_End_TC"), QVariant(std::numeric_limits<int>::min())); // kept in range
    // A key the library leaves out still gets an entry, filled with its default.
    EXPECT_EQ(imp.values.value("Default_Polygon_TC"), QVariant(100));
    // The default also stands in for text that is no number, here "fast".
    EXPECT_EQ(imp.values.value("Default_JumpSpeed"), QVariant(4000.0f)); // not a number
    EXPECT_EQ(imp.values.value("Default_MinJumpDelay"), QVariant(100));
    EXPECT_EQ(imp.values.value("Default_MaxJumpDelay"), QVariant(200));
    EXPECT_EQ(imp.values.value("Default_MaxJumpDistance"), QVariant(10.5f));
    EXPECT_EQ(imp.values.value("FIELDSIZE"), QVariant(110.0f));

    // The float kind of the jump distance survives into the settings.
    WizardDeviceSetup device = importInto(imp);
    // A whole-number kind would have cut this to 10.
    EXPECT_EQ(device.settings.value("Default_MaxJumpDistance").toDouble(), 10.5);
    EXPECT_EQ(device.settings.value("Default_LaserOn_TC").toInt(), 150);

    QJsonObject ini;
    ASSERT_TRUE(readIniFile(dir.filePath("ezcad/PARAM/MarkParam.lib"), ini));
    // The plain reader keeps more than the import uses: lines before any header are gathered under
    // "untitled", numbers become numbers, other text stays a string, and a section without keys is
    // left out.
    EXPECT_EQ(ini.value("untitled").toObject().value("LOOSE").toDouble(), 1.0);
    EXPECT_EQ(ini.value("Default").toObject().value("JUMPSPEED").toString(), "fast");
    EXPECT_FALSE(ini.contains("Empty"));
    EXPECT_EQ(ini.value("Pen0").toObject().value("STARTTC").toDouble(), 5.0);
}

TEST_F(GalvoConfigImportTest, PenLibraryWithoutDefaultSectionOrFileAddsNothing)
{
    GalvoConfigImport noDefault = ezcad("[LMC_CFG]\nFIELDSIZE=110\n", "[Pen0]\nSTARTTC=5\n");
    EXPECT_TRUE(noDefault.read());
    // Without [Default] not one of the eight defaults is added, and the field size is the sole
    // entry. The read still succeeds, since the library is optional.
    EXPECT_EQ(noDefault.values.size(), 1);
    QFile::remove(dir.filePath("ezcad/PARAM/MarkParam.lib"));
    // The configuration written above is still on disk, so the same path now serves for the case
    // without a library.
    GalvoConfigImport noFile(F::EZCad, dir.filePath("ezcad/cfg/markcfg0"));
    EXPECT_TRUE(noFile.read());
    // Asked directly, the reader does report the missing file; it is read() that carries on
    // regardless.
    EXPECT_FALSE(noFile.readPenDefaults());
    EXPECT_EQ(noFile.values.size(), 1);
    QJsonObject ini;
    EXPECT_FALSE(readIniFile(dir.filePath("nothing.lib"), ini));
}

TEST_F(GalvoConfigImportTest, ConvertsAndAppliesByFormat)
{
    // The same number can mean different things by format: LASERTYPE=4 gives Laser_Type 2 from
    // Velmora and 3 from EZCad, and an unknown type gives 1 from Velmora but -1 from EZCad. With
    // LEN_XYFLIP=1 the two axes trade places, so a scale of 102 for Y ends up as Galvo_1_Scale
    // 1.02, and a sign given for one axis leaves the other at its default of 1.
    struct Case
    {
        const char *name;
        F format;
        QByteArray body;
        const char *key;
        // Written as double(0.98f) and the like because the import calculates in float: widened,
        // 0.98f is about 0.98000002 and does not equal the double 0.98.
        QJsonValue expected;
    } cases[] = {
        {"xyflip 0", F::Velmora, "LEN_XYFLIP=0\nLEN_SCALEX=98\nLEN_SCALEY=102\n", "Galvo_1_Scale", double(0.98f)},
        {"xyflip 0 is X", F::Velmora, "LEN_XYFLIP=0\n", "Galvo_1_is_X", true},
        {"xyflip 1 swaps", F::Velmora, "LEN_XYFLIP=1\nLEN_SCALEX=98\nLEN_SCALEY=102\n", "Galvo_1_Scale",
         double(1.02f)},
        {"xyflip 1 swaps back", F::Velmora, "LEN_XYFLIP=1\nLEN_SCALEX=98\nLEN_SCALEY=102\n", "Galvo_2_Scale",
         double(0.98f)},
        {"swap fills a missing sign", F::Velmora, "LEN_XYFLIP=1\nLEN_XINVERT=1\n", "Galvo_2_Sign", -1.0},
        {"swap default", F::Velmora, "LEN_XYFLIP=1\nLEN_XINVERT=1\n", "Galvo_1_Sign", 1.0},
        {"galvox 0", F::EZCad, "GALVOX=0\nGALVOASPECT0=98\n", "Galvo_1_Scale", double(0.98f)},
        {"negate 1", F::EZCad, "GALVONEGATE1=1\n", "Galvo_2_Sign", -1.0},
        {"negate 0", F::EZCad, "GALVONEGATE0=0\n", "Galvo_1_Sign", 1.0},
        {"min freq", F::EZCad, "MINPWMFREQ=20000\n", "Laser_MinFreq", 20.0},
        {"mo delay", F::Velmora, "OPC_MoDelay=8\n", "Laser_OpenMODelay", 8000.0},
        {"door low valid", F::EZCad, "m_nDoorInportLowValid=1\n", "DoorProtectBitHigh", false},
        {"door high valid", F::EZCad, "m_nDoorInportLowValid=0\n", "DoorProtectBitHigh", true},
        {"port -1", F::EZCad, "DOORINPORT=-1\n", "DoorProtectPortBit", -1},
        {"velmora port float", F::Velmora, "DOORINPORT=2\n", "DoorProtectPortBit", 2.0},
        {"mopa", F::Velmora, "LASERTYPE=3\nFIBERTYPE=5\n", "Laser_FiberType", 1},
        {"mopa type", F::Velmora, "LASERTYPE=3\nFIBERTYPE=5\n", "Laser_Type", 1},
        {"plain fiber", F::Velmora, "LASERTYPE=2\nFIBERTYPE=5\n", "Laser_FiberType", 0},
        {"co2 keeps fiber type", F::Velmora, "LASERTYPE=0\nFIBERTYPE=5\n", "Laser_FiberType", 5},
        {"uv", F::Velmora, "LASERTYPE=4\n", "Laser_Type", 2},
        {"spi", F::Velmora, "LASERTYPE=5\n", "Laser_Type", 3},
        {"unknown velmora", F::Velmora, "LASERTYPE=9\n", "Laser_Type", 1},
        {"ezcad spi", F::EZCad, "LASERTYPE=4\n", "Laser_Type", 3},
        {"ezcad fiber", F::EZCad, "LASERTYPE=3\n", "Laser_Type", 1},
        {"ezcad unknown", F::EZCad, "LASERTYPE=7\n", "Laser_Type", -1},
        {"ipg 7", F::EZCad, "m_nIPGSerialNo=7\n", "Laser_FiberType", 1},
        {"ipg 4", F::EZCad, "m_nIPGSerialNo=4\n", "Laser_FiberType", 5},
        {"ipg 12", F::EZCad, "m_nIPGSerialNo=12\n", "Laser_FiberType", 12},
        {"ipg 14", F::EZCad, "m_nIPGSerialNo=14\n", "Laser_FiberType", -1},
        {"fpk start", F::EZCad, "CO2FPKSTARTPOWER=12.5\n", "Laser_CO2FPKStart", 12.5},
        {"tickle freq", F::EZCad, "PWMTICKPERIOD=5000\n", "Laser_TickleFreq", 5.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray head = c.format == F::Velmora ? "[default]\n" : "[LMC_CFG]\n";
        // No pen library is passed, so the device's settings come from the case's own lines.
        GalvoConfigImport imp = c.format == F::Velmora ? velmora(head + c.body) : ezcad(head + c.body);
        ASSERT_TRUE(imp.read());
        const WizardDeviceSetup device = importInto(imp);
        // A key that was not written reads as undefined, which equals none of the expected values,
        // so a missing setting fails here too.
        EXPECT_EQ(device.settings.value(QLatin1String(c.key)), c.expected);
    }
}

TEST_F(GalvoConfigImportTest, FieldSizeIsTheDeviceAndTheSwitchIsNeverWritten)
{
    GalvoConfigImport imp =
        ezcad("[LMC_CFG]\nFIELDSIZE=110\nENABLECORFILE=1\nCORFILE=/nowhere/lens.cor\nLASERTYPE=3\n");
    ASSERT_TRUE(imp.read());
    const WizardDeviceSetup device = importInto(imp);
    // One number in the file sets both sides, as the field is square.
    EXPECT_EQ(device.width, 110.0f);
    EXPECT_EQ(device.height, 110.0f);
    EXPECT_FALSE(device.settings.contains(GalvoConfigImport::kSizeKey));
    // Left out even though the file says ENABLECORFILE=1.
    EXPECT_FALSE(device.settings.contains("EnableCorFile"));
    EXPECT_FALSE(device.settings.contains("CorrectionFile"));
    // The full key list proves that nothing else slipped in: of the five lines read, the laser
    // type alone becomes a setting.
    EXPECT_EQ(device.settings.keys(), QStringList{"Laser_Type"});
}

// A field size the device dialog could not hold (blank, a word, 0, past
// 15000 mm) is no field: the page says so, the import goes on, and the
// device keeps the size it had, where 0 would put every mark of a job on
// the field centre.
TEST_F(GalvoConfigImportTest, AFieldSizeTheDeviceCannotHoldIsRefusedWithAWord)
{
    struct Case
    {
        F format;
        const char *line;
        bool taken;
    };
    const Case cases[] = {
        {F::EZCad, "FIELDSIZE=", false},      {F::EZCad, "FIELDSIZE=0", false},
        {F::EZCad, "FIELDSIZE=wide", false},  {F::EZCad, "FIELDSIZE=20000", false},
        {F::Velmora, "LEN_WORKSIZE=0", false}, {F::EZCad, "FIELDSIZE=10", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // A valid laser type goes along, so the field size is the one thing the page can complain
        // about.
        const QByteArray body = QByteArray(c.line) + "\nLASERTYPE=3\n";
        GalvoConfigImport imp = c.format == F::Velmora ? velmora("[default]\n" + body) : ezcad("[LMC_CFG]\n" + body);
        ASSERT_TRUE(imp.read());
        imp.prepareCorrectionFile();
        // The page must be built before applyTo here as well; the field size is judged by then and
        // its message is part of the text.
        const QString page = imp.summaryHtml(QString());
        EXPECT_TRUE(imp.laserTypeError.isEmpty()) << imp.laserTypeError.toStdString();
        EXPECT_EQ(page.contains(QLatin1String("Invalid field size")), !c.taken) << page.toStdString();
        EXPECT_EQ(imp.fieldSizeError.isEmpty(), c.taken);
        WizardDeviceSetup device;
        // A size no case uses, so a kept size (150) and a taken one (10) cannot be confused.
        device.width = device.height = 150.0f;
        imp.applyTo(device);
        EXPECT_EQ(device.width, c.taken ? 10.0f : 150.0f);
        EXPECT_EQ(device.height, c.taken ? 10.0f : 150.0f);
    }
}

// The add-a-device wizard's order on a whole EZCad configuration with its
// pen library: construct, read, the correction file, the page, then (the
// laser type accepted) empty the settings and apply.
TEST_F(GalvoConfigImportTest, WholeEzcadImportGivesTheseSettings)
{
    // The keys under [OTHER] are read as well, while VERSION has no field and is passed over. The
    // library gives four of the eight pen values; the other four are left to their defaults.
    GalvoConfigImport imp = ezcad("[LMC_CFG]\n"
                                  "LASERTYPE=3\nm_nIPGSerialNo=7\nFIELDSIZE=110\nFIELDANGLE=0.5\nGALVOX=1\n"
                                  "GALVODISTOR0=1.02\nGALVODISTOR1=0.99\nGALVOHORVER0=1\nGALVOHORVER1=1\n"
                                  "GALVOTRAPEDISTOR0=1\nGALVOTRAPEDISTOR1=1.01\nGALVOASPECT0=99.5\n"
                                  "GALVOASPECT1=100\nGALVONEGATE0=1\nGALVONEGATE1=0\nENPWMOUT=1\n"
                                  "MAXPWMFREQ=80000\nMINPWMFREQ=20000\nENPWMTICK=0\nPWMTICKPERIOD=5000\n"
                                  "PWMTICKPULSEWIDTH=2\nm_bEnableIPGSetPulseWidth=1\nm_nIPGOpenMoDelayTimeMs=8\n"
                                  "STARTMARKPORT=-1\nREDLIGHTINPORT=3\nm_nMarkStartPortLowValid=1\nDOORINPORT=4\n"
                                  "m_nDoorInportLowValid=0\nMARKFINISHOUTPORT=2\nm_nMarkFinishPulseTimeMs=50\n"
                                  "MARKOUTPORT=-1\nREDLIGHTSPEED=3000\nREDLIGHTSCALE=1\nAFTERPOSX=-10\n"
                                  "ENABLECORFILE=0\nCORFILE=C:\\lens.cor\nVERSION=abc\n"
                                  "[OTHER]\nREDLIGHTOFFSETY=0.25\n",
                                  "[Default]\nSTARTTC=150\nENDTC=300.7\nJUMPSPEED=5000.5\nm_dJumpLengthLimit=12.25\n");
    ASSERT_TRUE(imp.read());
    imp.prepareCorrectionFile();
    imp.summaryHtml(QString());
    ASSERT_TRUE(imp.laserTypeError.isEmpty());
    WizardDeviceSetup device;
    device.settings.insert("Stale", 1);
    // The wizard empties the settings before applying. The stale entry stands for what an earlier
    // attempt left there.
    device.settings = QJsonObject();
    imp.applyTo(device);

    // Some values are converted on the way: aspect 99.5 becomes 0.995, frequencies are divided by
    // 1000 (80000 to 80), the delay of 8 is multiplied by 1000, and ENDTC 300.7 is cut to 300.
    // GALVOX=1 turns Galvo_1_is_X off but, unlike Velmora's flip, does not swap the axes: ASPECT0
    // and NEGATE0 still go to galvo 1.
    const QJsonObject expected{
        {"Laser_Type", 1},
        {"Laser_FiberType", 1},
        {"FieldAngle", 0.5},
        {"Galvo_1_is_X", false},
        {"Galvo_1_Bulge", double(1.02f)},
        {"Galvo_2_Bulge", double(0.99f)},
        {"Galvo_1_Skew", 1.0},
        {"Galvo_2_Skew", 1.0},
        {"Galvo_1_Trapezoid", 1.0},
        {"Galvo_2_Trapezoid", double(1.01f)},
        {"Galvo_1_Scale", double(0.995f)},
        {"Galvo_2_Scale", 1.0},
        {"Galvo_1_Sign", -1.0},
        {"Galvo_2_Sign", 1.0},
        {"Laser_PWMEnabled", true},
        {"Laser_MaxFreq", 80.0},
        {"Laser_MinFreq", 20.0},
        {"Laser_TickleEnable", false},
        {"Laser_TickleFreq", 5.0},
        {"Laser_TicklePulse", 2.0},
        {"Laser_QPulseWidthEnabled", true},
        {"Laser_OpenMODelay", 8000.0},
        {"StartMarkPortBit", -1},
        {"StartFramePortBit", 3},
        {"StartMarkBitHigh", false},
        {"DoorProtectPortBit", 4},
        {"DoorProtectBitHigh", true},
        {"DoneMarkPortBit", 2},
        {"DoneMarkDuration", 50},
        {"BusyPortBit", -1.0},
        {"FrameSpeed", 3000.0},
        {"RedDotScaleX", 1.0},
        {"RedDotRestX", -10.0},
        {"RedDotOffsetY", 0.25},
        {"Default_LaserOn_TC", 150},
        {"Default_LaserOff_TC", 100},
        {"Default_End_TC", 300},
        {"Default_Polygon_TC", 100},
        {"Default_JumpSpeed", 5000.5},
        {"Default_MinJumpDelay", 100},
        {"Default_MaxJumpDelay", 200},
        {"Default_MaxJumpDistance", 12.25},
    };
    // Comparing whole objects also catches keys that should not be there; the loop below then
    // names the key whose value differs.
    EXPECT_EQ(device.settings, expected);
    for (const QString &key : expected.keys())
        EXPECT_EQ(device.settings.value(key), expected.value(key)) << key.toStdString();
    EXPECT_EQ(device.width, 110.0f);
    EXPECT_EQ(device.height, 110.0f);
}

} // namespace

// A conversion past the float range (an open delay in ms times 1000, a pen
// library's number narrowed) is past the box too and goes in at the box's
// end. Before, the device took infinity and the machine quietly used a
// default.
TEST_F(GalvoConfigImportTest, AConversionPastTheFloatRangeGoesInAtTheBoxsEndNotAsInfinity)
{
    // 3e38 still fits a float, whose limit is about 3.4e38, so the reader accepts it. The overflow
    // comes with the conversion, times 1000, and the result is held at 20000.
    GalvoConfigImport mo = velmora("[default]\nOPC_MoDelay=3e38\n");
    ASSERT_TRUE(mo.read());
    EXPECT_EQ(importInto(mo).settings.value("Laser_OpenMODelay"), QJsonValue(20000.0));

    // Here the number is past the float range from the start. The library reader holds it as a
    // double, and it overflows when the jump speed is narrowed to float. The configuration needs
    // no more than its section line to be read.
    GalvoConfigImport pen = ezcad("[LMC_CFG]\n", "[Default]\nJUMPSPEED=1e300\n");
    ASSERT_TRUE(pen.read());
    EXPECT_EQ(importInto(pen).settings.value("Default_JumpSpeed"), QJsonValue(20000.0));
}
