/*
 * Turns text sources for sprites into PNG strips with JSON manifests, and checks that the game's
 * records name textures that were made. load reads the palette, parts, sheets and effects and has
 * to succeed before bake, which draws and writes the files. bake also fills the list of written
 * paths and the contact sheet, so missing_textures and write_contact_sheet are meaningful only
 * after it. The steps that can fail return false and put the reason in error.
 */
#include "art_baker.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "animation_manifest.h"
#include "class_look.h"
#include "engine/render/image.h"
#include "strip_renderer.h"

namespace art {

namespace fs = std::filesystem;

namespace {

// Replaces the content of out, so load can reuse one string for file after file. If the file can't
// be opened, out keeps what it had.
bool read_file(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return true;
}

bool write_file(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// Copies the top left square of the strip, which is its first frame: for a size of 32, x and y run
// from 0 to 31.
PixelCanvas first_frame(const PixelCanvas& strip, int size) {
    PixelCanvas icon(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            icon.set(x, y, strip.get(x, y));
        }
    }
    return icon;
}

// Every character of a part grid must be a palette key or a colour role.
bool check_parts(const PartLibrary& parts, const Palette& palette, std::string& error) {
    for (const PartGrid& part : parts.parts()) {
        for (const std::string& row : part.rows) {
            for (char c : row) {
                // The role characters are tested first and never looked up in the palette: a
                // colour for them is chosen later, per class. The other characters must have a
                // palette index, where a negative one means unknown.
                const bool role = c == '.' || (c >= '1' && c <= '5') || c == '@' || c == '*';
                if (!role && palette.index_of(c) < 0) {
                    error = "part \"" + part.name + "\" uses '" + std::string(1, c) +
                            "', which is not a palette key";
                    return false;
                }
            }
        }
    }
    return true;
}

} // namespace

// The order of the steps matters: the part grids are checked against the palette, and the classes
// are resolved with both. A failed load can leave some members already replaced, so its result
// isn't fit for baking.
bool ArtBaker::load(const std::string& source_dir, std::string& error) {
    sheets_.clear();
    const fs::path dir(source_dir);
    std::string text;
    if (!read_file(dir / PALETTE_FILE, text)) {
        error = "cannot read " + (dir / PALETTE_FILE).string();
        return false;
    }
    if (!palette_.parse(text, error)) {
        return false;
    }
    if (!read_file(dir / PARTS_FILE, text)) {
        error = "cannot read " + (dir / PARTS_FILE).string();
        return false;
    }
    if (!parts_.parse(text, error) || !check_parts(parts_, palette_, error)) {
        return false;
    }
    std::vector<fs::path> files;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
        const fs::path& p = entry.path();
        if (p.extension() == ".txt" && p.filename() != PALETTE_FILE && p.filename() != PARTS_FILE) {
            files.push_back(p);
        }
    }
    // A directory is listed in no particular order. Sorting by path makes the output repeatable,
    // and the stable sort further down keeps this order between sheets of the same kind and size.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        SheetSource sheet;
        if (!read_file(file, text) || !sheet.parse(text, error)) {
            error = file.filename().string() + ": " + (error.empty() ? "cannot read" : error);
            return false;
        }
        // resolve every class now so that a bad source fails before anything is written
        for (const ClassSource& cls : sheet.classes()) {
            ClassLook look;
            // Both looks are tried for each class and the results thrown away, as bake resolves
            // them again. Only the error matters here.
            for (bool synergy : {false, true}) {
                if (!ClassLook::resolve(cls, palette_, parts_, synergy, look, error)) {
                    error = file.filename().string() + ": " + error;
                    return false;
                }
            }
        }
        // The sheet is moved from, so this has to come after the loop over its classes.
        sheets_.push_back(std::move(sheet));
    }
    // heroes first, then by frame size: the order the contact sheet shows them in
    std::stable_sort(sheets_.begin(), sheets_.end(), [](const SheetSource& a, const SheetSource& b) {
        if (a.kind() != b.kind()) {
            return a.kind() == SheetSource::HERO;
        }
        return a.frame_size() < b.frame_size();
    });
    if (sheets_.empty()) {
        error = "no sprite sheet sources in " + source_dir;
        return false;
    }
    // Starts from an empty object so that a second load doesn't keep the effects of the first.
    effects_ = EffectArt();
    if (!effects_.load_folder((dir / "effects").string(), palette_, error)) {
        error = "effects/" + error;
        return false;
    }
    return true;
}

