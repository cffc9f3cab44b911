// The correction-file copy and the summary page, compared as text.

#include "ui/galvo/import/galvoconfigimport.h"

#include "app/core/appstate.h"
#include "CoreGui/laser/devicesetup.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cstring>

namespace {

using F = GalvoConfigFormat;

// The heading ends with the opening ul tag, so an expected page is this text, the list items and
// then "</ul>\n". Error paragraphs and any text handed to summaryHtml() come before it.
const QString kEzcadHeading = "<h4>EZCad Config Summary:</h4> Click Next if settings are correct.<br/>Otherwise "
                              "import another config or cancel.<ul>";
const QString kVelmoraHeading = "<h4>TVK/Velmora Config Summary:</h4> Click Next if settings are "
                                "correct.<br/>Otherwise import another config or cancel.<ul>";

// The function must return void because ASSERT_TRUE leaves it with a plain return. That return
// ends this helper, not the calling test. The file is closed by the QFile destructor, so the bytes
// are on disk before the importer opens the path.
void writeFile(const QString &path, const QByteArray &bytes)
{
    // QFile does not create folders, and callers pass nested paths such as ezcad/cfg/markcfg0.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A "JCZ_COR_2_1" file: the ASCII header, units per mm at byte 28, then a
// few table entries.
QByteArray format2File(double unitsPerMm)
{
    // The 8-byte double at offset 28 ends the header at byte 36. The other 16 bytes are zero table
    // data, which makes 52 bytes in total.
    QByteArray bytes(36 + 16, '\0');
    // Copies the 11 characters without a terminator; the zero fill supplies the byte after them.
    std::memcpy(bytes.data(), "JCZ_COR_2_1", 11);
    quint64 bits;
    // The double goes through an integer of the same size because the byte-order conversion works
    // on integers. Offset 28 is not a multiple of 8, so the value is written through a byte
    // pointer rather than a double pointer.
    std::memcpy(&bits, &unitsPerMm, sizeof bits);
    qToLittleEndian<quint64>(bits, bytes.data() + 28);
    return bytes;
}

// Stands in for the random tag so that a test knows the name of the copy beforehand and can place
// a file there first.
QString fixedTag()
{
    return QStringLiteral("Ab3dE9");
}

// Gives a test its own temporary tree, with the configuration, the lens files and the settings
// folder inside it. The usual order in a test is load(), which reads the configuration and
// prepares the correction file, then summaryHtml() for the page text, then applyTo() for the
// device values.
class GalvoImportPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test body be skipped, so no test runs without a
        // usable folder.
        ASSERT_TRUE(dir.isValid());
        // The settings folder is application-wide state. It is saved before being pointed into the
        // temporary tree, and TearDown puts it back.
        before = appState().settingsFolder;
        appState().settingsFolder = settings();
        QDir().mkpath(settings());
    }
    void TearDown() override
    {
        appState().settingsFolder = before;
        // The tag source is set through a static call and outlives the test, so without this reset
        // fixedTag would still be in use in later tests.
        GalvoConfigImport::setCorrectionTagSource(nullptr);
    }
    QString settings() const { return dir.filePath("settings"); }
    // Returns bare names without a path and leaves out subfolders, so tests join a name with
    // settings() to compare it with corCopyPath.
    QStringList settingsFiles() const { return QDir(settings()).entryList(QDir::Files); }

    // Writes the body under the section header of the chosen format and runs the first two import
    // steps. The same path is rewritten on a repeated call, so a loop case does not see the keys
    // of the case before it. EXPECT_TRUE is used because ASSERT_TRUE cannot appear in a function
    // that returns a value.
    GalvoConfigImport load(F format, const QByteArray &body)
    {
        const QString path = dir.filePath(format == F::Velmora ? "tvk/lens.cfg" : "ezcad/cfg/markcfg0");
        // The parentheses matter: + binds tighter than ?:, so without them the body would be
        // joined to the second header alone.
        writeFile(path, (format == F::Velmora ? "[default]\n" : "[LMC_CFG]\n") + body);
        GalvoConfigImport imp(format, path);
        EXPECT_TRUE(imp.read());
        imp.prepareCorrectionFile();
        return imp;
    }

