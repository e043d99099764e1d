/*
 * Each Play files a Voice under a fresh id, and Stop and SetVolume edit that entry in place, so a
 * stopped voice stays in the public map for a test to read.
 */
#pragma once
// An audio backend that hears nothing and remembers every voice it was asked for.

#include <map>
#include <string>

#include "engine/audio/AudioBackend.h"

namespace engine::test {

struct Voice {
    std::string clip;
    bool loop = false;
    float volume = 0;
    bool playing = true;
};

class RecordingBackend : public engine::AudioBackend {
public:
    int Play(const std::string& clip, bool loop, float volume) override {
        voices[next] = {clip, loop, volume, true};
        return next++;
    }
    void Stop(int voice) override {
        if (voices.contains(voice)) voices[voice].playing = false;
    }
    void SetVolume(int voice, float volume) override {
        // Without the check, operator[] would add a Voice for an unknown id, and its playing flag
        // starts true.
        if (voices.contains(voice)) voices[voice].volume = volume;
    }
    bool IsPlaying(int voice) const override {
        auto it = voices.find(voice);
        return it != voices.end() && it->second.playing;
    }
    std::map<int, Voice> voices;
    int next = 1;
};

}  // namespace engine::test
