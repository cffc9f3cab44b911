// The one way a file is written whole: the helper itself (a write that lands
// in part, a refusing writer, a seek back, a missing folder), and every
// writer below the widgets under a file-size cap, which stands in for a full
// disk: each answers false, the old file stays byte for byte and nothing is
// left beside it.

#include "app/core/atomicfile.h"

#include "app/core/jsonfile.h"
#include "io/exportfile.h"
#include "io/translator.h"
#include "io/translatordescriptor.h"
#include "io/zip/zipreader.h"
#include "io/zip/zipwriter.h"
#include "model/document/appprefs.h"
#include "model/document/artlibrary.h"
#include "model/document/envsettings.h"
#include "model/document/projectdocument.h"
#include "model/shapes/pathshape.h"
#include "tests/support/envguard.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/settingsfolderguard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writePlain(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList folderEntries(const QString &path)
{
    return QDir(QFileInfo(path).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// What the system says for a write past the cap.
QString tooLarge()
{
    return QString::fromLocal8Bit(std::strerror(EFBIG));
}

// Bytes that no writer of the table writes, so a replaced file shows.
QByteArray oldBytes()
{
    return QByteArray("an older file, which a failed save must leave as it was\n").repeated(8);
}

// Rectangles, enough of them for a few kilobytes of any export.
QList<Shape *> rectangles(std::vector<std::unique_ptr<PathShape>> &owner)
{
    QList<Shape *> shapes;
    for (int i = 0; i < 24; ++i) {
        auto path = std::make_unique<PathShape>();
        const float x = float(i * 12);
        for (const Point2 &p : {Point2(x, 0), Point2(x + 10, 0), Point2(x + 10, 10), Point2(x, 10)})
            path->verts.append(Vert(p.x, p.y));
        for (int v = 0; v < 4; ++v)
            path->prims.append(Prim(Prim::Line, v, (v + 1) % 4));
        shapes.append(path.get());
        owner.push_back(std::move(path));
    }
    return shapes;
}

bool exportAs(const char *suffix, const QString &path)
{
    std::unique_ptr<Translator> translator(
        TranslatorDescriptor::createFor(QString::fromLatin1(suffix), TranslatorDescriptor::Export));
    if (!translator)
        return false;
    std::vector<std::unique_ptr<PathShape>> owner;
    QList<Shape *> shapes = rectangles(owner);
    return bool(exportToFile(*translator, shapes, path));
}

// A file a writer reads, made on the first (uncapped) run and kept for the
// test program's life.
struct SourceFile
{
    SourceFile(const char *name, const QByteArray &bytes) : path(dir.filePath(QString::fromLatin1(name)))
    {
        writePlain(path, bytes);
    }
    QTemporaryDir dir;
    QString path;
};

// One writer: it writes its content to the file named fileName in a folder
// named folderName (a writer with a fixed place is pointed at that folder),
// answering whether it says the file was written. old makes the file the
// writer replaces, for a writer that reads it first.
struct WriterCase
{
    const char *name;
    const char *folderName;
    const char *fileName;
    std::function<bool(const QString &path)> write;
    std::function<void(const QString &path)> old = [](const QString &path) { writePlain(path, oldBytes()); };
};

const std::vector<WriterCase> &writerCases()
{
    static const std::vector<WriterCase> cases = {
        {"BytesAtHand", "files", "data.bin",
         [](const QString &path) { return writeFileAtomically(path, QByteArray(2000, 'b')); }},
        {"CopyOfAFile", "files", "copy.ini",
         [](const QString &path) {
             static const SourceFile source("source.ini", QByteArray("[General]\nkey=value\n").repeated(100));
             return copyFileAtomically(source.path, path);
         }},
        {"JsonDocument", "files", "profiles.json",
         [](const QString &path) {
             QVariantMap map;
             for (int i = 0; i < 40; ++i)
                 map.insert(QStringLiteral("profile %1").arg(i), QStringLiteral("a value of profile %1").arg(i));
             JsonFile json(map);
             return json.save(path);
         }},
        {"EnvironmentFile", ".Vantor", "env.json",
         [](const QString &path) {
             EnvGuard home("HOME", QFileInfo(QFileInfo(path).absolutePath()).absolutePath().toUtf8());
             const EnvSettings env;
             QMap<QString, QString> values;
             for (int i = 0; i < 20; ++i)
                 values.insert(QStringLiteral("VT_TEST_VARIABLE_%1").arg(i), QStringLiteral("value %1").arg(i));
             return env.writeFile(values);
         },
         [](const QString &path) { writePlain(path, "{\n    \"QT_SCALE_FACTOR_ROUNDING_POLICY\": \"Round\"\n}\n"); }},
        {"Project", "files", "design.vtrn2",
         [](const QString &path) {
             ProjectDocument document;
             document.notes = QStringLiteral("notes of a project that runs to a few kilobytes. ").repeated(60);
             return document.saveToFile(path, 1, QStringLiteral("Laser"));
         }},
        {"ThemeChoice", "themes", "theme.ini",
         [](const QString &path) {
             ScopedSettingsFolder settings(QFileInfo(QFileInfo(path).absolutePath()).absolutePath());
             AppPrefs prefs;
             const QString folder = QStringLiteral("/usr/share/vantor/themes/a theme with a long folder name");
             prefs.themeNameList = {QStringLiteral("Mine")};
             prefs.themePaths = {{QStringLiteral("Mine"), folder}};
             prefs.setTheme(QStringLiteral("Mine"));
             // The choice answers nothing: written means the file says it.
             return readAll(path) == folder.toUtf8();
         }},
        {"NewArtLibrary", "files", "art.vtart",
         [](const QString &path) {
             ArtLibrary library;
             return library.createEmpty(path);
         }},
        {"ArtLibraryWithANewGraphic", "files", "art.vtart",
         [](const QString &path) {
             ArtLibrary library;
             if (!library.load(path))
                 return false;
             std::vector<std::unique_ptr<PathShape>> owner;
             return library.addShapes(rectangles(owner), QStringLiteral("boxes")) && library.save();
         },
         [](const QString &path) {
             ArtLibrary library;
             ASSERT_TRUE(library.createEmpty(path));
         }},
        {"SvgExport", "files", "design.svg", [](const QString &path) { return exportAs("svg", path); }},
        {"DxfExport", "files", "design.dxf", [](const QString &path) { return exportAs("dxf", path); }},
        {"AiExport", "files", "design.ai", [](const QString &path) { return exportAs("ai", path); }},
        {"BundleMember", "files", "member.json",
         [](const QString &path) {
             static const SourceFile archive("bundle.vtzip", [] {
                 QTemporaryDir dir;
                 const QString zip = dir.filePath("bundle.vtzip");
                 ZipWriter writer(zip);
                 QByteArray member;
                 for (int i = 0; i < 400; ++i)
                     member += QByteArray::number(i * 7919 % 10007) + ',';
                 EXPECT_TRUE(writer.addData(QStringLiteral("member.json"), member) && writer.close());
                 return readAll(zip);
             }());
             ZipReader reader(archive.path);
             return reader.extractFile(QStringLiteral("member.json"), path, 1 << 20);
         }},
    };
    return cases;
}

} // namespace

TEST(AtomicFile, AWriteThatLandsInPartFailsWithTheSystemsReason)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("data.bin");
    writePlain(path, oldBytes());
    // One write larger than the gathering, and many small ones: the cap
    // falls inside either.
    const QByteArray big(200 * 1024, 'x');
    for (const auto &write : std::vector<FileContentWriter>{
             [&](QIODevice &device) { return device.write(big) == big.size(); },
             [&](QIODevice &device) {
                 for (int i = 0; i < 5000; ++i)
                     device.write("0123456789");
                 return true; // a writer that drops its counts is still caught
             }}) {
        FileWriteResult result;
        {
            FileSizeLimit limit(1000);
            ASSERT_TRUE(limit.active());
            result = saveFileAtomically(path, write);
        }
        EXPECT_TRUE(result.opened);
        EXPECT_FALSE(result.written);
        EXPECT_EQ(result.reason, tooLarge());
        EXPECT_EQ(readAll(path), oldBytes());
        EXPECT_EQ(folderEntries(path), QStringList{"data.bin"});
    }
}

