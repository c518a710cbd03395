/*
 * Ties the game's sound calls to an SDL playback device. Open synthesises the sounds, opens the
 * device and starts it; from then on SDL calls Callback for each buffer, which pulls frames from
 * the same mixer that Play and the setters steer. Muting acts in the mixer while the device keeps
 * running, whereas pausing stops the device itself.
 */
#include "engine/audio/SdlAudioService.h"

#include <SDL.h>

#include <algorithm>

namespace pinfall {

// Relies on bank_ being declared before mixer_, so the samples exist when the mixer is given them.
SdlAudioService::SdlAudioService() : bank_(SoundBank::Synthesised(kSampleRate)), mixer_(bank_) {}

std::unique_ptr<SdlAudioService> SdlAudioService::Open(float masterVolume, float musicVolume,
                                                       std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no sound (") + SDL_GetError() + ")";
        return nullptr;
    }
    std::unique_ptr<SdlAudioService> service(new SdlAudioService());
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;  // about 11 ms a buffer
    want.callback = &SdlAudioService::Callback;
    // SDL keeps this raw pointer, so the service must stay at one address until the device is
    // closed.
    want.userdata = service.get();
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device wants, so the mixer always
    // writes 48 kHz stereo floats.
    service->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (service->device_ == 0) {
        error = std::string("no sound device (") + SDL_GetError() + ")";
        // With device_ at 0 the destructor skips its own clean-up, so the subsystem is quit just
        // once, below.
        service.reset();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    service->SetMasterVolume(masterVolume);
    service->mixer_.SetMusicGain(musicVolume);
    // SDL opens a device paused, so both gains are set before the first callback.
    SDL_PauseAudioDevice(service->device_, 0);
    return service;
}

SdlAudioService::~SdlAudioService() {
    if (device_ != 0) {
        // Closing ends the callbacks before mixer_ and bank_ are destroyed.
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudioService::Callback(void* self, std::uint8_t* stream, int bytes) {
    auto* service = static_cast<SdlAudioService*>(self);
    const int frames = bytes / static_cast<int>(2 * sizeof(float));
    service->mixer_.Mix(reinterpret_cast<float*>(stream), frames);
}

void SdlAudioService::Play(SoundEffect effect, float volume, float pan) {
    if (!IsAudible() || volume <= 0.0f) {
        return;
    }
    mixer_.Start(effect, volume, pan);
}

void SdlAudioService::SetMasterVolume(float volume) {
    master_ = std::clamp(volume, 0.0f, 1.0f);
    mixer_.SetMasterGain(master_);
}

void SdlAudioService::SetMuted(bool muted) {
    if (muted && !muted_) {
        mixer_.StopAll();
    }
    muted_ = muted;
    mixer_.SetMuted(muted);
}

void SdlAudioService::SetPaused(bool paused) {
    if (paused != paused_ && device_ != 0) {
        SDL_PauseAudioDevice(device_, paused ? 1 : 0);
    }
    paused_ = paused;
}

}  // namespace pinfall
