#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace art {

// One run of frames in a strip, painted with one pose kind ("idle", "ability", ...).
struct FrameSegment {
    std::string pose;
    int first = 0;
    int count = 0;
};

// One named animation of the manifest: a segment played at fps, with its hit frame counted from the
// animation's first frame (-1: none).
struct AnimationEntry {
    std::string name;
    std::string segment;
    int fps = 8;
    bool loop = false;
    int hit_frame = -1;
};

// A class line: "class <name> key=value ...".
struct ClassSource {
    std::string name;
    std::map<std::string, std::string> keys;
    int line = 0;

    std::string get(const std::string& key, const std::string& fallback = "") const;
    // The comma-separated words of "with".
    bool has_feature(std::string_view feature) const;
};

// A sheet source file: a header (sheet, size, dir, kind, frames, anim lines) and class lines.
class SheetSource {
public:
    enum Kind { HERO, MOB };

    bool parse(std::string_view text, std::string& error);

    const std::string& name() const { return name_; }
    int frame_size() const { return frame_size_; }
    const std::string& out_dir() const { return out_dir_; }
    Kind kind() const { return kind_; }
    const std::vector<FrameSegment>& segments() const { return segments_; }
    const std::vector<AnimationEntry>& animations() const { return animations_; }
    const std::vector<ClassSource>& classes() const { return classes_; }
    // "defaults <class> <dir>": that class's body-part strips also serve as the default parts.
    const std::string& defaults_class() const { return defaults_class_; }
    const std::string& defaults_dir() const { return defaults_dir_; }
    int frame_count() const;
    const FrameSegment* segment(std::string_view pose) const;
    // The hit frame of an animation for one class: "hit.<animation>" of the class, else the sheet's.
    int hit_frame(const ClassSource& cls, const AnimationEntry& anim) const;

private:
    std::string name_;
    int frame_size_ = 32;
    std::string out_dir_;
    Kind kind_ = MOB;
    std::vector<FrameSegment> segments_;
    std::vector<AnimationEntry> animations_;
    std::vector<ClassSource> classes_;
    std::string defaults_class_;
    std::string defaults_dir_;
};

} // namespace art
