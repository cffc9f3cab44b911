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
// The memory free a case of a table sets.
uint64_t g_freeBytes = 0;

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

// Pictures made by hand that cost far more to decode or show than their
// bytes: each arrives through the bytes road every import, paste, project
// and SVG or PDF picture shares (the decoder, then the shape's display
// image), and is refused with words before anything of its size is made,
// or decoded and shown. With 512 MB free, which none of the refusals
// below is about but where it says so.
TEST_F(PictureDecodeTest, PicturesThatCostMoreThanTheirBytesAreRefusedWithWordsOrDecodedWithinTheBounds)
{
    const auto wide = [](const char *size, const char *side) {
        return QStringLiteral("The image is too large to load (%1 pixels): it is %2 pixels wide, and a picture can "
                              "have at most 65535 pixels on a side.")
            .arg(QLatin1String(size), QLatin1String(side));
    };
    const QString inside = QStringLiteral("A picture inside the SVG image is refused: ");
    const QByteArray wideRows = pngWithRows(524288, 2);
    // 8 + 8 bytes of raw entry header and data per 1 MB: a side of
    // sqrt(8 x 1 048 576) = 2896.3, counted as 2897; at 8 bytes a pixel
    // 67 141 672 bytes, 65 MB. The reader makes 2048 x 2048 at 4 bytes.
    const QByteArray rawIcns = icnsFile(icnsEntry("ich#", QByteArray(1 << 20, char(0x7f))));
    struct Case
    {
        const char *name;
        QByteArray bytes;
        uint64_t freeMb;
        QString words;  // empty: decoded
        QSize decoded;
    } cases[] = {
        {"RLE8 bitmap of 524288 x 2", rleBmpFile(524288, 2, 8), 512, wide("524288 x 2", "524288"), {}},
        {"RLE4 bitmap of 524288 x 2", rleBmpFile(524288, 2, 4), 512, wide("524288 x 2", "524288"), {}},
        {"RLE8 bitmap of 16777220 x 2", rleBmpFile(16777220, 2, 8), 512, wide("16777220 x 2", "16777220"), {}},
        {"RLE4 bitmap of 16777220 x 2", rleBmpFile(16777220, 2, 4), 512, wide("16777220 x 2", "16777220"), {}},
        {"PNG of 524288 x 2 holding its rows", wideRows, 512, wide("524288 x 2", "524288"), {}},
        {"SVG holding that PNG", svgHolding(wideRows), 512, inside + wide("524288 x 2", "524288"), {}},
        {"compressed SVG holding that PNG", gzipped(svgHolding(wideRows)), 512,
         inside + wide("524288 x 2", "524288"), {}},
        // The reader would open the file; it is not looked for.
        {"SVG referring to a file",
         QByteArray("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='10' "
                    "height='10'><image width='10' height='10' xlink:href='picture.png'/></svg>"),
         512, QStringLiteral("The SVG image refers to 'picture.png'; only pictures it holds itself are read"), {}},
        {"compressed SVG holding a small PNG", gzipped(svgHolding(pngWithRows(4, 4))), 512, {}, {10, 10}},
        // 2896 x 2896 pixels of one component: 8 386 816 pixels, and
        // 2^34 / 8 386 816 = 2048 scans of work, held to 1000.
        {"progressive JPEG of 100000 scans", progressiveJpeg(2896, 100000), 512,
         QStringLiteral("The JPEG image is stored in 100000 scans, and at 2896 x 2896 pixels at most 1000 are read"),
         {}},
        // 900 000 000 pixels at 8 bytes: 6866.5 MB.
        {"SVG holding a PNG of 30000 x 30000", svgHolding(pngStating(30000, 30000)), 512,
         inside
             + QStringLiteral("The image is too large to load (30000 x 30000 pixels): it needs about 6867 MB, and "
                              "512 MB are free."),
         {}},
        // The screen's width and the frame's bottom: 65535 x 4000 at 8
        // bytes, 2 097 120 000 bytes, 2000 MB.
        {"GIF of a 65535 x 0 screen and a 0 x 0 frame at (473, 4000)", gifFrameAt(65535, 0, 473, 4000, 0, 0), 512,
         QStringLiteral("The image is too large to load (65535 x 4000 pixels): it needs about 2000 MB, and 512 MB "
                        "are free."),
         {}},
        {"icns entry stating 1 GB in 24 bytes", icnsFile(icnsEntry("ich#", 1u << 30, QByteArray(8, '\0'))), 512,
         QStringLiteral("The icon file states an entry of 1073741824 bytes at byte 8, past the end of its 24 bytes"),
         {}},
        {"icns raw entry of 1 MB", rawIcns, 16,
         QStringLiteral("The image is too large to load (2897 x 2897 pixels): it needs about 65 MB, and 16 MB are "
                        "free."),
         {}},
        // The widest picture a shape takes, decoded and shown; one more
        // pixel is refused.
        {"RLE8 bitmap of 65535 x 2", rleBmpFile(65535, 2, 8), 512, {}, {65535, 2}},
        {"RLE8 bitmap of 65536 x 2", rleBmpFile(65536, 2, 8), 512, wide("65536 x 2", "65536"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_freeBytes = c.freeMb << 20;
        imageMemoryFree = [] { return g_freeBytes; };
        DecoderLog log;
        std::size_t largest = 0;
        BitmapShape shape;
        bool loaded = false;
        {
            allocationwatch::Watch watch;
            loaded = shape.loadFromData(c.bytes, true);
            largest = watch.largest();
        }
        RecordProperty(c.name, std::to_string(largest));
        if (c.words.isEmpty()) {
            ASSERT_TRUE(loaded) << shape.loadError.toStdString();
            ASSERT_TRUE(shape.sourceImage);
            EXPECT_EQ(shape.sourceImage->size(), c.decoded);
            EXPECT_FALSE(shape.displayPixmap(1.0f).isNull());
            EXPECT_FALSE(shape.displayPixmap(0.1f).isNull());
        } else {
            EXPECT_FALSE(loaded);
            EXPECT_EQ(shape.loadError, c.words);
            EXPECT_TRUE(log.lines().contains(QStringLiteral("Picture refused: ") + c.words))
                << log.lines().join('\n').toStdString();
        }
        if (allocationwatch::Watch::available) {
            EXPECT_LT(largest, std::size_t(16) << 20) << "an allocation of the picture's size";
        }
    }
}

// Bitmaps whose rows are stored whole under bit-field masks (BI_BITFIELDS,
// BI_ALPHABITFIELDS) are held to the rows they hold as plain ones are: the
// 4000 x 4000 pixels at 4 bytes stated by 66 and 70 bytes are refused
// before the reader makes 64 000 000 bytes of them, with memory to spare.
TEST_F(PictureDecodeTest, ABitFieldBitmapShorterThanItsRowsIsRefusedUnread)
{
    imageMemoryFree = [] { return uint64_t(64) << 30; };
    struct Case
    {
        const char *name;
        uint32_t compression;
        QByteArray masks;
    } cases[] = {
        {"BI_BITFIELDS", 3, le32(0xff0000) + le32(0xff00) + le32(0xff)},
        {"BI_ALPHABITFIELDS", 6, le32(0xff0000) + le32(0xff00) + le32(0xff) + le32(0xff000000u)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray dib = dibHeader(4000, 4000, 32, c.compression) + c.masks;
        const QByteArray bmp = QByteArray("BM") + le32(uint32_t(14 + dib.size())) + le32(0)
                               + le32(uint32_t(14 + dib.size())) + dib;
        const QString words = QStringLiteral("The image states 4000 x 4000 pixels, more than its %1 bytes hold")
                                  .arg(bmp.size());
        DecoderLog log;
        std::size_t largest = 0;
        DecodedPicture decoded;
        {
            allocationwatch::Watch watch;
            decoded = decodePicture(bmp);
            largest = watch.largest();
        }
        EXPECT_TRUE(decoded.image.isNull());
        EXPECT_EQ(decoded.error, words);
        if (allocationwatch::Watch::available) {
            EXPECT_LT(largest, std::size_t(1) << 20);
        }
    }
}
