/*
 * Sums the playing voices into float stereo, then scales the sum under a ceiling and writes 16-bit
 * samples. Changes to the voices wait on the mutex that Mix holds for a whole buffer, so they are
 * heard from the next buffer on. The limiter's gain carries over between buffers.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

// At 44100 Hz this is 1 / 11025 a frame; the floor of 1 avoids dividing by zero.
Mixer::Mixer(int sampleRate) : release_(1.0f / (kReleaseSeconds * static_cast<float>(std::max(sampleRate, 1)))) {}

// The caller holds the mutex, and the pointer is good only until voices_ changes.
Mixer::Voice* Mixer::Find(int voice) {
    for (Voice& v : voices_)
        if (v.id == voice && voice > 0) return &v;
    return nullptr;
}

int Mixer::Play(std::shared_ptr<const Pcm> pcm, bool loop, float volume) {
    // Under two samples there is no whole stereo frame, and a looping voice would hold its slot
    // until stopped.
    if (!pcm || pcm->size() < 2) return 0;
    std::lock_guard lock(mutex_);
    if (static_cast<int>(voices_.size()) >= kMaxVoices) return 0;
    Voice v;
    v.id = nextId_++;
    v.pcm = std::move(pcm);
    v.loop = loop;
    v.volume = std::clamp(volume, 0.0f, 1.0f);
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

void Mixer::Stop(int voice) {
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [&](const Voice& v) { return v.id == voice; });
}

void Mixer::SetVolume(int voice, float volume) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(voice)) v->volume = std::clamp(volume, 0.0f, 1.0f);
}

bool Mixer::IsPlaying(int voice) const {
    std::lock_guard lock(mutex_);
    return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == voice && voice > 0; });
}

void Mixer::StopAll() {
    std::lock_guard lock(mutex_);
    voices_.clear();
}

void Mixer::Mix(std::int16_t* out, std::size_t frames) {
    std::lock_guard lock(mutex_);
    const std::size_t samples = frames * 2;
    sum_.assign(samples, 0.0f);
    for (Voice& v : voices_) {
        const Pcm& pcm = *v.pcm;
        // Drops an odd last sample (7 becomes 6), so a loop restarts on the left channel.
        const std::size_t length = pcm.size() & ~std::size_t{1};
        const float gain = v.volume * kHeadroom / 32768.0f;
        for (std::size_t i = 0; i < samples && v.position < length; ++i) {
            sum_[i] += static_cast<float>(pcm[v.position++]) * gain;
            if (v.position >= length && v.loop) v.position = 0;
        }
    }
    std::erase_if(voices_, [](const Voice& v) { return !v.loop && v.position >= (v.pcm->size() & ~std::size_t{1}); });
    // The limiter: the gain drops at once to keep the frame's louder side at the ceiling, and
    // comes back up over the release time, so a burst ducks the mix rather than cutting its tops.
    for (std::size_t f = 0; f < frames; ++f) {
        float& l = sum_[2 * f];
        float& r = sum_[2 * f + 1];
        gain_ = std::min(1.0f, gain_ + release_);
        const float peak = std::max(std::fabs(l), std::fabs(r)) * gain_;
        // A peak of 1.2 at gain 1 sets the gain to 0.75, which brings that side to 0.9.
        if (peak > kCeiling) gain_ *= kCeiling / peak;
        out[2 * f] = static_cast<std::int16_t>(std::lround(std::clamp(l * gain_, -kCeiling, kCeiling) * 32767.0f));
        out[2 * f + 1] = static_cast<std::int16_t>(std::lround(std::clamp(r * gain_, -kCeiling, kCeiling) * 32767.0f));
    }
}

}  // namespace engine