TEST(AtomicFile, ARefusingWriterKeepsTheOldFileAndGivesNoSystemReason)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("data.bin");
    writePlain(path, oldBytes());
    const FileWriteResult result = saveFileAtomically(path, [](QIODevice &device) {
        device.write("half of it");
        return false;
    });
    EXPECT_TRUE(result.opened);
    EXPECT_FALSE(result.written);
    EXPECT_TRUE(result.reason.isEmpty());
    EXPECT_EQ(readAll(path), oldBytes());
    EXPECT_EQ(folderEntries(path), QStringList{"data.bin"});
}

TEST(AtomicFile, AWriterMaySeekBackOverGatheredBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("data.bin");
    // A header filled in last, after more than one gathering of body.
    const QByteArray body(100 * 1024, 'b');
    ASSERT_TRUE(saveFileAtomically(path, [&](QIODevice &device) {
        return device.write("????") == 4 && device.write(body) == body.size() && device.write("tail") == 4
            && device.size() == 4 + body.size() + 4 && device.seek(0) && device.write("HEAD") == 4;
    }));
    EXPECT_EQ(readAll(path), "HEAD" + body + "tail");
}

TEST(AtomicFile, AFolderThatIsNotThereIsNotOpened)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("missing/data.bin");
    const FileWriteResult result = saveFileAtomically(path, [](QIODevice &) { return true; });
    EXPECT_FALSE(result.opened);
    EXPECT_FALSE(result.written);
    EXPECT_FALSE(result.reason.isEmpty());
    QString reason;
    EXPECT_FALSE(writeFileAtomically(path, "x", &reason));
    EXPECT_EQ(reason, result.reason);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing")));
}

TEST(AtomicFile, EveryWriterFailsWholeUnderACap)
{
    for (const WriterCase &row : writerCases()) {
        SCOPED_TRACE(row.name);
        QTemporaryDir root;
        const auto place = [&](const char *run) {
            const QString folder = root.filePath(QString::fromLatin1(run) + '/' + row.folderName);
            EXPECT_TRUE(QDir().mkpath(folder));
            return folder + '/' + row.fileName;
        };
        // Unlimited, the writer's own size.
        const QString probe = place("probe");
        row.old(probe);
        ASSERT_TRUE(row.write(probe));
        const qint64 size = QFileInfo(probe).size();
        ASSERT_GT(size, 1);

        // One byte too few, and a few hundred bytes (the disk that was
        // nearly full already).
        std::vector<qint64> caps{size - 1};
        if (size - 1 > 300)
            caps.push_back(300);
        for (const qint64 cap : caps) {
            SCOPED_TRACE(cap);
            const QString path = place(cap == size - 1 ? "under" : "small");
            row.old(path);
            const QByteArray before = readAll(path);
            const QStringList beside = folderEntries(path);
            bool said = true;
            {
                FileSizeLimit limit{rlim_t(cap)};
                ASSERT_TRUE(limit.active());
                said = row.write(path);
            }
            EXPECT_FALSE(said);
            EXPECT_EQ(readAll(path), before);
            EXPECT_EQ(folderEntries(path), beside);
        }
    }
}
