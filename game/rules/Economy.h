#pragma once
// What the game pays and charges, in one place: the coins per kill by level number and level kind,
// the win screen's rewards, the fixed coin videos and the unlock price. Plain numbers in, plain numbers out: the game
// manager, the screens and the shops ask here instead of keeping their own figures.

namespace game::economy {

// The kind of a level as far as its pay goes (a robot-boss level counts as a boss level).
enum class LevelKind { Plain, Mission, Boss, Bonus };

// Coins per kill for the running level number `nbrGa`: 20 up to 49, 30 up to 99, 40 up to 129,
// 50 from 130.
float CoinsPerKill(int nbrGa);

// The rate a level of `kind` pays per kill: the whole part of `rate`, times 1.5 on a boss level
// and 3 on a bonus level. From the whole base rates the result is whole.
float KillRate(float rate, LevelKind kind);

// The win screen's plain reward: the whole part of 10 + rate × kills.
float BaseReward(float rate, int kills);
// The video reward: the whole part of three times (10 + rate × kills).
float TripleReward(float rate, int kills);

// The plain claim pays the triple on the first three levels won (index 0-2); from the fourth on
// it pays the base reward and the video offers the triple.
inline bool TripledForFree(int levelWon) {
    return levelWon >= 0 && levelWon < 3;
}

// What a random unlock of a catalogue skin or sword costs (the skin shop, the weapon panel).
inline constexpr float kUnlockPrice = 1000;

// What a coin video pays (the home panel's, the skin shop's and the weapon panel's).
inline constexpr float kVideoCoins = 150;

}  // namespace game::economy
