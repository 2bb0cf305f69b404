#pragma once

#include <string>
#include <vector>

#include "contact_sheet.h"
#include "effect_art.h"
#include "palette.h"
#include "part_library.h"
#include "sheet_source.h"

namespace art {

// Bakes every sprite sheet source of a source folder into PNG strips with animation manifests:
// per class "<dir>/<name>.png" and "<name>.anim.json"; hero sheets add "_synergy", "_head", "_arms"
// and "_body" strips (each with its manifest) and the default ascension parts.
class ArtBaker {
public:
    static constexpr const char* PALETTE_FILE = "palette.txt";
    static constexpr const char* PARTS_FILE = "parts.txt";
    static constexpr const char* MANIFEST_SUFFIX = ".anim.json";

    // Reads the palette, the parts and every other "*.txt" of the folder as a sheet, in name order.
    bool load(const std::string& source_dir, std::string& error);
    // Writes everything under out_dir. False with a message on the first failure.
    bool bake(const std::string& out_dir, std::string& error);
    // Texture paths named by the records under data_dir/resources/{heroes,mobs,bosses} that the
    // last bake did not write, each as "<record file>: <path>".
    std::vector<std::string> missing_textures(const std::string& data_dir) const;
    bool write_contact_sheet(const std::string& path, std::string& error) const;

    // Paths relative to the output folder, in the order written.
    const std::vector<std::string>& written() const { return written_; }
    // The effect and status-icon images of the last bake (no manifests), in the order written.
    const std::vector<std::string>& effects_written() const { return effects_written_; }
    const std::vector<SheetSource>& sheets() const { return sheets_; }

private:
    bool save_strip(const std::string& out_dir, const std::string& relative, const PixelCanvas& strip,
                    const std::string& manifest, std::string& error);
    bool save_image(const std::string& out_dir, const std::string& relative, const PixelCanvas& image,
                    std::string& error);

    Palette palette_;
    PartLibrary parts_;
    std::vector<SheetSource> sheets_;
    std::vector<std::string> written_;
    std::vector<std::string> effects_written_;
    ContactSheet contact_;
    EffectArt effects_; // the effect and status-icon scripts of effects/
};

} // namespace art
