/*
 * Turns the text form of a sheet into a frame layout, animations and class entries, and answers
 * lookups on them. Lines are taken in order, so an animation is matched against the segments read
 * so far, while checks that need the whole sheet wait until the last line. Class entries keep
 * their settings as plain strings, which get() and has_feature() interpret on demand. A class can
 * override an animation's hit frame, and hit_frame() is the one place where the two sources are
 * combined.
 */
#include "sheet_source.h"

#include <cstdlib>

#include "text_lines.h"

namespace art {

namespace {

// A whole number 0..limit, or -1.
int small_number(const std::string& text, int limit) {
    // Six digits fit an int, so atoi below cannot overflow. Longer text gives -1 even when it is
    // zero-padded, as in "0000012".
    if (text.empty() || text.size() > 6) {
        return -1;
    }
    // A sign is refused too, so "-1" in the input cannot be told from any other bad text.
    for (char c : text) {
        if (c < '0' || c > '9') {
            return -1;
        }
    }
    const int value = std::atoi(text.c_str());
    return value <= limit ? value : -1;
}

} // namespace

// The fallback stands in for a missing key. A key written with nothing after its "=" returns that
// empty value.
std::string ClassSource::get(const std::string& key, const std::string& fallback) const {
    auto it = keys.find(key);
    return it == keys.end() ? fallback : it->second;
}

// Compares whole words: with "with=cape,hood" the feature "hood" matches and "hoo" does not. The
// views point into the local copy, which outlives the loop.
bool ClassSource::has_feature(std::string_view feature) const {
    const std::string with = get("with");
    size_t start = 0;
    while (start <= with.size()) {
        size_t end = with.find(',', start);
        if (end == std::string::npos) {
            end = with.size();
        }
        if (std::string_view(with).substr(start, end - start) == feature) {
            return true;
        }
        // After the last word start becomes size + 1, which ends the loop.
        start = end + 1;
    }
    return false;
}

// Segments lie end to end, so the sum is also the strip length in frames: "idle:4 attack:6" gives
// 10.
int SheetSource::frame_count() const {
    int count = 0;
    for (const FrameSegment& s : segments_) {
        count += s.count;
    }
    return count;
}

// The pointer leads into segments_ and goes stale when parse() runs again. If a pose is listed
// twice, the first one is found.
const FrameSegment* SheetSource::segment(std::string_view pose) const {
    for (const FrameSegment& s : segments_) {
        if (s.pose == pose) {
            return &s;
        }
    }
    return nullptr;
}

// A negative override such as "hit.slash=-1" takes the hit frame away for this class, while an
// empty one falls back to the sheet's.
int SheetSource::hit_frame(const ClassSource& cls, const AnimationEntry& anim) const {
    const std::string own = cls.get("hit." + anim.name);
    if (!own.empty()) {
        return std::atoi(own.c_str());
    }
    return anim.hit_frame;
}

// Starts from a fresh object, so a second call keeps nothing of the first. It stops at the first
// bad line and leaves what was read up to there in place; error is written on failure and
// otherwise untouched.
bool SheetSource::parse(std::string_view text, std::string& error) {
    *this = SheetSource();
    const std::vector<std::string> lines = TextLines::split(text);
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::vector<std::string> w = TextLines::words(lines[n]);
        if (w.empty()) {
            continue;
        }
        const std::string where = "line " + std::to_string(n + 1) + ": ";
        const std::string& head = w[0];
        // Each branch also tests the word count, so a known keyword with too few or too many words
        // ends up as an unknown line.
        if (head == "sheet" && w.size() == 2) {
            name_ = w[1];
        } else if (head == "size" && w.size() == 2) {
            frame_size_ = small_number(w[1], 256);
            // One test covers both ends: "4" is too small, and "300" or "abc" arrive as -1.
            if (frame_size_ < 8) {
                error = where + "frame size must be 8 to 256";
                return false;
            }
        } else if (head == "dir" && w.size() == 2) {
            out_dir_ = w[1];
        } else if (head == "kind" && w.size() == 2 && (w[1] == "hero" || w[1] == "mob")) {
            kind_ = w[1] == "hero" ? HERO : MOB;
        } else if (head == "defaults" && w.size() == 3) {
            defaults_class_ = w[1];
            defaults_dir_ = w[2];
        } else if (head == "frames" && w.size() >= 2) {
            // A second "frames" line replaces the layout instead of extending it.
            segments_.clear();
            int first = 0;
            for (size_t i = 1; i < w.size(); ++i) {
                const size_t colon = w[i].find(':');
                // A missing colon, a malformed number, zero and anything above 64 all end as a
                // count of 0 or less and share one error.
                const int count = colon == std::string::npos ? -1 : small_number(w[i].substr(colon + 1), 64);
                if (count <= 0) {
                    error = where + "expected <pose>:<count>, got \"" + w[i] + "\"";
                    return false;
                }
                segments_.push_back({w[i].substr(0, colon), first, count});
                // The running sum places the next segment: "idle:4 attack:6" puts idle at frame 0
                // and attack at frame 4.
                first += count;
            }
        } else if (head == "anim" && (w.size() == 5 || w.size() == 6)) {
            AnimationEntry a;
            a.name = w[1];
            a.segment = w[2];
            a.fps = small_number(w[3], 120);
            a.loop = w[4] == "loop";
            // -1 means both "not given" and "malformed" here; the check below separates them by
            // the word count.
            a.hit_frame = w.size() == 6 ? small_number(w[5], 64) : -1;
            const FrameSegment* seg = segment(a.segment);
            if (seg == nullptr) {
                error = where + "animation \"" + a.name + "\" names no frame segment \"" + a.segment + "\"";
                return false;
            }
            if (a.fps <= 0 || (w[4] != "loop" && w[4] != "once") || (w.size() == 6 && a.hit_frame < 0)) {
                error = where + "expected \"anim <name> <segment> <fps> <loop|once> [hit]\"";
                return false;
            }
            // With 6 frames the valid hits are 0 to 5. Counts are at least 1, so a hit of -1
            // passes and w[5] exists whenever the message is built.
            if (a.hit_frame >= seg->count) {
                error = where + "hit frame " + w[5] + " lies outside \"" + a.segment + "\"";
                return false;
            }
            animations_.push_back(a);
        } else if (head == "class" && w.size() >= 2) {
            ClassSource c;
            c.name = w[1];
            c.line = static_cast<int>(n + 1);
            for (size_t i = 2; i < w.size(); ++i) {
                const size_t eq = w[i].find('=');
                if (eq == std::string::npos || eq == 0) {
                    error = where + "expected key=value, got \"" + w[i] + "\"";
                    return false;
                }
                // The split is at the first "=", so "tint=a=b" stores "a=b" under "tint". A
                // repeated key keeps its last value.
                c.keys[w[i].substr(0, eq)] = w[i].substr(eq + 1);
            }
            for (const ClassSource& other : classes_) {
                if (other.name == c.name) {
                    error = where + "class \"" + c.name + "\" is listed twice";
                    return false;
                }
            }
            classes_.push_back(c);
        } else {
            error = where + "unknown line \"" + lines[n] + "\"";
            return false;
        }
    }
    // The other header lines are optional: without them the size is 32 and the kind MOB.
    if (name_.empty() || out_dir_.empty() || segments_.empty()) {
        error = "a sheet needs \"sheet\", \"dir\" and \"frames\" lines";
        return false;
    }
    // Checked after the last line so that "defaults" may stand above the class it names.
    if (!defaults_class_.empty()) {
        bool found = false;
        for (const ClassSource& c : classes_) {
            found = found || c.name == defaults_class_;
        }
        if (!found) {
            error = "defaults: no class \"" + defaults_class_ + "\" in the sheet";
            return false;
        }
    }
    // Overrides are stored unchecked while class lines are read, so the resolved hit is tested
    // here, once classes and animations are complete. "hit.slash=6" on a six-frame segment fails.
    for (const ClassSource& c : classes_) {
        for (const AnimationEntry& a : animations_) {
            const int hit = hit_frame(c, a);
            if (hit >= segment(a.segment)->count) {
                error = "class \"" + c.name + "\": hit frame of \"" + a.name + "\" lies outside its frames";
                return false;
            }
        }
    }
    return true;
}

} // namespace art
