#include "canvasrig.h"

#include "tests/support/modalhands.h"
#include "ui/canvas/viewscale.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

constexpr int kDpi = 254; // 10 pixels per millimetre
// Hair lines of a device pixel print far thinner than a pixel at this
// resolution: any grey counts as ink.
constexpr int kInk = 240;

// Prints the document to a PDF page and renders it back with poppler.
struct PrintedPage
{
    explicit PrintedPage(CanvasRig &rig, bool inColour = false)
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("page.pdf"));
        printer.setPageSize(QPageSize(QPageSize::A4));
        printable = printer.pageRect(QPrinter::Millimeter);
        rig.canvas.printOnto(printer, inColour);
        QProcess info;
        info.start("pdfinfo", {dir.filePath("page.pdf")});
        info.waitForFinished(30000);
        pdfInfo = QString::fromUtf8(info.readAllStandardOutput());
        QProcess render;
        render.start("pdftoppm", {"-r", QString::number(kDpi), "-png", "-singlefile", dir.filePath("page.pdf"),
                                  dir.filePath("page")});
        render.waitForFinished(60000);
        image = QImage(dir.filePath("page.png")).convertToFormat(QImage::Format_ARGB32);
    }

    // First and last dark column of row y (-1 when none).
    std::pair<int, int> darkSpan(int y) const
    {
        int first = -1, last = -1;
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < kInk) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        return {first, last};
    }
    // The row through the middle of whatever was printed.
    int middleRow() const
    {
        int top = -1, bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); x += 2) {
                if (qGray(image.pixel(x, y)) < kInk) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                    break;
                }
            }
        }
        return (top + bottom) / 2;
    }

    QTemporaryDir dir;
    QRectF printable; // mm on the page
    QString pdfInfo;
    QImage image;
};

struct ViewState
{
    explicit ViewState(const EditWindow &c)
        : zoom(c.zoom), centre(c.viewCenter), view(c.viewTransform), unitsPerPixel(designUnitsPerPixel())
    {
    }
    bool operator==(const ViewState &) const = default;
    float zoom;
    Point2 centre;
    QTransform view;
    float unitsPerPixel;
};

} // namespace

TEST(EditWindowPrint, ASmallDesignPrintsAtTrueSize)
{
    CanvasRig rig;
    rig.rect(1000, 2000, 100, 100); // far from the origin: centred on its own bounds
    // A hidden layer is neither printed nor counted in the bounds.
    CutSetting *hidden = rig.layer(Qt::black);
    hidden->hide = true;
    rig.rect(-5000, -5000, 3000, 3000, hidden);
    const ViewState before(rig.canvas);
    PrintedPage page(rig);
    ASSERT_FALSE(page.image.isNull()) << "pdftoppm did not render the page";
    EXPECT_TRUE(page.pdfInfo.contains("595 x 842 pts (A4)")) << page.pdfInfo.toStdString();
    const int row = page.middleRow();
    const auto [first, last] = page.darkSpan(row);
    // 100 mm = 283.46 pt = 1000 pixels at 254 dpi.
    EXPECT_NEAR(last - first, 1000, 3);
    const double centre = (page.printable.left() + page.printable.width() / 2) * 10.0;
    EXPECT_NEAR((first + last) / 2.0, centre, 3);
    EXPECT_NEAR(row, (page.printable.top() + page.printable.height() / 2) * 10.0, 3);
    EXPECT_TRUE(ViewState(rig.canvas) == before);
    EXPECT_FALSE(rig.canvas.paintingSuppressed);
}

TEST(EditWindowPrint, AWideDesignFitsThePaintRectangle)
{
    CanvasRig rig;
    rig.rect(0, 0, 500, 50);
    PrintedPage page(rig);
    ASSERT_FALSE(page.image.isNull());
    const auto [first, last] = page.darkSpan(page.middleRow());
    EXPECT_NEAR(last - first, page.printable.width() * 10.0, 4);
}

TEST(EditWindowPrint, BlackOrColourAndLayersOfOneOrdinal)
{
    CanvasRig rig;
    CutSetting *red = rig.layer(QColor(255, 0, 0), {CutType_Fill});
    CutSetting *blue = rig.layer(QColor(0, 0, 255), {CutType_Fill});
    CutSetting *green = rig.layer(QColor(0, 160, 0), {CutType_Line});
    rig.rect(0, 0, 40, 40, red);
    rig.rect(60, 0, 40, 40, blue);
    rig.rect(0, 60, 100, 20, green);
    // The design is 100 x 80 mm, printed 1:1 about its middle (50, 40).
    auto pagePoint = [](const PrintedPage &p, float x, float y) {
        const double cx = (p.printable.left() + p.printable.width() / 2) * 10.0;
        const double cy = (p.printable.top() + p.printable.height() / 2) * 10.0;
        return QColor::fromRgb(p.image.pixel(int(cx + (x - 50) * 10), int(cy - (y - 40) * 10)));
    };
    {
        PrintedPage colour(rig, true);
        ASSERT_FALSE(colour.image.isNull());
        EXPECT_EQ(pagePoint(colour, 20, 20), QColor(255, 0, 0));
        EXPECT_EQ(pagePoint(colour, 80, 20), QColor(0, 0, 255));
        // The line layer's bottom edge, a hair line in its colour.
        int greenish = 0;
        for (int dy = -3; dy <= 3; ++dy) {
            const QColor c = pagePoint(colour, 50, 60 + dy * 0.1f);
            greenish += c.green() > c.red() + 40 ? 1 : 0;
        }
        EXPECT_GT(greenish, 0);
    }
    PrintedPage black(rig, false);
    ASSERT_FALSE(black.image.isNull());
    EXPECT_EQ(pagePoint(black, 20, 20), QColor(0, 0, 0));
    EXPECT_EQ(pagePoint(black, 80, 20), QColor(0, 0, 0));
    EXPECT_EQ(pagePoint(black, 50, 70), QColor(255, 255, 255)); // inside the line layer's outline
}

TEST(EditWindowPrint, CancellingTheDialogChangesNothing)
{
    CanvasRig rig;
    rig.rect(10, 10, 50, 50);
    const ViewState before(rig.canvas);
    QString title;
    ModalHands hands;
    hands.answer<QPrintDialog>([&](QPrintDialog &dialog) {
        title = dialog.windowTitle();
        dialog.reject();
    });
    rig.canvas.printDesign(true);
    EXPECT_EQ(title, QStringLiteral("Print your design"));
    EXPECT_TRUE(ViewState(rig.canvas) == before);
    EXPECT_FALSE(rig.canvas.paintingSuppressed);

    // An empty document asks for no printer at all.
    delete appState().document;
    appState().document = new ProjectDocument;
    bool asked = false;
    hands.later(0, [&] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            asked = true;
            dialog->close();
        }
    });
    rig.canvas.printDesign(true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(asked);
}
