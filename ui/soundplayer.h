#pragma once

// The program's sounds go through one replaceable player: CI has no audio
// device, and tests check which sound was asked for.

#include <functional>

class QSoundEffect;

inline constexpr const char *kJobCompletedSoundUrl = "qrc:/res/audio/JobCompleted.wav";
inline constexpr const char *kTransferErrorSoundUrl = "qrc:/res/audio/TransferError.wav";

// Plays the sound (a sound whose source did not load stays silent).
void playSound(QSoundEffect &sound);

// An empty player brings the sound device back.
using SoundPlayer = std::function<void(QSoundEffect &sound)>;
void setSoundPlayer(SoundPlayer player);
