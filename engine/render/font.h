#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/ref_counted.h"
#include "engine/render/font_manifest.h"
#include "engine/render/image.h"
#include "engine/render/text_layout.h"

typedef struct _TTF_Font TTF_Font; // NOLINT(bugprone-reserved-identifier): SDL_ttf's own name

namespace engine {

// A font as the game names it ("assets/themes/alagard.ttf"), backed by a chain of installed font
// files. Each code point is drawn with the first font of the chain that has a glyph for it, so one
// text can mix scripts. Sizes are pixel sizes; faces are opened on demand per size and cached. A
// bitmap entry of the chain draws a size with its largest strike not above it, so its glyphs stay
// pixel-exact at every size (and which glyphs it has may differ per strike).
// Main thread only.
class Font : public RefCounted {
public:
    static constexpr int MIN_SIZE = 1;
    static constexpr int MAX_SIZE = 512;
    static constexpr int GLYPH_TEST_SIZE = 16; // size of the faces used for glyph coverage tests

    explicit Font(std::vector<std::string> files, std::string name = "");
    explicit Font(std::vector<FontSource> sources, std::string name = "");
    ~Font() override;
    const char* get_class_name() const override { return "Font"; }

    // The font for a game path, resolved through the font manifest; one shared object per path.
    // A path the manifest does not know that names a readable font file is used with the manifest's
    // default fallback chain behind it. Null with an error when nothing can be opened.
    static Ref<Font> load(std::string_view path);
    // The manifest's default font (first entry of its default chain).
    static Ref<Font> get_default();
    // Drops the shared fonts (tests; after a manifest change).
    static void clear_cache();

    const std::string& get_name() const { return name_; }
    const std::vector<std::string>& get_files() const { return files_; }
    // Process-unique id, used in cache keys.
    uint64_t get_id() const { return id_; }

    const std::vector<FontSource>& get_sources() const { return sources_; }
    bool has_bitmap_source() const { return has_bitmap_; }

    // Index of the first font of the chain with a glyph for the code point at a size, or -1.
    int find_font_for(char32_t code_point, int size = GLYPH_TEST_SIZE);
    bool has_glyph(char32_t code_point, int size = GLYPH_TEST_SIZE) {
        return find_font_for(code_point, size) >= 0;
    }
    // The pixel size the chain's font at index draws when asked for size.
    int drawn_size(int index, int size) const;

    // Metrics at a size (clamped to MIN_SIZE..MAX_SIZE): of the chain's first font.
    float get_height(int size);
    float get_ascent(int size);

    // Width and height of one line (line breaks are ignored: measured as spaces are not; use layout).
    Vector2 get_string_size(std::string_view text, int size);
    // Breaks text into lines: at every '\n', and, with a wrap width > 0 and a mode other than OFF,
    // where a line would get wider than the width. WORD breaks after spaces and around CJK characters
    // (which may break anywhere); WORD_SMART also breaks a word longer than a line; ARBITRARY breaks
    // between any two characters.
    TextLayout layout(std::string_view text, int size, float wrap_width = -1.0f,
                      AutowrapMode mode = AutowrapMode::WORD_SMART, int line_spacing = 0);
    // The same, written into out: a layout made again and again keeps its storage.
    void layout_into(TextLayout& out, std::string_view text, int size, float wrap_width = -1.0f,
                     AutowrapMode mode = AutowrapMode::WORD_SMART, int line_spacing = 0);
    // How a wrapped line finds where it ends. A line grows wider with every character added to it, so
    // its end is found by measuring it at a few places between its possible breaks (SEARCH); a text
    // whose characters are shaped with their neighbours (combining marks, joining scripts) is measured
    // at every character instead (SCAN), which layout_into does for such texts of its own accord.
    enum class LineSearch { SEARCH, SCAN };
    // layout_into, with the way lines end chosen: SCAN on any text gives what layout_into gives.
    void layout_into(TextLayout& out, std::string_view text, int size, float wrap_width, AutowrapMode mode,
                     int line_spacing, LineSearch search);
    // The size of layout(...), laid out in storage the font keeps (measuring allocates nothing once
    // warm). Main thread only, as every use of a font.
    Vector2 get_multiline_string_size(std::string_view text, int size, float wrap_width = -1.0f,
                                      AutowrapMode mode = AutowrapMode::WORD_SMART, int line_spacing = 0) {
        layout_into(measure_scratch_, text, size, wrap_width, mode, line_spacing);
        return measure_scratch_.size;
    }

    // Draws a layout into a new RGBA8 image exactly layout.size (plus 2 * outline_size each way), lines
    // aligned inside the widest one. With outline_size > 0 an outline of that many pixels in
    // outline_color is drawn under the text.
    Image render(const TextLayout& layout, int size, const Color& color, int outline_size = 0,
                 const Color& outline_color = Color::black(),
                 HorizontalAlignment align = HorizontalAlignment::LEFT);

