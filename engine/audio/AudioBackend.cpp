/*
 * Holds the process-wide backend pointer, null until one is installed; it deletes nothing.
 */
#include "engine/audio/AudioBackend.h"

namespace engine {

namespace {
AudioBackend* gBackend = nullptr;
}

AudioBackend* AudioBackend::Current() { return gBackend; }
void AudioBackend::Install(AudioBackend* backend) { gBackend = backend; }

}  // namespace engine
