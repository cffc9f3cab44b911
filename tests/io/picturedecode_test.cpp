// Every road a picture arrives by (a file's bytes, an icon file, a bitmap
// stored top down, a device profile's icon, a JPEG inside a PDF, an SVG
// "image") passes the one decoder, which refuses a picture whose own header
// states more than the memory free before anything of that size is
// allocated, in the bound's words.

#include "io/ai/aitranslator.h"
#include "model/document/laserdevice.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/imagedecoder.h"
#include "model/shapes/imagelimits.h"
#include "tests/io/svg/svgtestsupport.h"
#include "tests/model/shapes/picturefixtures.h"
#include "tests/support/allocationwatch.h"

#include <QMutex>

#include <gtest/gtest.h>

#include <functional>

using namespace picturefixtures;

namespace {

constexpr uint64_t kFree = uint64_t(64) << 20;

// The decoder's log lines while it lives: the words of every refusal, also
// on the roads that drop a picture without a box.
class DecoderLog
{
public:
    DecoderLog() : m_previous(qInstallMessageHandler(&DecoderLog::handle)) { s_lines.clear(); }
    ~DecoderLog() { qInstallMessageHandler(m_previous); }
    QStringList lines() const
    {
        QMutexLocker lock(&s_mutex);
        return s_lines;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        QMutexLocker lock(&s_mutex);
        s_lines.append(text);
    }
    QtMessageHandler m_previous;
    static inline QMutex s_mutex;
    static inline QStringList s_lines;
};

class PictureDecodeTest : public SvgAlertTest
{
protected:
    void SetUp() override
    {
        SvgAlertTest::SetUp();
        imageMemoryFree = [] { return kFree; };
    }
    void TearDown() override
    {
        imageMemoryFree = nullptr;
        SvgAlertTest::TearDown();
    }
    // A whole SVG file with one picture of bytes and a rectangle beside it.
    QByteArray svgWithImage(const QByteArray &bytes) const
    {
        return "<svg xmlns:xlink='x'><rect width='1' height='1'/><image width='1' height='1' xlink:href='"
               "data:image/png;base64,"
               + bytes.toBase64() + "'/></svg>";
    }
};

} // namespace

// 5000 x 5000 pixels need 200 000 000 bytes (the picture at 4 bytes a pixel
// and its grey copy at 4 more): 191 MB, three times the 64 MB free, while
// the picture alone, 100 000 000 bytes, is what a decoder would allocate
// in one piece. The 58-byte bitmap states 16 777 220 x 2 = 33 554 440
// pixels: 268 435 520 bytes, just past 256 MB.
TEST_F(PictureDecodeTest, PicturesStatingMoreThanTheMemoryFreeAreRefusedBeforeTheyAreAllocated)
{
    if (!allocationwatch::Watch::available)
        GTEST_SKIP() << "the sanitizer's allocator cannot be watched";
    const QString large = QStringLiteral("The image is too large to load (5000 x 5000 pixels): it needs about "
                                         "191 MB, and 64 MB are free.");
    const QByteArray png = pngStating(5000, 5000);
    const QByteArray bmp58 = bmpFile(16777220, 2, 24, QByteArray(4, '\0'));
    ASSERT_EQ(bmp58.size(), 58);
    struct Road
    {
        const char *name;
        QString words;
        // Runs the road and answers whether it came away without a picture;
        // a road that shows the words shows these.
        std::function<bool(const QString &words)> refused;
    };
    const auto bitmapRefuses = [](const QByteArray &bytes) {
        return [bytes](const QString &words) {
            BitmapShape shape;
            const bool failed = !shape.loadFromData(bytes, true) && !shape.sourceImage;
            EXPECT_EQ(shape.loadError, words);
            return failed;
        };
    };
    const Road roads[] = {
        {"a plain PNG", large, bitmapRefuses(png)},
        {"an icon whose 16 x 16 entry holds the PNG", large, bitmapRefuses(iconHolding(png))},
        {"a bitmap stored top down", large, bitmapRefuses(bmpFile(5000, -5000, 24, QByteArray()))},
        {"the 58-byte bitmap",
         QStringLiteral("The image is too large to load (16777220 x 2 pixels): it needs about 257 MB, and 64 MB are "
                        "free."),
         bitmapRefuses(bmp58)},
        {"a device profile's icon", large,
         [&](const QString &) {
             LaserDevice device;
             device.setSettingString("DeviceIcon", QString::fromLatin1(iconHolding(png).toBase64()));
             return device.deviceIcon().isNull();
         }},
        {"a PDF's JPEG whose dictionary says 16 x 16", large,
         [&](const QString &) {
             AITranslator ai;
             PdfImageInfo info;
             info.width = 16;
             info.height = 16;
             info.bitsPerComponent = 8;
             info.colorSpace = "DeviceRGB";
             info.filter = "DCTDecode";
             return ai.decodeImage(info, jpegStating(5000, 5000)).isNull();
         }},
        {"an SVG image holding the icon", large,
         [&](const QString &) {
             // The import stops with its one message, and makes no picture.
             const bool none = import(svgWithImage(iconHolding(png))) == nullptr;
             EXPECT_EQ(alerts.size(), 1);
             alerts.clear();
             return none;
         }},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        DecoderLog log;
        std::size_t largest = 0;
        bool refused = false;
        {
            allocationwatch::Watch watch;
            refused = road.refused(road.words);
            largest = watch.largest();
        }
        EXPECT_TRUE(refused);
        EXPECT_LT(largest, kFree) << "an allocation past the memory free";
        EXPECT_TRUE(log.lines().contains(QStringLiteral("Picture refused: ") + road.words))
            << log.lines().join('\n').toStdString();
    }
}

// With memory to spare the 58 bytes are still refused at once: their rows
// would be 16 777 220 x 3 bytes, padded to 50 331 660, twice, and only 4
// bytes follow the headers.
TEST_F(PictureDecodeTest, ABitmapShorterThanTheRowsItStatesIsRefusedUnread)
{
    if (!allocationwatch::Watch::available)
        GTEST_SKIP() << "the sanitizer's allocator cannot be watched";
    imageMemoryFree = [] { return uint64_t(64) << 30; };
    const QByteArray bmp58 = bmpFile(16777220, 2, 24, QByteArray(4, '\0'));
    DecoderLog log;
    allocationwatch::Watch watch;
    BitmapShape shape;
    EXPECT_FALSE(shape.loadFromData(bmp58, true));
    EXPECT_LT(watch.largest(), std::size_t(1) << 20);
    EXPECT_TRUE(log.lines().contains(
        QStringLiteral("Picture refused: The image states 16777220 x 2 pixels, more than its 58 bytes hold")))
        << log.lines().join('\n').toStdString();
    // A whole bitmap of the same kind loads.
    const QByteArray whole = bmpFile(2, 2, 24, QByteArray(16, char(0x80)));
    EXPECT_EQ(decodePicture(whole).image.size(), QSize(2, 2));
}
