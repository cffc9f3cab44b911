// The replaceable sound player.

#include "ui/soundplayer.h"

#include <QSoundEffect>

namespace {

SoundPlayer &player()
{
    static SoundPlayer p;
    return p;
}

} // namespace

void playSound(QSoundEffect &sound)
{
    if (player())
        player()(sound);
    else
        sound.play();
}

void setSoundPlayer(SoundPlayer p)
{
    player() = std::move(p);
}