    // Deleted with its contents when the fixture object goes, and gtest builds a new fixture for
    // each test.
    QTemporaryDir dir;
    QString before;
};

TEST_F(GalvoImportPageTest, NoFileOrSwitchCopiesNothing)
{
    const QByteArray cor = "CORFILE=" + dir.filePath("lens.cor").toUtf8() + "\n";
    writeFile(dir.filePath("lens.cor"), format2File(595.78));
    // The three cases are the switch without a file, the file without the switch, and the file
    // with the switch at 0. The lens file itself is well formed, so the configuration alone
    // decides that nothing is copied.
    const QByteArray bodies[] = {"ENABLECORFILE=1\n", cor, cor + "ENABLECORFILE=0\n"};
    for (const QByteArray &body : bodies) {
        SCOPED_TRACE(body.constData());
        GalvoConfigImport imp = load(F::EZCad, body + "LASERTYPE=3\nm_nIPGSerialNo=2\n");
        EXPECT_FALSE(imp.corEnabled);
        EXPECT_FALSE(imp.corAccepted);
        EXPECT_FALSE(imp.corInvalid);
        const QString page = imp.summaryHtml(QString());
        // The comparison is case-sensitive, so "COR" catches the error texts but not the
        // "Correction File" label, which needs the check below.
        EXPECT_FALSE(page.contains("COR")) << page.toStdString();
        EXPECT_FALSE(page.contains("Correction File"));
    }
    EXPECT_TRUE(settingsFiles().isEmpty());
}

TEST_F(GalvoImportPageTest, AcceptedCorrectionFileIsCopiedUnderATagAndSetsTheField)
{
    // The space in the name checks that the value is taken whole, and that the copy keeps the name
    // after its tag.
    const QString source = dir.filePath("lenses/lens 1.cor");
    writeFile(source, format2File(595.78));
    GalvoConfigImport imp = load(F::EZCad, "ENABLECORFILE=1\nCORFILE=" + source.toUtf8() +
                                               "\nFIELDSIZE=300\nLASERTYPE=3\nm_nIPGSerialNo=2\n");
    EXPECT_TRUE(imp.corEnabled);
    EXPECT_TRUE(imp.corAccepted);
    EXPECT_FALSE(imp.corInvalid);
    EXPECT_EQ(imp.corFileName, "lens 1.cor");
    const QStringList files = settingsFiles();
    ASSERT_EQ(files.size(), 1);
    // The copy is named with six letters or digits, an underscore and the source name, for example
    // Ab3dE9_lens 1.cor.
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9]{6}_lens 1\\.cor$").match(files[0]).hasMatch())
        << files[0].toStdString();
    EXPECT_EQ(imp.corCopyPath, QDir(settings()).absoluteFilePath(files[0]));

    // The page shows the name the user knows, while the device setting checked below holds the
    // full path of the tagged copy.
    const QString page = imp.summaryHtml(QString());
    EXPECT_TRUE(page.contains("<li><b>Correction File</b>: lens 1.cor </li>\n")) << page.toStdString();
    WizardDeviceSetup device;
    imp.applyTo(device);
    EXPECT_EQ(device.settings.value("CorrectionFile").toString(), imp.corCopyPath);
    // The file states 65536 / 595.78 mm, which wins over the configuration's 300.
    EXPECT_NEAR(device.width, 110.0, 0.01);
    // Both sides come from the single units-per-mm value, so they can be compared exactly.
    EXPECT_EQ(device.width, device.height);
}

