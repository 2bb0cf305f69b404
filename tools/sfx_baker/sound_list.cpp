/*
 * Reads the sound list into voices, one per line. The first word is the file name and the rest are
 * applied to the voice from left to right, with like= swapping in the voice of an earlier line.
 */
#include "sound_list.h"

#include "source_reader.h"

#include <unordered_map>

namespace {

// FNV-1a: gives every sound its own noise seed from its name.
uint32_t name_seed(const std::string& name) {
    uint32_t h = 2166136261u;
    // unsigned char keeps bytes above 127 from being sign-extended into the upper bits of the
    // hash.
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return h == 0 ? 1u : h;
}

bool has_sound_extension(const std::string& name) {
    for (const char* ext : {".wav", ".ogg", ".mp3"}) {
        const std::string e(ext);
        // The strict size test refuses a bare ".wav". The match is case-sensitive.
        if (name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0) return true;
    }
    return false;
}

} // namespace

bool SoundList::load(const std::string& path, std::string& error) {
    sounds_.clear();
    SourceReader reader;
    if (!reader.open(path, error)) return false;
    // Maps file names to positions and not to pointers, since sounds_ may move its elements as it
    // grows.
    std::unordered_map<std::string, size_t> index;
    for (const SourceReader::Line& line : reader.lines()) {
        Sound sound;
        sound.file = line.words[0];
        if (!SourceReader::is_safe_relative_path(sound.file) || !has_sound_extension(sound.file)) {
            error = reader.where(line) + "bad sound file name '" + sound.file + "'";
            return false;
        }
        if (index.count(sound.file) != 0) {
            error = reader.where(line) + "'" + sound.file + "' is listed twice";
            return false;
        }
        sound.voice.seed = name_seed(sound.file);
        for (size_t i = 1; i < line.words.size(); ++i) {
            const std::string& word = line.words[i];
            if (word.rfind("like=", 0) == 0) {
                const auto found = index.find(word.substr(5));
                if (found == index.end()) {
                    error = reader.where(line) + "'" + word.substr(5) + "' is not listed above";
                    return false;
                }
                // This replaces the whole voice, so words before like= are lost. The seed is then
                // set again to give the variant its own noise; a later seed= still overrides it.
                sound.voice = sounds_[found->second].voice;
                sound.voice.seed = name_seed(sound.file);
                continue;
            }
            std::string why;
            if (!sound.voice.apply_word(word, why)) {
                error = reader.where(line) + why;
                return false;
            }
        }
        index.emplace(sound.file, sounds_.size());
        sounds_.push_back(std::move(sound));
    }
    return true;
}
