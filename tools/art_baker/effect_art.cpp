#include "effect_art.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "text_lines.h"

namespace art {

namespace fs = std::filesystem;

namespace {

bool to_float(const std::string& word, float& out) {
    char* end = nullptr;
    out = std::strtof(word.c_str(), &end);
    return end != word.c_str() && *end == '\0';
}

// The numbers of words[1 .. count] and, when with_key, the palette key after them.
bool numbers(const std::vector<std::string>& words, size_t count, bool with_key, const Palette& palette,
             std::vector<float>& out, int& key, std::string& error) {
    if (words.size() != count + 1 + (with_key ? 1 : 0)) {
        error = "\"" + words[0] + "\" takes " + std::to_string(count) + " numbers" +
                (with_key ? " and a colour" : "");
        return false;
    }
    out.assign(count, 0.0f);
    for (size_t i = 0; i < count; ++i) {
        if (!to_float(words[i + 1], out[i])) {
            error = "\"" + words[i + 1] + "\" is not a number";
            return false;
        }
    }
    key = 0;
    if (with_key) {
        const std::string& k = words.back();
        key = k.size() == 1 ? palette.index_of(k[0]) : -1;
        if (key <= 0) {
            error = "\"" + k + "\" is not a palette colour";
            return false;
        }
    }
    return true;
}

} // namespace

bool EffectArt::parse(const std::string& text, const Palette& palette, std::string& error) {
    const std::vector<std::string> lines = TextLines::split(text);
    Image* image = nullptr;
    PixelCanvas frame;
    int cell = 0;
    const auto flush = [&] {
        if (image == nullptr) return;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                if (!frame.empty_pixel(x, y))
                    image->canvas.set(cell * image->frame_width + x, y, frame.get(x, y));
    };
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::vector<std::string> words = TextLines::words(lines[n]);
        if (words.empty()) continue;
        const std::string& op = words[0];
        std::string why;
        std::vector<float> v;
        int key = 0;
        bool ok = true;
        if (op == "image") {
            flush();
            if (words.size() < 4 || words.size() > 5) {
                why = "\"image\" takes a path, a frame size and an optional frame count";
                ok = false;
            } else {
                Image next;
                next.path = words[1];
                next.frame_width = std::atoi(words[2].c_str());
                next.frame_height = std::atoi(words[3].c_str());
                next.frames = words.size() == 5 ? std::atoi(words[4].c_str()) : 1;
                if (next.frame_width <= 0 || next.frame_height <= 0 || next.frames <= 0 ||
                    next.frame_width * next.frames > 4096 || next.frame_height > 4096) {
                    why = "bad image size";
                    ok = false;
                } else {
                    next.canvas = PixelCanvas(next.frame_width * next.frames, next.frame_height);
                    images_.push_back(std::move(next));
                    image = &images_.back();
                    frame = PixelCanvas(image->frame_width, image->frame_height);
                    cell = 0;
                }
            }
        } else if (image == nullptr) {
            why = "drawing before the first \"image\"";
            ok = false;
        } else if (op == "cell") {
            ok = numbers(words, 1, false, palette, v, key, why);
            if (ok && (v[0] < 0 || static_cast<int>(v[0]) >= image->frames)) {
                why = "no such frame";
                ok = false;
            }
            if (ok) {
                flush();
                cell = static_cast<int>(v[0]);
                frame = PixelCanvas(image->frame_width, image->frame_height);
            }
        } else if (op == "badge") {
            ok = numbers(words, 0, true, palette, v, key, why);
            if (ok) {
                const float w = static_cast<float>(frame.width()), h = static_cast<float>(frame.height());
                frame.fill_rect(2, 1, w - 2, h - 1, static_cast<uint8_t>(key));
                frame.fill_rect(1, 2, w - 1, h - 2, static_cast<uint8_t>(key));
            }
        } else if (op == "disc") {
            ok = numbers(words, 3, true, palette, v, key, why);
            if (ok) frame.fill_ellipse(v[0], v[1], v[2], v[2], static_cast<uint8_t>(key));
        } else if (op == "oval") {
            ok = numbers(words, 4, true, palette, v, key, why);
            if (ok) frame.fill_ellipse(v[0], v[1], v[2], v[3], static_cast<uint8_t>(key));
        } else if (op == "ring") {
            ok = numbers(words, 4, true, palette, v, key, why);
            if (ok) {
                const int steps = std::max(12, static_cast<int>(v[2] * 8));
                for (int i = 0; i < steps; ++i) {
                    const float a0 = 6.2831853f * static_cast<float>(i) / static_cast<float>(steps);
                    const float a1 = 6.2831853f * static_cast<float>(i + 1) / static_cast<float>(steps);
                    frame.draw_line(v[0] + v[2] * std::cos(a0), v[1] + v[2] * std::sin(a0),
                                    v[0] + v[2] * std::cos(a1), v[1] + v[2] * std::sin(a1), v[3],
                                    static_cast<uint8_t>(key));
                }
            }
        } else if (op == "rect") {
            ok = numbers(words, 4, true, palette, v, key, why);
            if (ok) frame.fill_rect(v[0], v[1], v[2], v[3], static_cast<uint8_t>(key));
        } else if (op == "tri") {
            ok = numbers(words, 6, true, palette, v, key, why);
            if (ok) frame.fill_triangle(v[0], v[1], v[2], v[3], v[4], v[5], static_cast<uint8_t>(key));
        } else if (op == "line") {
            ok = numbers(words, 5, true, palette, v, key, why);
            if (ok) frame.draw_line(v[0], v[1], v[2], v[3], v[4], static_cast<uint8_t>(key));
        } else if (op == "dot") {
            ok = numbers(words, 2, true, palette, v, key, why);
            if (ok) frame.set(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<uint8_t>(key));
        } else if (op == "outline") {
            frame.add_outline(static_cast<uint8_t>(palette.outline_index()));
        } else if (op == "dither") {
            ok = numbers(words, 1, false, palette, v, key, why);
            if (ok) frame.dither(v[0]);
        } else {
            why = "unknown command \"" + op + "\"";
            ok = false;
        }
        if (!ok) {
            error = std::to_string(n + 1) + ": " + why;
            return false;
        }
    }
    flush();
    return true;
}

bool EffectArt::load_folder(const std::string& dir, const Palette& palette, std::string& error) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return true;
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec))
        if (entry.path().extension() == ".fx") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream buffer;
        buffer << in.rdbuf();
        if (!in && !in.eof()) {
            error = file.filename().string() + ": cannot read";
            return false;
        }
        if (!parse(buffer.str(), palette, error)) {
            error = file.filename().string() + ":" + error;
            return false;
        }
    }
    return true;
}

} // namespace art