TEST_F(GalvoImportPageTest, CorrectionFileProblemsAreReportedNotBlocking)
{
    // A missing file and an unusable one differ: the first is neither copied nor marked invalid,
    // the second is both. 4.9 units per mm has a proper header, but 65536 / 4.9 would be a field
    // of about 13375 mm.
    struct Case
    {
        const char *name;
        // A default-constructed QByteArray is null, which differs from an empty one, so an empty
        // file could still be given as a case.
        QByteArray cor;   // file contents; null: no file
        bool copied;
        const char *message;
    } cases[] = {
        {"missing", QByteArray(), false, "Unable to locate specified COR file: %1<br/>You will have to manually "
                                         "load your COR file in Device Settings.<br/>"},
        {"corrupt", "not a correction file", true, "Data in specified COR file appears to be corrupt:<br/>%1<br/>"},
        {"too few units", format2File(4.9), true, "Data in specified COR file appears to be corrupt:<br/>%1<br/>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir here(dir.filePath("XXXXXX"));
        // The name holds markup to show that the page escapes it. The slash in "</i>" is also a
        // path separator, so the file is really "i>.cor" in a folder "<i>lens<", which writeFile
        // creates.
        const QString source = here.filePath("<i>lens</i>.cor");
        if (!c.cor.isNull())
            writeFile(source, c.cor);
        // Copies from earlier cases stay in the settings folder, so the test compares the growth
        // of the count and not the count itself.
        const int filesBefore = int(settingsFiles().size());
        GalvoConfigImport imp =
            load(F::EZCad, "ENABLECORFILE=1\nCORFILE=" + source.toUtf8() + "\nLASERTYPE=3\nm_nIPGSerialNo=0\n");
        EXPECT_TRUE(imp.corEnabled);
        EXPECT_FALSE(imp.corAccepted);
        EXPECT_EQ(imp.corInvalid, c.copied);
        EXPECT_EQ(int(settingsFiles().size()), filesBefore + (c.copied ? 1 : 0));

        const QString page = imp.summaryHtml(QString());
        const QString escaped = source.toHtmlEscaped();
        const QString paragraph =
            "<p style='color:red; font-size:1.5em'><b>" + QString::fromLatin1(c.message).arg(escaped) + "</b></p>\n";
        // The heading follows the paragraph directly, which also proves that no laser type error
        // stands between them.
        EXPECT_TRUE(page.startsWith(paragraph + kEzcadHeading)) << page.toStdString();
        EXPECT_TRUE(page.contains("<li><b>Correction File</b>: <span style='color:red;'>Invalid COR file: " +
                                  escaped + "</span> </li>\n"));
        EXPECT_FALSE(page.contains("<i>lens"));
        EXPECT_TRUE(imp.laserTypeError.isEmpty());
        WizardDeviceSetup device;
        imp.applyTo(device);
        // Holds for the corrupt files as well: they were copied to the settings folder, but the
        // device is not pointed at the copy.
        EXPECT_FALSE(device.settings.contains("CorrectionFile"));
    }
}

TEST_F(GalvoImportPageTest, CopyNeverOverwritesAFileAtTheTarget)
{
    // Must come before load(), because prepareCorrectionFile() chooses the name of the copy there.
    GalvoConfigImport::setCorrectionTagSource(&fixedTag);
    const QString source = dir.filePath("lens.cor");
    writeFile(source, format2File(595.78));
    // 300.0 instead of 595.78 makes the two files differ in content, so an overwrite would show up
    // in the byte comparison.
    writeFile(dir.filePath("settings/Ab3dE9_lens.cor"), format2File(300.0)); // someone else's
    GalvoConfigImport imp = load(F::EZCad, "ENABLECORFILE=1\nCORFILE=" + source.toUtf8() + "\n");
    EXPECT_TRUE(imp.corEnabled);
    EXPECT_FALSE(imp.corAccepted);
    QFile kept(dir.filePath("settings/Ab3dE9_lens.cor"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), format2File(300.0));
    // Exactly one file means that the import did not fall back to another name either.
    EXPECT_EQ(settingsFiles(), QStringList{"Ab3dE9_lens.cor"});
}

TEST_F(GalvoImportPageTest, WindowsPathsAndTheVelmoraCopy)
{
    GalvoConfigImport drive = load(F::EZCad, "ENABLECORFILE=1\nCORFILE=C:\\EzCad\\lens\\my.cor\n");
    // The name is cut at the last backslash, on platforms where that is an ordinary file name
    // character too.
    EXPECT_EQ(drive.corFileName, "my.cor");
    EXPECT_FALSE(drive.corAccepted);
    EXPECT_TRUE(drive.summaryHtml(QString()).startsWith(
        "<p style='color:red; font-size:1.5em'><b>Unable to locate specified COR file: C:\\EzCad\\lens\\my.cor"));

    // A Windows-style relative path finds the file with "/" for "\".
    writeFile(dir.filePath("tvk/cor/field.cor"), "TVK lens data");
    // The path is relative to the working directory of the process, not to the folder of the
    // configuration.
    const QString relative = QDir::current().relativeFilePath(dir.filePath("tvk/cor/field.cor")).replace('/', '\\');
    GalvoConfigImport tvk = load(F::Velmora, "ENABLECORFILE=1\nCORFILE=" + relative.toUtf8() + "\nLEN_WORKSIZE=175\n");
    EXPECT_EQ(tvk.corFileName, "field.cor");
    // Plain text like this is reported as corrupt for EZCad, but the Velmora import accepts it.
    EXPECT_TRUE(tvk.corAccepted);
    EXPECT_FALSE(tvk.corInvalid);
    tvk.summaryHtml(QString());
    WizardDeviceSetup device;
    tvk.applyTo(device);
    EXPECT_EQ(device.settings.value("CorrectionFile").toString(), tvk.corCopyPath);
    // With no field size taken from the lens file, LEN_WORKSIZE decides the width.
    EXPECT_EQ(device.width, 175.0f); // the card's own format states no field here
}

TEST_F(GalvoImportPageTest, TagIsSixLettersOrDigits)
{
    const QRegularExpression six("^[A-Za-z0-9]{6}$");
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString tag = GalvoConfigImport::makeCorrectionTag();
        EXPECT_TRUE(six.match(tag).hasMatch()) << tag.toStdString();
        seen.insert(tag);
    }
    // Six characters out of 62 give about 57 billion tags, so a repeat among 50 is very unlikely.
    // The margin of a few repeats still catches a constant or a badly seeded source.
    EXPECT_GT(seen.size(), 45);
}

