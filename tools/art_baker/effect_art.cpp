/*
 * Turns drawing scripts into indexed-colour sheets, one per "image" or "atlas" command. Drawing
 * commands never touch a sheet directly: they paint a scratch frame, which is copied into its cell
 * when another cell or sheet is chosen and once more at the end of the script. Lines go through a
 * loop that handles "define" and "end" itself and passes the rest to one recursive command runner,
 * which "use" calls again for stored lines. Finished sheets pile up in images_ across scripts,
 * while stored drawings last for a single parse.
 */
#include "effect_art.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "text_lines.h"

namespace art {

namespace fs = std::filesystem;

namespace {

// The whole word must be used up: "3.5" passes, but "3x" fails because end stops at the x, and an
// empty word fails because end never moves.
bool to_float(const std::string& word, float& out) {
    char* end = nullptr;
    out = std::strtof(word.c_str(), &end);
    return end != word.c_str() && *end == '\0';
}

// The numbers of words[1 .. count] and, when with_key, the palette key after them.
bool numbers(const std::vector<std::string>& words, size_t count, bool with_key, const Palette& palette,
             std::vector<float>& out, int& key, std::string& error) {
    // The exact length is checked first because the loop below indexes words without a bounds
    // check. For "disc 8 8 5 r" count is 3, so 3 + 1 + 1 = 5 words are required.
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
        // Index 0 is refused along with failed lookups, so a script cannot paint with palette
        // entry 0.
        if (key <= 0) {
            error = "\"" + k + "\" is not a palette colour";
            return false;
        }
    }
    return true;
}

} // namespace

