/*
 * Pins down what Image, Vedio and ImageMatch answer when image work is not supported: resolutions
 * are still stored and arguments still checked, while the operations themselves return
 * NotSupported, false or an empty result.
 */
#include "utils/image/image.h"

#include "../tempdir.h"

#include <gtest/gtest.h>

using utils::Image;

namespace {

TEST(ImageStub, ResolutionsAndEmptiness)
{
    Image img;
    EXPECT_EQ(img.getDPIX(), 65535);
    EXPECT_EQ(img.getDPIY(), 65535);
    // The pair is stored together or not at all: 300 alone would be valid, but 1200 exceeds 1000.
    img.setDPI(300, 1200); // one above the limit: neither stored
    EXPECT_EQ(img.getDPIX(), 65535);
    EXPECT_EQ(img.getDPIY(), 65535);
    // The single setters act independently, and the limit itself is accepted: 1000 is kept, 1001
    // is not.
    img.setDPIX(1000);
    img.setDPIY(1001);
    EXPECT_EQ(img.getDPIX(), 1000);
    EXPECT_EQ(img.getDPIY(), 65535);
    EXPECT_TRUE(img.empty());
    EXPECT_EQ(img.colorMode(), utils::color_modes::none);
    EXPECT_EQ(img.data(), nullptr);
    EXPECT_EQ(img.actualWidth(), 0.0);
    EXPECT_EQ(Image::g_maxDPI, 1000);
    EXPECT_EQ(Image::g_maxSize, 65535u);

    Image copy(img);
    EXPECT_EQ(copy.getDPIX(), 1000);
    EXPECT_EQ(copy.getImpl(), nullptr);
}

TEST(ImageStub, Codes)
{
    TempDir dir;
    Image img;
    // The path is checked before support is: an existing file gives NotSupported, a missing one
    // NotFound.
    EXPECT_EQ(img.open(utils::path(dir.write("a.png", "not really"))), SdkError::NotSupported);
    EXPECT_EQ(img.open(utils::path(dir.file("missing.png"))), SdkError::NotFound);
    // Empty input is refused as an argument, before the question of support arises.
    EXPECT_EQ(img.base64Decode(""), SdkError::InvalidArgument);
    EXPECT_EQ(img.base64Decode("aGVsbG8="), SdkError::NotSupported);
    EXPECT_TRUE(img.base64Encode("png").empty());
    EXPECT_FALSE(Image::makeImage(2, 2, utils::Color::Red));
    Image target;
    EXPECT_EQ(img.threshold(128), SdkError::NotSupported);
    EXPECT_EQ(img.rotate(target, 90.0, true), SdkError::NotSupported);

    utils::Vedio video(0);
    EXPECT_FALSE(video.isOpen());
    EXPECT_EQ(video.grab(), SdkError::NotSupported);
    EXPECT_EQ(utils::Vedio::getCameraCount(), 0u);

    ImageMatch match;
    EXPECT_EQ(match.setImage(img), SdkError::NotSupported);
    EXPECT_FALSE(match.imageMatch(img, 0.5));
}

} // namespace