TEST_F(GalvoImportPageTest, EzcadPageAsText)
{
    // The page has its own order, whatever the order of the keys: MARKOUTPORT comes after
    // REDLIGHTINPORT here but is listed first. 1234567 is divided by 1000 and shown with six
    // significant digits as 1234.57 kHz, and port -1 reads as None. The CO2 keys and the unknown
    // key leave no line, since the laser is a fiber.
    GalvoConfigImport imp = load(F::EZCad, "LASERTYPE=3\nm_nIPGSerialNo=2\nFIELDSIZE=110\nGALVONEGATE0=1\n"
                                           "GALVOASPECT0=98.5\nDOORINPORT=-1\nm_nDoorInportLowValid=1\n"
                                           "ENCO2FPK=1\nPWMTICKPERIOD=5000\nREDLIGHTINPORT=3\nMARKOUTPORT=2\n"
                                           "m_nIPGOpenMoDelayTimeMs=8\nMAXPWMFREQ=1234567\nUNKNOWNKEY=1\n");
    const QString expected = kEzcadHeading +
                             "<li><b>Laser Type</b>: <span style='color:green;'><b>Fiber</b></span> </li>\n"
                             "<li><b>Fiber Source Type</b>: <span style='color:blue;'><b>RAYCUS</b></span> </li>\n"
                             "<li><b>Field Size</b>: 110 mm</li>\n"
                             "<li><b>Max Freq</b>: 1234.57 kHz</li>\n"
                             "<li><b>Open MO Delay</b>: 8 ms</li>\n"
                             "<li><b>Galvo 1 Negate</b>: Yes </li>\n"
                             "<li><b>Galvo 1 Scale</b>: 98.5 %</li>\n"
                             "<li><b>Door Protect Switch Input</b>: None </li>\n"
                             "<li><b>Door Protect High/Low</b>: Low </li>\n"
                             "<li><b>Laser Busy Port</b>: 2 </li>\n"
                             "<li><b>Start Framing Port</b>: 3 </li>\n"
                             "</ul>\n";
    EXPECT_EQ(imp.summaryHtml(QString()), expected);
    EXPECT_TRUE(imp.laserTypeError.isEmpty());
    // The argument is put in front of the page unchanged, and a repeated call gives the same text.
    EXPECT_EQ(imp.summaryHtml("<p>before</p>"), "<p>before</p>" + expected);
}

