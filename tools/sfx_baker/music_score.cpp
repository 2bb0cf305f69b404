/*
 * Turns a text score into a checked list of clips. load() takes the reader's lines as a small
 * state machine: a clip line opens a block, inst and track lines fill it, and end closes it. Pitch
 * names become frequencies and note lengths become beat positions on the way, so rendering needs
 * no text parsing. The first bad line stops the load; clips read before it stay in the list, so
 * the list is complete only when load() returns true.
 */
#include "music_score.h"

#include "source_reader.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace {

// Succeeds only when the whole text is one number: "12x" stops from_chars early and fails.
// from_chars also reads "inf" and "nan", which isfinite() refuses, so the callers' range checks
// see ordinary values.
bool parse_double(const std::string& text, double& out) {
    if (text.empty()) return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(out);
}

// Words 0 and 1 are the keyword and the instrument, so the notes begin at word 2. They are read
// into one pattern, which is then appended once per repeat: "*2 C4:2 -" makes a pattern of 3 beats
// with a note at 0, and the track gets notes at 0 and 3 and a length of 6.
bool parse_track(const std::vector<std::string>& words, MusicScore::Track& track, std::string& error) {
    size_t i = 2;
    int repeats = 1;
    if (i < words.size() && words[i].size() > 1 && words[i][0] == '*') {
        double n = 0.0;
        // The count must be whole and in 1..64 before the cast to int, so "*2.5" is refused and
        // not cut to 2.
        if (!parse_double(words[i].substr(1), n) || n < 1 || n > 64 || n != std::floor(n)) {
            error = "bad repeat count '" + words[i] + "'";
            return false;
        }
        repeats = static_cast<int>(n);
        ++i;
    }
    std::vector<MusicScore::Note> pattern;
    double cursor = 0.0;
    for (; i < words.size(); ++i) {
        std::string token = words[i];
        double beats = 1.0;
        const size_t colon = token.find(':');
        if (colon != std::string::npos) {
            if (!parse_double(token.substr(colon + 1), beats) || beats <= 0.0 || beats > 64.0) {
                error = "bad note length in '" + token + "'";
                return false;
            }
            token = token.substr(0, colon);
        }
        if (token != "-") {
            std::stringstream parts(token);
            std::string part;
            // Notes of a chord share one start and length, because the cursor moves only after the
            // whole token. "x" skips parse_pitch and so keeps freq at 0.
            while (std::getline(parts, part, '+')) {
                MusicScore::Note note;
                note.start_beat = cursor;
                note.beats = beats;
                if (part != "x" && !MusicScore::parse_pitch(part, note.freq)) {
                    error = "bad note '" + part + "'";
                    return false;
                }
                pattern.push_back(note);
            }
        }
        // A rest adds no note but still moves the cursor, so trailing silence counts toward the
        // track's length.
        cursor += beats;
    }
    for (int r = 0; r < repeats; ++r) {
        for (MusicScore::Note note : pattern) {
            // length_beats is the offset of the current repeat and may grow only after that
            // repeat's notes are placed.
            note.start_beat += track.length_beats;
            track.notes.push_back(note);
        }
        track.length_beats += cursor;
    }
    return true;
}

} // namespace

