#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "scene/Sounds.h"

// An engine with the game's sounds on the audio backend a test hands it, and music
// sources made by name.
class AudioEngineTest : public ::testing::Test {
 protected:
  void Use(std::unique_ptr<engine::AudioBackend> backend) {
    engine::Services s;
    s.audio = std::move(backend);
    e = std::make_unique<engine::Engine>(std::move(s));
    RegisterSounds(e->resources);
  }
  engine::AudioSource& Source(const char* name, const char* clip) {
    auto& src = e->scene().CreateObject(name).AddComponent<engine::AudioSource>();
    src.clip = e->resources.LoadClip(clip);
    return src;
  }
  std::unique_ptr<engine::Engine> e;
};