TEST_F(GalvoImportPageTest, LaserTypesOfEzcad)
{
    // Source 3 is known but unsupported, so its name appears in the error, while source 20 and
    // laser type 4 have no valid meaning here and share the general message. For CO2 and UV/YAG
    // the source number is ignored, so the same 3 causes no error.
    struct Case
    {
        const char *name;
        QByteArray body;
        // Neighbouring items in one string also prove that nothing stands between them: the CO2
        // case has no source line, and the UV case ends the list right after the laser type.
        const char *line;    // expected in the page
        const char *error;   // laserTypeError
    } cases[] = {
        {"raycus", "LASERTYPE=3\nm_nIPGSerialNo=2\n",
         "<li><b>Fiber Source Type</b>: <span style='color:blue;'><b>RAYCUS</b></span> </li>\n", ""},
        {"quantel", "LASERTYPE=3\nm_nIPGSerialNo=3\n",
         "<li><b>Fiber Source Type</b>: <span style='color:red;'>QUANTEL_M20HF (Unsupported)</span> </li>\n",
         "Laser type QUANTEL_M20HF is not currently supported.<br/>"},
        {"unknown source", "LASERTYPE=3\nm_nIPGSerialNo=20\n",
         "<li><b>Fiber Source Type</b>: <span style='color:red;'>Invalid Laser Type</span> </li>\n",
         "No valid laser type found.<br/>"},
        {"spi", "LASERTYPE=4\n",
         "<li><b>Laser Type</b>: <span style='color:red;'>Invalid Laser Type</span> </li>\n",
         "No valid laser type found.<br/>"},
        {"co2 hides source", "LASERTYPE=0\nm_nIPGSerialNo=3\nENCO2FPK=1\n",
         "<li><b>Laser Type</b>: <span style='color:green;'><b>CO2</b></span> </li>\n"
         "<li><b>Enable CO2 FPK</b>: Yes </li>\n",
         ""},
        {"uv", "LASERTYPE=1\nm_nIPGSerialNo=3\n",
         "<li><b>Laser Type</b>: <span style='color:green;'><b>UV/YAG</b></span> </li>\n</ul>", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GalvoConfigImport imp = load(F::EZCad, c.body);
        const QString page = imp.summaryHtml(QString());
        EXPECT_TRUE(page.contains(QString::fromLatin1(c.line))) << page.toStdString();
        EXPECT_EQ(imp.laserTypeError, QString::fromLatin1(c.error));
        // Tests the first character, so cases with an empty message skip the paragraph check.
        if (*c.error) {
            EXPECT_TRUE(page.startsWith("<p style='color:red; font-size:1.5em'><b>" + QString::fromLatin1(c.error) +
                                        "</b></p>\n" + kEzcadHeading));
        }
    }
}

TEST_F(GalvoImportPageTest, VelmoraPageAsText)
{
    // Unlike the EZCad page, the fiber source comes last and without colour. The work size is
    // rounded to six significant digits, 123.456789 to 123.457, and the FPK switch is left out for
    // a fiber laser.
    GalvoConfigImport mopa = load(F::Velmora, "LASERTYPE=3\nFIBERTYPE=0\nOPC_ENCO2FPK=1\nLEN_XINVERT=0\n"
                                              "LEN_SCALEX=101\nLEN_WORKSIZE=123.456789\nMKENDOUTPORT=-1\n");
    EXPECT_EQ(mopa.summaryHtml(QString()),
              kVelmoraHeading +
                  "<li><b>Laser Type</b>: <span style='color:green;'><b>Fiber</b></span> </li>\n"
                  "<li><b>Field Size</b>: 123.457 mm</li>\n"
                  "<li><b>Galvo 1 Negate</b>: No </li>\n"
                  "<li><b>Galvo 1 Scale</b>: 101 %</li>\n"
                  "<li><b>Done Mark Port</b>: None </li>\n"
                  "<li><b>Fiber Source Type</b>: MOPA </li>\n"
                  "</ul>\n");
    EXPECT_TRUE(mopa.isFiber && mopa.isMOPA && !mopa.isCO2);

    // The same FIBERTYPE gives no source line once LASERTYPE is 2 instead of 3.
    GalvoConfigImport fiber = load(F::Velmora, "LASERTYPE=2\nFIBERTYPE=0\n");
    EXPECT_FALSE(fiber.summaryHtml(QString()).contains("Fiber Source Type"));

    // With CO2 the tickle and FPK lines appear. The tickle value 5000 is divided by 1000 and shown
    // as 5 kHz.
    GalvoConfigImport co2 = load(F::Velmora, "LASERTYPE=0\nOPC_ENCO2FPK=1\nOPC_CO2FPKSTARTPOWER=12\n"
                                             "ENPWMTICK=1\nOPC_PWMTICKPERIOD=5000\n");
    const QString page = co2.summaryHtml(QString());
    EXPECT_TRUE(page.contains("<li><b>Laser Type</b>: <span style='color:green;'><b>CO2</b></span> </li>\n"));
    EXPECT_TRUE(page.contains("<li><b>Enable Tickle</b>: Yes </li>\n<li><b>Tickle Frequency</b>: 5 kHz</li>\n"
                              "<li><b>Enable CO2 FPK</b>: Yes </li>\n<li><b>FPK Start Power</b>: 12 %</li>\n"))
        << page.toStdString();

    // Type 4 is UV in this format, whereas the EZCad import rejects the same number.
    GalvoConfigImport uv = load(F::Velmora, "LASERTYPE=4\nFIBERTYPE=3\nOPC_ENCO2FPK=1\n");
    EXPECT_EQ(uv.summaryHtml(QString()),
              kVelmoraHeading + "<li><b>Laser Type</b>: <span style='color:green;'><b>UV</b></span> </li>\n</ul>\n");
    WizardDeviceSetup device;
    uv.applyTo(device);
    EXPECT_EQ(device.settings.value("Laser_FiberType").toInt(), 3); // not a fiber: the file's value stays
    EXPECT_EQ(device.settings.value("Laser_CO2FPKEnable").toBool(), true); // hidden, still applied
}

TEST_F(GalvoImportPageTest, BothProblemsPutTheCorrectionFileFirst)
{
    // Laser type 4 is invalid for EZCad and the lens file does not exist, so both messages are
    // produced, each in a paragraph of its own.
    GalvoConfigImport imp = load(F::EZCad, "LASERTYPE=4\nENABLECORFILE=1\nCORFILE=/nowhere/a.cor\n");
    const QString page = imp.summaryHtml(QString());
    const QString cor = "<p style='color:red; font-size:1.5em'><b>Unable to locate specified COR file: "
                        "/nowhere/a.cor<br/>You will have to manually load your COR file in Device "
                        "Settings.<br/></b></p>\n";
    const QString laser = "<p style='color:red; font-size:1.5em'><b>No valid laser type found.<br/></b></p>\n";
    EXPECT_TRUE(page.startsWith(cor + laser + kEzcadHeading)) << page.toStdString();
    // A second call starts from empty messages.
    EXPECT_EQ(imp.summaryHtml(QString()), page);
}

} // namespace
