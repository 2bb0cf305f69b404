#pragma once

#include <string>

// Bakes every sound effect and music clip from the text sources into WAV files:
//   <out>/assets/sfx/<file>          one per line of sounds.txt (ui sounds under "ui_sfx/")
//   <out>/assets/music/<file>        one per clip of music.txt
//   <out>/assets/music/music_clips.txt  the clip list in order: name, file, loop, next clip
// File names ending in ".ogg" or ".mp3" keep that name (the game asks for it) but hold WAV data;
// the mixer recognises the format from the data, not from the name.
class SfxBaker {
public:
    static constexpr const char* SFX_FOLDER = "assets/sfx";
    static constexpr const char* MUSIC_FOLDER = "assets/music";
    static constexpr const char* CLIP_LIST = "music_clips.txt";

    // Returns false and sets error on the first bad source line or write failure.
    static bool bake(const std::string& source_dir, const std::string& out_dir, std::string& error);
};