bool ArtBaker::save_strip(const std::string& out_dir, const std::string& relative, const PixelCanvas& strip,
                          const std::string& manifest, std::string& error) {
    // The image goes first because save_image creates the folder that the manifest is written into
    // as well.
    if (!save_image(out_dir, relative, strip, error)) {
        return false;
    }
    std::string stem = (fs::path(out_dir) / relative).string();
    // Cuts four characters without looking at them, so relative has to end in ".png":
    // "heroes/a.png" leaves "heroes/a", to which the manifest's suffix is added.
    stem.resize(stem.size() - 4); // ".png"
    if (!write_file(stem + MANIFEST_SUFFIX, manifest)) {
        error = "cannot write " + stem + MANIFEST_SUFFIX;
        return false;
    }
    // Reached only when both files are written, so a path in this list stands for a complete pair.
    written_.push_back(relative);
    return true;
}

bool ArtBaker::save_image(const std::string& out_dir, const std::string& relative, const PixelCanvas& strip,
                          std::string& error) {
    const fs::path path = fs::path(out_dir) / relative;
    // The error code isn't looked at: if the folder can't be made, saving the image fails and is
    // reported below.
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    // Four bytes per pixel, row by row from the top. In a strip 128 wide, the pixel at x 3, y 2
    // starts at byte (2 * 128 + 3) * 4 = 1036.
    std::vector<uint8_t> bytes(static_cast<size_t>(strip.width()) * static_cast<size_t>(strip.height()) * 4);
    for (int y = 0; y < strip.height(); ++y) {
        for (int x = 0; x < strip.width(); ++x) {
            Palette::store(palette_.rgba(strip.get(x, y)),
                           bytes.data() + (static_cast<size_t>(y) * static_cast<size_t>(strip.width()) +
                                           static_cast<size_t>(x)) *
                                              4);
        }
    }
    const engine::Image image = engine::Image::create_from_data(
        strip.width(), strip.height(), engine::Image::FORMAT_RGBA8, std::move(bytes));
    if (image.save_png(path.string()) != engine::OK) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

bool ArtBaker::bake(const std::string& out_dir, std::string& error) {
    // Both results are reset so that a repeated bake doesn't list paths or show icons twice.
    written_.clear();
    contact_ = ContactSheet();
    for (const SheetSource& sheet : sheets_) {
        const bool hero = sheet.kind() == SheetSource::HERO;
        contact_.begin_group();
        std::vector<PixelCanvas> synergy_icons;
        for (const ClassSource& cls : sheet.classes()) {
            // One manifest serves the figure, the part strips and the synergy strip of a class,
            // since they come from the same sheet and share its frames.
            const std::string manifest = AnimationManifest::text(sheet, cls);
            const std::string base = sheet.out_dir() + "/" + cls.name;
            ClassLook look;
            if (!ClassLook::resolve(cls, palette_, parts_, false, look, error)) {
                return false;
            }
            const ClassStrips strips = StripRenderer::render(sheet, cls, look, parts_);
            if (!save_strip(out_dir, base + ".png", strips.figure, manifest, error)) {
                return false;
            }
            contact_.add(first_frame(strips.figure, sheet.frame_size()));
            // Classes of other kinds end here with a single strip; the separate parts and the
            // synergy look are made for heroes only.
            if (!hero) {
                continue;
            }
            const std::pair<const char*, const PixelCanvas*> parts[] = {
                {"_head", &strips.head}, {"_arms", &strips.arms}, {"_body", &strips.body}};
            for (const auto& [suffix, strip] : parts) {
                if (!save_strip(out_dir, base + suffix + ".png", *strip, manifest, error)) {
                    return false;
                }
                // The parts of the sheet's default class are saved a second time under fixed names
                // such as default_head.png, each with its own manifest.
                if (cls.name == sheet.defaults_class()) {
                    const std::string name = sheet.defaults_dir() + "/default" + suffix + ".png";
                    if (!save_strip(out_dir, name, *strip, manifest, error)) {
                        return false;
                    }
                }
            }
            ClassLook synergy;
            if (!ClassLook::resolve(cls, palette_, parts_, true, synergy, error)) {
                return false;
            }
            const ClassStrips evolved = StripRenderer::render(sheet, cls, synergy, parts_);
            if (!save_strip(out_dir, base + "_synergy.png", evolved.figure, manifest, error)) {
                return false;
            }
            // Kept back until the sheet's classes are done: adding them now would mix them into
            // the group of normal icons. They get a group of their own after the loop.
            synergy_icons.push_back(first_frame(evolved.figure, sheet.frame_size()));
        }
        if (!synergy_icons.empty()) {
            contact_.begin_group();
            for (const PixelCanvas& icon : synergy_icons) {
                contact_.add(icon);
            }
        }
    }
    // Effects are images without a manifest and have their own list, so they don't count as
    // written textures in missing_textures.
    effects_written_.clear();
    for (const EffectArt::Image& image : effects_.images()) {
        if (!save_image(out_dir, image.path, image.canvas, error)) {
            return false;
        }
        effects_written_.push_back(image.path);
    }
    return true;
}

std::vector<std::string> ArtBaker::missing_textures(const std::string& data_dir) const {
    std::vector<std::string> missing;
    std::vector<fs::path> records;
    for (const char* folder : {"heroes", "mobs", "bosses"}) {
        const fs::path root = fs::path(data_dir) / "resources" / folder;
        std::error_code ec;
        if (!fs::is_directory(root, ec)) {
            continue;
        }
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root, ec)) {
            if (entry.path().extension() == ".json") {
                records.push_back(entry.path());
            }
        }
    }
    // Sorted so that the report comes out in the same order on each run.
    std::sort(records.begin(), records.end());
    for (const fs::path& record : records) {
        std::string text;
        if (!read_file(record, text)) {
            missing.push_back(record.string() + ": unreadable");
            continue;
        }
        // With exceptions turned off, a syntax error gives a discarded value, which is not an
        // object. Broken JSON and valid JSON of another type thus take the same branch below.
        const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
        if (!json.is_object()) {
            missing.push_back(record.string() + ": not a JSON object");
            continue;
        }
        for (const char* key : {"char_texture", "syn_texture", "hero_head", "hero_arms", "hero_body"}) {
            const auto it = json.find(key);
            // A key that is absent, not a string or empty names no texture, so there is nothing to
            // look for.
            if (it == json.end() || !it->is_string() || it->get<std::string>().empty()) {
                continue;
            }
            const std::string path = it->get<std::string>();
            // The comparison is on the exact text, relative to the output folder and with forward
            // slashes as bake joins it. A record that spells the same file in another way is
            // listed as missing.
            if (std::find(written_.begin(), written_.end(), path) == written_.end()) {
                missing.push_back(record.string() + ": " + path);
            }
        }
    }
    return missing;
}

bool ArtBaker::write_contact_sheet(const std::string& path, std::string& error) const {
    const engine::Image image = contact_.render(palette_);
    std::error_code ec;
    // A bare file name has no parent folder, and there is nothing to create for it.
    if (fs::path(path).has_parent_path()) {
        fs::create_directories(fs::path(path).parent_path(), ec);
    }
    if (image.save_png(path) != engine::OK) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace art