// Computes equal temperament from A4 = 440 Hz: "A4" gives 12 * 5 + 9 = 69 and so 440, "C4" gives
// 60 and about 261.6. freq is left unchanged on failure.
bool MusicScore::parse_pitch(const std::string& text, double& freq) {
    static constexpr int SEMITONES[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (text.size() < 2 || text[0] < 'A' || text[0] > 'G') return false;
    int semitone = SEMITONES[text[0] - 'A'];
    size_t i = 1;
    if (text[i] == '#') {
        ++semitone;
        ++i;
    } else if (text[i] == 'b') {
        // The semitone may drop to -1 here: "Cb4" becomes 59, the same pitch as "B3".
        --semitone;
        ++i;
    }
    // The octave digit must be the last character, so "C10" and "A#" both fail.
    if (i + 1 != text.size() || text[i] < '0' || text[i] > '8') return false;
    const int midi = 12 * (text[i] - '0' + 1) + semitone;
    freq = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    return true;
}

bool MusicScore::load(const std::string& path, std::string& error) {
    clips_.clear();
    SourceReader reader;
    if (!reader.open(path, error)) return false;
    // Points at the clip being filled and is null between blocks. clips_ grows only while this is
    // null, so push_back cannot leave it dangling.
    Clip* open_clip = nullptr;
    for (const SourceReader::Line& line : reader.lines()) {
        const std::vector<std::string>& w = line.words;
        const std::string where = reader.where(line);
        if (w[0] == "clip") {
            if (open_clip != nullptr) {
                error = where + "clip '" + open_clip->name + "' has no end";
                return false;
            }
            if (w.size() < 2 || w[1].empty()) {
                error = where + "clip without a name";
                return false;
            }
            Clip clip;
            clip.name = w[1];
            for (const Clip& other : clips_) {
                if (other.name == clip.name) {
                    error = where + "clip '" + clip.name + "' is defined twice";
                    return false;
                }
            }
            // Each key is tested together with its value, so a known key with a bad value, such as
            // "bpm=10", falls through to the same error as an unknown key.
            for (size_t i = 2; i < w.size(); ++i) {
                const size_t eq = w[i].find('=');
                const std::string key = w[i].substr(0, eq);
                const std::string value = eq == std::string::npos ? "" : w[i].substr(eq + 1);
                double number = 0.0;
                if (key == "loop" && eq == std::string::npos) {
                    clip.loop = true;
                } else if (key == "file" && SourceReader::is_safe_relative_path(value)) {
                    clip.file = value;
                } else if (key == "next" && !value.empty()) {
                    clip.next = value;
                } else if (key == "bpm" && parse_double(value, number) && number >= 20 && number <= 400) {
                    clip.bpm = number;
                } else if (key == "lp" && parse_double(value, number) && number >= 0 && number <= 20000) {
                    clip.lowpass = number;
                } else if (key == "gain" && parse_double(value, number) && number >= 0 && number <= 2) {
                    clip.gain = number;
                } else if (key == "mute" && !value.empty()) {
                    std::stringstream names(value);
                    std::string name;
                    while (std::getline(names, name, ','))
                        clip.muted.insert(name);
                } else if (key == "like") {
                    // The clip being read is not in clips_ yet, so it cannot copy itself.
                    const Clip* base = nullptr;
                    for (const Clip& other : clips_) {
                        if (other.name == value) base = &other;
                    }
                    if (base == nullptr) {
                        error = where + "clip '" + value + "' is not defined above";
                        return false;
                    }
                    // These assignments replace the members whole, so a mute= adds to the copied
                    // set only when it stands after like=. File, tempo, loop, next, low-pass and
                    // gain are not copied.
                    clip.instruments = base->instruments;
                    clip.tracks = base->tracks;
                    clip.muted = base->muted;
                } else {
                    error = where + "bad clip setting '" + w[i] + "'";
                    return false;
                }
            }
            if (clip.file.empty()) {
                error = where + "clip '" + clip.name + "' has no file";
                return false;
            }
            clips_.push_back(std::move(clip));
            open_clip = &clips_.back();
        } else if (open_clip == nullptr) {
            error = where + "'" + w[0] + "' outside a clip";
            return false;
        } else if (w[0] == "end") {
            if (open_clip->tracks.empty()) {
                error = where + "clip '" + open_clip->name + "' has no track";
                return false;
            }
            open_clip = nullptr;
        } else if (w[0] == "inst" && w.size() >= 2) {
            // An inst line starts from a default voice even when it redefines a name. Tracks hold
            // the instrument's name and not its voice, so a redefinition also changes the tracks
            // copied by like=.
            SynthVoice voice;
            for (size_t i = 2; i < w.size(); ++i) {
                std::string why;
                if (!voice.apply_word(w[i], why)) {
                    error = where + why;
                    return false;
                }
            }
            open_clip->instruments[w[1]] = voice;
        } else if (w[0] == "track" && w.size() >= 3) {
            // Sequencer::render looks instruments up with at(), which throws on an unknown name;
            // this check keeps that from happening.
            if (open_clip->instruments.count(w[1]) == 0) {
                error = where + "unknown instrument '" + w[1] + "'";
                return false;
            }
            Track track;
            track.instrument = w[1];
            std::string why;
            if (!parse_track(w, track, why)) {
                error = where + why;
                return false;
            }
            open_clip->tracks.push_back(std::move(track));
        } else {
            error = where + "cannot read '" + w[0] + "' here";
            return false;
        }
    }
    if (open_clip != nullptr) {
        error = path + ": clip '" + open_clip->name + "' has no end";
        return false;
    }
    // next can be checked only after all clips are read, because it may name a clip further down.
    // A clip may also name itself.
    for (const Clip& clip : clips_) {
        if (clip.next.empty()) continue;
        bool found = false;
        for (const Clip& other : clips_)
            found = found || other.name == clip.next;
        if (!found) {
            error = path + ": clip '" + clip.name + "' moves on to unknown clip '" + clip.next + "'";
            return false;
        }
    }
    return true;
}