// On failure the sheets already added stay in images_, and the frame in progress may not have been
// copied, so a false result leaves partial output behind.
bool EffectArt::parse(const std::string& text, const Palette& palette, std::string& error) {
    const std::vector<std::string> lines = TextLines::split(text);
    Image* image = nullptr;
    PixelCanvas frame;
    int cell = 0;
    // Drawings kept by "define", with the line each started on.
    std::map<std::string, std::vector<std::pair<size_t, std::string>>> macros;
    std::string defining;
    const auto flush = [&] {
        // Nothing has been drawn before the first sheet exists, and image is still null then.
        if (image == nullptr) return;
        // Cells count row by row. With 13 columns of 16 x 16 cells, cell 173 is column 173 % 13 =
        // 4 and row 173 / 13 = 13, so its corner is at (64, 208).
        const int ox = (cell % image->columns) * image->frame_width;
        const int oy = (cell / image->columns) * image->frame_height;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                if (!frame.empty_pixel(x, y)) image->canvas.set(ox + x, oy + y, frame.get(x, y));
    };
    // The copy must come first, since flush still needs the old cell number and the old frame. The
    // new frame starts blank, so "outline", "dither" and "mirror" act only on what is drawn after
    // the switch.
    const auto select = [&](int next) {
        flush();
        cell = next;
        frame = PixelCanvas(image->frame_width, image->frame_height);
    };
    // One command; false with the reason in why. depth counts nested "use".
    std::function<bool(const std::vector<std::string>&, int, std::string&)> run;
    // Each path that returns false also fills why; the main loop depends on this, because it tests
    // why and ignores the result.
    run = [&](const std::vector<std::string>& words, int depth, std::string& why) -> bool {
        const std::string& op = words[0];
        std::vector<float> v;
        int key = 0;
        bool ok = true;
        if (op == "image" || op == "atlas") {
            // This has to run before the push_back below, which may move the vector's elements and
            // leave image dangling until it is set again.
            flush();
            const bool atlas = op == "atlas";
            if (atlas ? words.size() != 6 : (words.size() < 4 || words.size() > 5)) {
                why = atlas ? "\"atlas\" takes a path, a cell size, and the columns and rows"
                            : "\"image\" takes a path, a frame size and an optional frame count";
                return false;
            }
            Image next;
            next.path = words[1];
            // atoi gives 0 for a word that does not start with a number, so the size test below
            // rejects such words too. The 4096 limit applies to the whole sheet, not to one frame.
            next.frame_width = std::atoi(words[2].c_str());
            next.frame_height = std::atoi(words[3].c_str());
            const int columns =
                atlas ? std::atoi(words[4].c_str()) : (words.size() == 5 ? std::atoi(words[4].c_str()) : 1);
            const int rows = atlas ? std::atoi(words[5].c_str()) : 1;
            next.columns = columns;
            next.frames = columns * rows;
            if (next.frame_width <= 0 || next.frame_height <= 0 || columns <= 0 || rows <= 0 ||
                next.frame_width * columns > 4096 || next.frame_height * rows > 4096) {
                why = "bad image size";
                return false;
            }
            next.canvas = PixelCanvas(next.frame_width * columns, next.frame_height * rows);
            images_.push_back(std::move(next));
            image = &images_.back();
            // Cell 0 is selected from the start, so a single-frame image needs no "cell" command.
            frame = PixelCanvas(image->frame_width, image->frame_height);
            cell = 0;
            return true;
        }
        if (image == nullptr) {
            why = "drawing before the first \"image\"";
            return false;
        }
        if (op == "cell") {
            ok = numbers(words, 1, false, palette, v, key, why);
            if (ok && (v[0] < 0 || static_cast<int>(v[0]) >= image->frames)) {
                why = "no such frame";
                return false;
            }
            if (ok) select(static_cast<int>(v[0]));
        } else if (op == "tile") {
            ok = numbers(words, 2, false, palette, v, key, why);
            const int c = ok ? static_cast<int>(v[0]) : 0, r = ok ? static_cast<int>(v[1]) : 0;
            // The column needs its own test: in a 13-column atlas "tile 13 0" would otherwise give
            // cell 13, which is valid but is the first cell of the next row.
            if (ok &&
                (v[0] < 0 || v[1] < 0 || c >= image->columns || r * image->columns + c >= image->frames)) {
                why = "no such tile";
                return false;
            }
            if (ok) select(r * image->columns + c);
        } else if (op == "use") {
            const auto found = words.size() == 2 ? macros.find(words[1]) : macros.end();
            if (found == macros.end()) {
                why = words.size() == 2 ? "no drawing called \"" + words[1] + "\"" : "\"use\" takes a name";
                return false;
            }
            // Stored lines are not checked for calling themselves, so this limit is what ends a
            // drawing that uses itself. The main loop starts at depth 0.
            if (depth > 16) {
                why = "\"use\" nested too deeply";
                return false;
            }
            for (const auto& [line, body] : found->second) {
                const std::vector<std::string> inner = TextLines::words(body);
                if (inner.empty()) continue;
                // A drawing is meant to land in whichever frame called it; switching cells here
                // would send the caller's remaining commands elsewhere.
                if (inner[0] == "image" || inner[0] == "atlas" || inner[0] == "cell" || inner[0] == "tile") {
                    why =
                        "a drawing cannot change the image or frame (line " + std::to_string(line + 1) + ")";
                    return false;
                }
                if (!run(inner, depth + 1, why)) {
                    // Each level puts its own name and line in front, so a nested failure reads
                    // from the outermost drawing inwards.
                    why = "in \"" + words[1] + "\", line " + std::to_string(line + 1) + ": " + why;
                    return false;
                }
            }
        } else if (op == "badge") {
            ok = numbers(words, 0, true, palette, v, key, why);
            if (ok) {
                const float w = static_cast<float>(frame.width()), h = static_cast<float>(frame.height());
                // Two overlapping rectangles form the plate: in a 16 x 16 frame they span 2..14 by
                // 1..15 and 1..15 by 2..14, which leaves out the corner pixels and keeps a
                // one-pixel margin.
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
                // Eight segments per pixel of radius keep each chord under a pixel long: radius 5
                // gives 40 segments of about 0.79. Small rings still get 12.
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
        } else if (op == "mirror") {
            frame.mirror_horizontally();
        } else {
            why = "unknown command \"" + op + "\"";
            return false;
        }
        return ok;
    };
    size_t defining_line = 0;
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::vector<std::string> words = TextLines::words(lines[n]);
        if (words.empty()) continue;
        std::string why;
        if (!defining.empty()) {
            if (words[0] == "end" && words.size() == 1)
                defining.clear();
            else if (words[0] == "define")
                why = "\"define\" inside \"" + defining + "\"";
            else
                macros[defining].emplace_back(n, lines[n]);
        } else if (words[0] == "define") {
            if (words.size() != 2 || macros.count(words[1]))
                why = words.size() != 2 ? "\"define\" takes a name" : "\"" + words[1] + "\" is defined twice";
            else {
                defining = words[1];
                defining_line = n;
                // Creates the entry even if no lines follow, so an empty drawing can still be
                // used.
                macros[defining];
            }
        } else if (words[0] == "end") {
            why = "\"end\" without \"define\"";
        } else {
            run(words, 0, why);
        }
        if (!why.empty()) {
            error = std::to_string(n + 1) + ": " + why;
            return false;
        }
    }
    if (!defining.empty()) {
        // Points at the opening "define", since the end of the script would not show which drawing
        // was left open.
        error = std::to_string(defining_line + 1) + ": \"define " + defining + "\" has no \"end\"";
        return false;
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
    // Directory iteration has no guaranteed order; sorting keeps the order of images_ and the
    // first reported error the same between runs.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream buffer;
        buffer << in.rdbuf();
        // A file that failed to open is caught here, while an empty one passes and parses as a
        // script with no images.
        if (!in && !in.eof()) {
            error = file.filename().string() + ": cannot read";
            return false;
        }
        if (!parse(buffer.str(), palette, error)) {
            // parse starts its message with the line number, so the result reads like "burn.fx:3:
            // bad image size".
            error = file.filename().string() + ":" + error;
            return false;
        }
    }
    return true;
}

} // namespace art
