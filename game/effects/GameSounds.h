#pragma once
// The game's sound effects (assets/Audio, made by tools/soundgen.py), played once where they
// happen. Through AudioSource::PlayClipAtPoint: silent headless and while the sound is off.

#include "engine/audio/AudioSource.h"

namespace game::sounds {

inline constexpr const char* kCut = "Audio/Cut";
inline constexpr const char* kHit = "Audio/Hit";
inline constexpr const char* kShot = "Audio/Shot";
inline constexpr const char* kExplosion = "Audio/Explosion";
inline constexpr const char* kCoin = "Audio/Coin";
inline constexpr const char* kWin = "Audio/Win";
inline constexpr const char* kLose = "Audio/Lose";
inline constexpr const char* kButton = "Audio/Button";

inline void Play(const char* clip, float volume = 1) { engine::AudioSource::PlayClipAtPoint(clip, volume); }

}  // namespace game::sounds
