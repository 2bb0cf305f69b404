#pragma once

#include <memory>
#include <string_view>

#include "engine/core/weak_ref.h"

namespace engine {
class TextureCache;
class TranslationServer;
} // namespace engine

namespace game {

class AudioManager;
class FadeManager;
class FileManager;
class GameManager;
class RecordLoader;
class SteamManager;

// The game's services a screen outside battle works with. The composition root hands them to each
// screen as it makes it, and a screen hands them on to the windows it opens; no screen looks a service
// up. Each is weak: at shutdown the tree frees the services and the scene in its own order.
struct ScreenServices {
    engine::WeakRef<GameManager> game;
    engine::WeakRef<AudioManager> audio;
    engine::WeakRef<SteamManager> steam;
    engine::WeakRef<FadeManager> fade;
    engine::WeakRef<FileManager> files;

    // The services a screen cannot work without, as flags for require().
    enum Need : unsigned {
        GAME = 1u << 0,
        AUDIO = 1u << 1,
        STEAM = 1u << 2,
        FADE = 1u << 3,
        FILES = 1u << 4,
        TEXTS = 1u << 5,
    };
    // Reports each needed service that was not handed over as a connection fault of `where` (a
    // logged error, which fails a test). True when every one is there.
    bool require(unsigned needs, std::string_view where) const;

    // The game's record loader, shared with the composition root (it lives while any screen holds it).
    std::shared_ptr<RecordLoader> records;
    // The loader for `where`; without one the fault is reported and null returned.
    RecordLoader* records_for(std::string_view where) const;

    // The game's texts, which the screen's labels and buttons translate through and its texts are
    // written in (not owned).
    engine::TranslationServer* translations = nullptr;
    // The texts for `where`; without them the fault is reported and an empty catalogue given (every
    // key its own text).
    engine::TranslationServer& translations_for(std::string_view where) const;

    // The texture cache the screen loads its art through before it is in a tree (the tree's own).
    engine::TextureCache* textures = nullptr;
};

} // namespace game