    // Number of render() calls so far (tests check cache hits).
    int64_t get_render_count() const { return render_count_; }
    // How many line widths measured before the font keeps at most (a line longer than
    // MAX_CACHED_LINE bytes is never kept), and how many it keeps now.
    static constexpr size_t WIDTH_CAPACITY = 4096;
    static constexpr size_t MAX_CACHED_LINE = 47;
    size_t cached_widths() const;

    // Splits one line into runs of consecutive code points that take the same font of the chain.
    struct Run {
        int font_index = 0;
        std::string text;
    };
    std::vector<Run> split_runs(std::string_view line, int size = GLYPH_TEST_SIZE);
    // The same into runs, whose entries are written over (and added where there are too few); returns
    // how many runs the line has. Entries past that are left as they are.
    size_t split_runs_into(std::string_view line, std::vector<Run>& runs, int size = GLYPH_TEST_SIZE);

private:
    TTF_Font* face(int index, int size, int outline = 0);
    float measure(std::string_view line, int size);
    float run_width(const Run& run, int size);
    // The paragraph being wrapped: layout_cps_, its UTF-8 text layout_text_ and where each code point's
    // bytes start in it (layout_at_, one more at the end); find_breaks lists where a line of it may break
    // (layout_breaks_, ascending).
    void set_paragraph(std::string_view para);
    void find_breaks(AutowrapMode mode);
    // The end of the paragraph's cps[from, to) without its spaces there, and that text.
    size_t trimmed_end(size_t from, size_t to) const;
    std::string_view paragraph_text(size_t from, size_t to) const;
    // The width of cps[from, to) as a line broken at the soft hyphen before `to`, its hyphen shown.
    float hyphenated_width(size_t from, size_t to, int size);
    // Where the paragraph's line that starts at `start` ends, and whether at a soft hyphen; width is
    // the line's width where it was measured on the way (else negative).
    struct LineEnd {
        size_t cut = 0;
        bool soft_break = false;
        float width = -1.0f;
    };
    LineEnd end_line(size_t overflow, size_t last_break, AutowrapMode mode) const;
    LineEnd scan_line(size_t start, int size, float wrap_width, AutowrapMode mode);
    LineEnd search_line(size_t start, int size, float wrap_width, AutowrapMode mode, float& per_char);

    std::vector<FontSource> sources_;
    std::vector<std::string> files_;
    // The contents of packed (.gz) font files, which their faces read from (empty: unreadable).
    const std::vector<uint8_t>& unpacked(const std::string& file);
    std::map<std::string, std::vector<uint8_t>> unpacked_;
    // A font file mapped into memory, shared by the faces of every size read from it: read from the
    // file itself, every glyph a face loads would seek and read it again.
    struct MappedFile {
        const void* data = nullptr;
        size_t size = 0;
    };
    // The mapping of a file, made on first use; empty when it cannot be mapped.
    const MappedFile& mapped(const std::string& file);
    std::map<std::string, MappedFile> mapped_;
    bool has_bitmap_ = false;
    std::string name_;
    uint64_t id_ = 0;
    std::map<std::tuple<int, int, int>, TTF_Font*> faces_; // (index, size, outline)
    std::unordered_map<uint64_t, int> glyph_owner_;        // (size class, code point) -> chain index
    // The owners of the ASCII code points in a chain without bitmap strikes (UNKNOWN_OWNER: not asked).
    static constexpr int8_t UNKNOWN_OWNER = -2;
    std::array<int8_t, 128> ascii_owner_ = [] {
        std::array<int8_t, 128> owners{};
        owners.fill(UNKNOWN_OWNER);
        return owners;
    }();
    // find_font_for through glyph_owner_ (size_class: 0 for a chain of scalable fonts).
    int find_font_in_chain(char32_t code_point, int size_class);
    int64_t render_count_ = 0;
    TextLayout measure_scratch_; // get_multiline_string_size
    // Working storage of measuring and laying out, kept between calls.
    std::u32string scratch_cps_;
    std::vector<Run> scratch_runs_;
    static constexpr size_t PARAGRAPH_ROOM = 512; // code points the paragraph storage first takes
    std::u32string layout_cps_;
    std::string layout_text_;
    std::vector<size_t> layout_at_;
    std::vector<size_t> layout_breaks_;
    std::string hyphen_trial_;
    std::string one_line_; // get_string_size of a text with line breaks
    // Widths of short lines measured before, kept in a table made once: a line's hash picks a set of
    // WIDTH_WAYS slots, and a new line takes the set's empty slot or its least recently used one.
    // Measuring them again allocates nothing and asks no face.
    struct WidthSlot {
        static constexpr size_t MAX_TEXT = MAX_CACHED_LINE;
        uint64_t hash = 0;
        float width = 0.0f;
        int size = 0;
        uint32_t used_at = 0; // 0: empty
        uint8_t length = 0;
        char text[MAX_TEXT];
    };
    static constexpr size_t WIDTH_WAYS = 4;
    static constexpr size_t WIDTH_SETS = WIDTH_CAPACITY / WIDTH_WAYS;
    std::vector<WidthSlot> widths_ = std::vector<WidthSlot>(WIDTH_CAPACITY);
    uint32_t width_clock_ = 0;
    uint32_t next_width_use();
};

} // namespace engine
