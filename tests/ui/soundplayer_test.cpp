#include "ui/soundplayer.h"

#include "support/waitfor.h"

#include <QFile>
#include <QImage>
#include <QSoundEffect>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

TEST(SoundPlayer, TestsHearWhichSoundWasAskedFor)
{
    QStringList played;
    setSoundPlayer([&](QSoundEffect &sound) { played << sound.source().toString(); });
    QSoundEffect done;
    done.setSource(QUrl(QString::fromLatin1(kJobCompletedSoundUrl)));
    QSoundEffect failed;
    failed.setSource(QUrl(QString::fromLatin1(kTransferErrorSoundUrl)));
    playSound(failed);
    playSound(done);
    EXPECT_EQ(played, (QStringList{"qrc:/res/audio/TransferError.wav", "qrc:/res/audio/JobCompleted.wav"}));
    setSoundPlayer({});
    // Qt loads the samples on a thread of its own and loses a load that its
    // effect outlived; let both end (bounded) before the effects go.
    const auto loading = [](const QSoundEffect &e) {
        return e.status() == QSoundEffect::Loading || e.status() == QSoundEffect::Null;
    };
    pollUntil([&] { return !loading(done) && !loading(failed); }, kHangMs);
}

// The window's own images and sounds are compiled in and read.
TEST(WindowResources, ImagesAndSoundsLoad)
{
    const struct
    {
        const char *path;
        int size;
    } images[] = {
        {":/res/icons/vantor-square-256.png", 256}, {":/res/icons/type_cut.png", 32},
        {":/res/icons/type_fill.png", 32},          {":/res/icons/type_offset_fill.png", 32},
        {":/res/icons/labs_128.png", 128},          {":/res/icons/blank.png", 32},
    };
    for (const auto &i : images) {
        const QImage image(QString::fromLatin1(i.path));
        EXPECT_EQ(image.size(), QSize(i.size, i.size)) << i.path;
    }
    for (const char *url : {kJobCompletedSoundUrl, kTransferErrorSoundUrl}) {
        QFile file(QUrl(QString::fromLatin1(url)).toString().mid(3)); // "qrc:" -> ":"
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << url;
        const QByteArray head = file.read(44);
        EXPECT_TRUE(head.startsWith("RIFF") && head.mid(8, 4) == "WAVE") << url;
        EXPECT_GT(file.size(), 44 + 11025) << url; // a quarter second or more, 16-bit mono at 22050 Hz
    }
}

} // namespace
