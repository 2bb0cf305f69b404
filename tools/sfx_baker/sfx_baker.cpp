/*
 * Runs the whole bake: it loads both source lists, renders and writes each sound and clip, and
 * then writes the clip list. Both sources are loaded before the first write, so a mistake in
 * either leaves the output folder untouched.
 */
#include "sfx_baker.h"

#include "music_score.h"
#include "sequencer.h"
#include "sound_list.h"
#include "wav_writer.h"

#include <fstream>

bool SfxBaker::bake(const std::string& source_dir, const std::string& out_dir, std::string& error) {
    SoundList sounds;
    MusicScore score;
    if (!sounds.load(source_dir + "/sounds.txt", error)) return false;
    if (!score.load(source_dir + "/music.txt", error)) return false;

    const std::string sfx_dir = out_dir + "/" + SFX_FOLDER + "/";
    for (const SoundList::Sound& sound : sounds.sounds()) {
        if (!WavWriter::write(sfx_dir + sound.file, sound.voice.render(), SynthVoice::SAMPLE_RATE, error)) {
            return false;
        }
    }
    const std::string music_dir = out_dir + "/" + MUSIC_FOLDER + "/";
    std::string clip_list = "# name\tfile\tloop\tnext  (written by the sound baker)\n";
    for (const MusicScore::Clip& clip : score.clips()) {
        if (!WavWriter::write(music_dir + clip.file, Sequencer::render(clip), SynthVoice::SAMPLE_RATE,
                              error)) {
            return false;
        }
        clip_list +=
            clip.name + "\t" + clip.file + "\t" + (clip.loop ? "loop" : "once") + "\t" + clip.next + "\n";
    }
    // Written last, so a clip that fails to write leaves the old list in place. The WAV writes
    // create the folder; the stream creates none.
    std::ofstream list(music_dir + CLIP_LIST, std::ios::binary | std::ios::trunc);
    list << clip_list;
    // Closing flushes the data, so a late write error shows in the test below.
    list.close();
    if (!list) {
        error = "cannot write " + music_dir + CLIP_LIST;
        return false;
    }
    return true;
}
