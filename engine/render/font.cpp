#include "engine/render/font.h"

#include <SDL_ttf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/io/path.h"
#include "engine/render/font_manifest.h"

namespace engine {

namespace {

std::atomic<uint64_t> g_next_font_id{1};

// Ordered with a transparent comparison: a font already loaded is found from the path as it is given,
// without building a key.
std::map<std::string, Ref<Font>, std::less<>>& shared_fonts() {
    static std::map<std::string, Ref<Font>, std::less<>> fonts;
    return fonts;
}

bool ensure_ttf() {
    if (TTF_WasInit()) return true;
    if (TTF_Init() != 0) {
        push_error("Could not start the font renderer: {}", TTF_GetError());
        return false;
    }
    return true;
}

int clamp_size(int size) {
    return std::clamp(size, Font::MIN_SIZE, Font::MAX_SIZE);
}

SDL_Color to_sdl(const Color& c) {
    return SDL_Color{c.r8(), c.g8(), c.b8(), c.a8()};
}

bool is_space(char32_t c) {
    return c == U' ' || c == U'\t';
}

// Whether a code point takes the same glyph and place whatever follows it: then a line only grows
// wider as characters are added to it. Not so for combining marks, variation selectors and joiners,
// conjoining Hangul jamo, and the scripts whose letters join or reorder (Hebrew to Myanmar, Khmer,
// Mongolian...), which are outside these ranges.
bool shaped_alone(char32_t c) {
    if (c == U'\t' || (c >= 0x20 && c <= 0x7E)) return true;
    if (c >= 0xA0 && c <= 0x2FF) return true;    // Latin-1, Latin Extended, IPA, modifiers
    if (c >= 0x370 && c <= 0x482) return true;   // Greek, Cyrillic
    if (c >= 0x48A && c <= 0x52F) return true;   // Cyrillic, its supplement
    if (c >= 0x1E00 && c <= 0x1FFF) return true; // Latin Extended Additional, Greek Extended
    if ((c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E)) return true; // punctuation
    if (c >= 0x2070 && c <= 0x20CF) return true; // super- and subscripts, currency
    if (c >= 0x2100 && c <= 0x2BFF) return true; // letterlike, arrows, maths, shapes
    if (c >= 0x2E80 && c <= 0x3029) return true; // CJK radicals, symbols and punctuation
    if ((c >= 0x3030 && c <= 0x3098) || (c >= 0x309B && c <= 0x9FFF)) return true; // kana, Han
    if (c >= 0xAC00 && c <= 0xD7A3) return true;                                   // Hangul syllables
    if (c >= 0xF900 && c <= 0xFAFF) return true;        // CJK compatibility ideographs
    if (c >= 0xFE30 && c <= 0xFE4F) return true;        // CJK compatibility forms
    return (c >= 0xFF00 && c <= 0xFFEF) || c == 0xFFFD; // full- and half-width forms
}

bool can_break_before(const std::u32string& cps, size_t i, AutowrapMode mode) {
    if (i == 0 || i >= cps.size()) return false;
    char32_t prev = cps[i - 1], cur = cps[i];
    if (is_space(cur)) return false; // breaks go after the spaces
    if (mode == AutowrapMode::ARBITRARY) return true;
    if (is_space(prev) || prev == SOFT_HYPHEN) return true;
    // After the hyphen of a compound ("Frostbite-Whetstone"), not after a minus sign or a dash, and
    // after an elided article ("l'absorption").
    const bool joins = prev == U'-' || prev == U'\u2010' || prev == U'\'' || prev == U'\u2019';
    if (joins && i >= 2 && !is_space(cps[i - 2]) && cps[i - 2] != prev) return true;
    if (!is_cjk_break_anywhere(cur) && !is_cjk_break_anywhere(prev)) return false;
    // Between CJK characters a line may break anywhere but before closing punctuation or small kana,
    // and after an opening bracket.
    return !is_no_break_before(cur) && !is_no_break_after(prev);
}

} // namespace

Font::Font(std::vector<std::string> files, std::string name)
    : files_(std::move(files)), name_(std::move(name)), id_(g_next_font_id.fetch_add(1)) {
    for (const std::string& file : files_)
        sources_.push_back(FontSource{file, {}});
}

Font::Font(std::vector<FontSource> sources, std::string name)
    : sources_(std::move(sources)), name_(std::move(name)), id_(g_next_font_id.fetch_add(1)) {
    for (const FontSource& source : sources_) {
        files_.push_back(source.file);
        has_bitmap_ = has_bitmap_ || source.is_bitmap();
    }
}

Font::~Font() {
    if (TTF_WasInit())
        for (auto& [key, face] : faces_)
            if (face) TTF_CloseFont(face);
    // The faces read from the mappings until they closed.
    for (auto& [file, map] : mapped_)
        if (map.data != nullptr) munmap(const_cast<void*>(map.data), map.size);
}

Ref<Font> Font::load(std::string_view path) {
    // "res://assets/x.ttf" and "assets/x.ttf" are one font.
    if (path.starts_with(path::RES_PREFIX)) path.remove_prefix(path::RES_PREFIX.size());
    auto& fonts = shared_fonts();
    if (auto it = fonts.find(path); it != fonts.end()) return it->second;
    std::string key(path);

    FontManifest& manifest = FontManifest::get_singleton();
    std::vector<FontSource> sources =
        key.empty() ? manifest.family_sources("") : manifest.resolve_sources(key);
    if (sources.empty() && !key.empty() && !manifest.has_font(key)) {
        // Not a game font the manifest knows: a font file given by path, with the default chain behind.
        std::string real = path::globalize(key);
        std::error_code ec;
        if (std::filesystem::is_regular_file(real, ec)) {
            sources.push_back(FontSource{real, {}});
            for (FontSource& f : manifest.family_sources(""))
                sources.push_back(std::move(f));
        }
    }
    if (sources.empty()) {
        push_error("Font not found: \"{}\"", key);
        return Ref<Font>();
    }
    Ref<Font> font = make_ref<Font>(std::move(sources), key);
    fonts.emplace(key, font);
    return font;
}

Ref<Font> Font::get_default() {
    return load("");
}

void Font::clear_cache() {
    shared_fonts().clear();
}

int Font::drawn_size(int index, int size) const {
    if (index < 0 || index >= int(sources_.size())) return size;
    return sources_[size_t(index)].drawn_size(size);
}

TTF_Font* Font::face(int index, int size, int outline) {
    if (index < 0 || index >= int(sources_.size()) || !ensure_ttf()) return nullptr;
    const FontSource& source = sources_[size_t(index)];
    // A bitmap strike is drawn as it is; its outline is laid by render() from the glyphs themselves.
    if (source.is_bitmap()) {
        size = source.drawn_size(size);
        outline = 0;
    }
    auto key = std::make_tuple(index, size, outline);
    auto it = faces_.find(key);
    if (it != faces_.end()) return it->second;
    const std::string& file = source.file_for(size);
    // A bitmap font's size argument picks one of its fixed sizes: a strike file holds one.
    const int point_size = source.is_bitmap() ? 0 : size;
    TTF_Font* f = nullptr;
    if (file.ends_with(".gz")) {
        // A packed font is unpacked once and read from memory: read from the packed file, every glyph
        // it loads would unpack the file again from its start.
        const std::vector<uint8_t>& bytes = unpacked(file);
        if (!bytes.empty())
            f = TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1, point_size);
    } else if (const MappedFile& map = mapped(file); map.data != nullptr) {
        f = TTF_OpenFontRW(SDL_RWFromConstMem(map.data, int(map.size)), 1, point_size);
    } else {
        f = TTF_OpenFont(file.c_str(), point_size);
    }
    if (!f) {
        push_error("Could not open font \"{}\": {}", file, TTF_GetError());
    } else if (outline > 0) {
        TTF_SetFontOutline(f, outline);
    }
    faces_.emplace(key, f); // a failure is remembered too, so it is reported once
    return f;
}

const std::vector<uint8_t>& Font::unpacked(const std::string& file) {
    auto it = unpacked_.find(file);
    if (it != unpacked_.end()) return it->second;
    std::vector<uint8_t>& bytes = unpacked_[file];
    if (gzFile in = gzopen(file.c_str(), "rb")) {
        uint8_t chunk[65536];
        int got = 0;
        while ((got = gzread(in, chunk, sizeof chunk)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + got);
        if (got < 0) bytes.clear();
        gzclose(in);
    }
    return bytes;
}

const Font::MappedFile& Font::mapped(const std::string& file) {
    auto it = mapped_.find(file);
    if (it != mapped_.end()) return it->second;
    MappedFile& map = mapped_[file];
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return map;
    struct stat st {};
    if (fstat(fd, &st) == 0 && st.st_size > 0 && st.st_size <= INT32_MAX) {
        void* data = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (data != MAP_FAILED) {
            map.data = data;
            map.size = size_t(st.st_size);
        }
    }
    close(fd);
    return map;
}

int Font::find_font_for(char32_t code_point, int size) {
    // A chain of scalable fonts has one coverage at every size; bitmap strikes each have their own.
    // Its ASCII owners are kept in a table of their own: most of what is measured is ASCII.
    if (!has_bitmap_ && code_point < ascii_owner_.size() && sources_.size() < 127) {
        int8_t& owner = ascii_owner_[code_point];
        if (owner == UNKNOWN_OWNER) owner = static_cast<int8_t>(find_font_in_chain(code_point, 0));
        return owner;
    }
    return find_font_in_chain(code_point, has_bitmap_ ? clamp_size(size) : 0);
}

int Font::find_font_in_chain(char32_t code_point, int size_class) {
    const uint64_t key = (uint64_t(uint32_t(size_class)) << 32) | uint64_t(code_point);
    auto it = glyph_owner_.find(key);
    if (it != glyph_owner_.end()) return it->second;
    int owner = -1;
    for (int i = 0; i < int(sources_.size()) && owner < 0; ++i) {
        TTF_Font* f = face(i, sources_[size_t(i)].is_bitmap() ? size_class : GLYPH_TEST_SIZE);
        if (f && TTF_GlyphIsProvided32(f, Uint32(code_point))) owner = i;
    }
    glyph_owner_.emplace(key, owner);
    return owner;
}

float Font::get_height(int size) {
    TTF_Font* f = face(0, clamp_size(size));
    return f ? float(TTF_FontHeight(f)) : 0.0f;
}

float Font::get_ascent(int size) {
    TTF_Font* f = face(0, clamp_size(size));
    return f ? float(TTF_FontAscent(f)) : 0.0f;
}

std::vector<Font::Run> Font::split_runs(std::string_view line, int size) {
    std::vector<Run> runs;
    runs.resize(split_runs_into(line, runs, size));
    return runs;
}

size_t Font::split_runs_into(std::string_view line, std::vector<Run>& runs, int size) {
    utf8_to_utf32_into(scratch_cps_, line);
    size_t used = 0;
    for (char32_t cp : scratch_cps_) {
        if (cp == SOFT_HYPHEN) continue; // shows only as the hyphen of a line broken at it
        int idx;
        if (is_space(cp) && used > 0) {
            idx = runs[used - 1].font_index; // spaces never split a run
        } else {
            idx =
                std::max(find_font_for(cp, size), 0); // no font has it: the first draws its missing-glyph box
        }
        if (used == 0 || runs[used - 1].font_index != idx) {
            if (used == runs.size()) runs.emplace_back();
            runs[used].font_index = idx;
            runs[used].text.clear();
            ++used;
        }
        append_utf8(runs[used - 1].text, cp);
    }
    return used;
}

float Font::run_width(const Run& run, int size) {
    TTF_Font* f = face(run.font_index, size);
    int w = 0, h = 0;
    if (!f || run.text.empty() || TTF_SizeUTF8(f, run.text.c_str(), &w, &h) != 0) return 0.0f;
    return float(w);
}

uint32_t Font::next_width_use() {
    if (++width_clock_ == 0) {
        // After four billion uses the ages start again: the kept widths are let go once.
        for (WidthSlot& slot : widths_)
            slot.used_at = 0;
        width_clock_ = 1;
    }
    return width_clock_;
}

size_t Font::cached_widths() const {
    return static_cast<size_t>(std::count_if(widths_.begin(), widths_.end(),
                                             [](const WidthSlot& slot) { return slot.used_at != 0; }));
}

float Font::measure(std::string_view line, int size) {
    // A short line measured before is looked up: the same numbers and names are measured again and
    // again while texts find their places.
    WidthSlot* slot = nullptr;
    uint64_t h = 0;
    if (line.size() <= WidthSlot::MAX_TEXT) {
        h = std::hash<std::string_view>{}(line) ^ (uint64_t(uint32_t(size)) * 0x9e3779b97f4a7c15ull);
        WidthSlot* set = &widths_[(h & (WIDTH_SETS - 1)) * WIDTH_WAYS];
        slot = set;
        for (size_t way = 0; way < WIDTH_WAYS; ++way) {
            WidthSlot& s = set[way];
            if (s.used_at != 0 && s.hash == h && s.size == size && s.length == line.size() &&
                std::memcmp(s.text, line.data(), line.size()) == 0) {
                s.used_at = next_width_use();
                return s.width;
            }
            if (s.used_at < slot->used_at) slot = &s; // an empty slot, else the one used longest ago
        }
    }
    float w = 0.0f;
    const size_t count = split_runs_into(line, scratch_runs_, size);
    for (size_t i = 0; i < count; ++i)
        w += run_width(scratch_runs_[i], size);
    if (slot != nullptr) {
        slot->hash = h;
        slot->size = size;
        slot->length = static_cast<uint8_t>(line.size());
        std::memcpy(slot->text, line.data(), line.size());
        slot->width = w;
        slot->used_at = next_width_use();
    }
    return w;
}

Vector2 Font::get_string_size(std::string_view text, int size) {
    size = clamp_size(size);
    if (text.find('\n') == std::string_view::npos) return Vector2(measure(text, size), get_height(size));
    one_line_.assign(text);
    std::replace(one_line_.begin(), one_line_.end(), '\n', ' ');
    return Vector2(measure(one_line_, size), get_height(size));
}

void Font::set_paragraph(std::string_view para) {
    // Room for a long paragraph is made once, so texts that grow a little longer over a battle are
    // laid out without allocating.
    if (layout_at_.capacity() <= para.size()) {
        const size_t room = std::max<size_t>(2 * para.size() + 1, PARAGRAPH_ROOM);
        layout_cps_.reserve(room);
        layout_text_.reserve(4 * room);
        layout_at_.reserve(room);
        layout_breaks_.reserve(room);
    }
    if (std::all_of(para.begin(), para.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        // ASCII: one byte per code point, the text as it stands.
        // (Written one by one: a string assigned from a range of another type builds a copy first.)
        layout_cps_.resize(para.size());
        layout_at_.resize(para.size() + 1);
        for (size_t i = 0; i < para.size(); ++i) {
            layout_cps_[i] = static_cast<unsigned char>(para[i]);
            layout_at_[i] = i;
        }
        layout_at_[para.size()] = para.size();
        layout_text_.assign(para);
        return;
    }
    utf8_to_utf32_into(layout_cps_, para);
    // Written again from the code points, so a broken byte reads as the U+FFFD it is measured as.
    layout_text_.clear();
    layout_at_.clear();
    for (char32_t c : layout_cps_) {
        layout_at_.push_back(layout_text_.size());
        append_utf8(layout_text_, c);
    }
    layout_at_.push_back(layout_text_.size());
}

void Font::find_breaks(AutowrapMode mode) {
    layout_breaks_.clear();
    for (size_t i = 1; i < layout_cps_.size(); ++i)
        if (can_break_before(layout_cps_, i, mode)) layout_breaks_.push_back(i);
}

size_t Font::trimmed_end(size_t from, size_t to) const {
    while (to > from && is_space(layout_cps_[to - 1]))
        --to;
    return to;
}

std::string_view Font::paragraph_text(size_t from, size_t to) const {
    return std::string_view(layout_text_).substr(layout_at_[from], layout_at_[to] - layout_at_[from]);
}

float Font::hyphenated_width(size_t from, size_t to, int size) {
    hyphen_trial_.assign(paragraph_text(from, trimmed_end(from, to - 1)));
    hyphen_trial_ += '-';
    return measure(hyphen_trial_, size);
}

// overflow: the first character past `start` with which the line is wider than the wrap width (the
// paragraph's length when none is); last_break: the last place before it the line may end.
Font::LineEnd Font::end_line(size_t overflow, size_t last_break, AutowrapMode mode) const {
    const std::u32string& cps = layout_cps_;
    const size_t n = cps.size();
    LineEnd end;
    end.cut = n;
    if (overflow < n) {
        if (last_break != std::string::npos) {
            end.cut = last_break;
            end.soft_break = cps[end.cut - 1] == SOFT_HYPHEN;
        } else if (mode == AutowrapMode::WORD_SMART || mode == AutowrapMode::ARBITRARY) {
            end.cut = overflow; // a word longer than the line is broken
        } else {
            end.cut = overflow; // WORD keeps a long word whole: it overflows to the next break
            while (end.cut < n && !can_break_before(cps, end.cut, mode))
                ++end.cut;
        }
    }
    return end;
}

Font::LineEnd Font::scan_line(size_t start, int size, float wrap_width, AutowrapMode mode) {
    const std::u32string& cps = layout_cps_;
    const size_t n = cps.size();
    size_t last_break = std::string::npos;
    size_t i = start;
    for (; i < n; ++i) {
        // A break at a soft hyphen counts only where the line fits with its hyphen.
        if (i > start && can_break_before(cps, i, mode) &&
            (cps[i - 1] != SOFT_HYPHEN || hyphenated_width(start, i, size) <= wrap_width))
            last_break = i;
        if (i > start && !is_space(cps[i]) && measure(paragraph_text(start, i + 1), size) > wrap_width) break;
    }
    return end_line(i, last_break, mode);
}

// The same end as scan_line, the line measured only where it could end: since it only grows wider, it
// fits up to a break exactly when it fits with the last character before that break. The line's
// first character always fits. Where to measure first is guessed from the width per character
// measured so far in the paragraph (per_char), so a line is mostly measured at the break where it
// ends and at the next one; the guess changes only how often the line is measured, never its end.
Font::LineEnd Font::search_line(size_t start, int size, float wrap_width, AutowrapMode mode,
                                float& per_char) {
    const size_t n = layout_cps_.size();
    float measured = -1.0f; // the width of the line up to `measured_end`, when measured
    size_t measured_end = 0;
    auto too_wide = [&](size_t to) {
        const size_t end = trimmed_end(start, to);
        if (end < start + 2) return false;
        const float w = measure(paragraph_text(start, end), size);
        if (w > 0.0f) per_char = w / static_cast<float>(end - start);
        if (w > wrap_width) return true;
        if (end > measured_end || measured < 0.0f) {
            measured = w;
            measured_end = end;
        }
        return false;
    };
    // The line's text and width as laid out, where the search measured it.
    auto with_width = [&](LineEnd end) {
        if (!end.soft_break && trimmed_end(start, end.cut) == measured_end) end.width = measured;
        return end;
    };
    // The places the line may end: the breaks after its start, then the paragraph's end. Those up to
    // `low` fit, those from `high` on do not.
    const size_t first = static_cast<size_t>(
        std::upper_bound(layout_breaks_.begin(), layout_breaks_.end(), start) - layout_breaks_.begin());
    const size_t count = layout_breaks_.size() - first + 1;
    auto place = [&](size_t k) { return k + 1 < count ? layout_breaks_[first + k] : n; };
    size_t low = 0, high = count; // candidates [low, high) unknown; low - 1 fits (when low > 0)
    for (int guesses = 0; low < high; ++guesses) {
        size_t k = low + (high - low) / 2;
        if (guesses < 3) {
            // The last place whose characters would fit at the width per character: after the line
            // ends at a guessed break, it is measured at the next one.
            const float fit = wrap_width / std::max(per_char, 0.01f);
            k = low;
            while (k + 1 < high && static_cast<float>(trimmed_end(start, place(k + 1)) - start) <= fit)
                ++k;
        }
        if (too_wide(place(k)))
            high = k;
        else
            low = k + 1;
    }
    if (low == count) return with_width(end_line(n, std::string::npos, mode));
    // The line overflows: breaks first..first+low-1 come before the overflow; a soft hyphen among them
    // ends the line only where its hyphen fits.
    for (size_t k = low; k > 0; --k) {
        const size_t at = layout_breaks_[first + k - 1];
        if (layout_cps_[at - 1] != SOFT_HYPHEN) return with_width(end_line(at, at, mode));
        const float hyphenated = hyphenated_width(start, at, size);
        if (hyphenated <= wrap_width) {
            LineEnd end = end_line(at, at, mode);
            end.width = hyphenated;
            return end;
        }
    }
    // No break to end at: the character that overflows, after the last break that fits and before the
    // first place that does not.
    size_t from = low > 0 ? layout_breaks_[first + low - 1] : start + 1;
    size_t to = place(low) - 1;
    while (from < to) {
        const size_t middle = from + (to - from) / 2;
        if (too_wide(middle + 1))
            to = middle;
        else
            from = middle + 1;
    }
    return with_width(end_line(from, std::string::npos, mode));
}

TextLayout Font::layout(std::string_view text, int size, float wrap_width, AutowrapMode mode,
                        int line_spacing) {
    TextLayout out;
    layout_into(out, text, size, wrap_width, mode, line_spacing);
    return out;
}

void Font::layout_into(TextLayout& out, std::string_view text, int size, float wrap_width, AutowrapMode mode,
                       int line_spacing) {
    layout_into(out, text, size, wrap_width, mode, line_spacing, LineSearch::SEARCH);
}

void Font::layout_into(TextLayout& out, std::string_view text, int size, float wrap_width, AutowrapMode mode,
                       int line_spacing, LineSearch search) {
    size = clamp_size(size);
    // Lines already in out are written over, keeping their storage.
    size_t used = 0;
    auto next_line = [&]() -> TextLayout::Line& {
        if (used == out.lines.size()) {
            if (out.spare_lines.empty()) {
                out.lines.emplace_back();
            } else {
                out.lines.push_back(std::move(out.spare_lines.back()));
                out.spare_lines.pop_back();
            }
        }
        return out.lines[used++];
    };
    out.line_height = get_height(size);
    out.ascent = get_ascent(size);
    out.line_spacing = line_spacing;
    const bool wrap = mode != AutowrapMode::OFF && wrap_width > 0.0f;

    size_t pos = 0;
    while (true) {
        size_t nl = text.find('\n', pos);
        std::string_view para =
            text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        if (!wrap) {
            TextLayout::Line& line = next_line();
            line.text.assign(para);
            line.width = measure(para, size);
        } else {
            set_paragraph(para);
            const std::u32string& cps = layout_cps_;
            const size_t n = cps.size();
            const bool by_search =
                search == LineSearch::SEARCH && std::all_of(cps.begin(), cps.end(), shaped_alone);
            if (by_search) find_breaks(mode);
            if (n == 0) {
                TextLayout::Line& line = next_line();
                line.text.clear();
                line.width = 0.0f;
            }
            size_t start = 0;
            float per_char = 0.5f * static_cast<float>(size); // a first guess, till a line is measured
            while (start < n) {
                const LineEnd end = by_search ? search_line(start, size, wrap_width, mode, per_char)
                                              : scan_line(start, size, wrap_width, mode);
                TextLayout::Line& line = next_line();
                line.text.assign(
                    paragraph_text(start, trimmed_end(start, end.soft_break ? end.cut - 1 : end.cut)));
                if (end.soft_break) line.text += '-';
                line.width = end.width >= 0.0f ? end.width : measure(line.text, size);
                start = end.cut;
                while (start < n && is_space(cps[start]))
                    ++start;
            }
        }
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    // The lines past this text's wait, storage and all, for a longer text.
    while (out.lines.size() > used) {
        out.spare_lines.push_back(std::move(out.lines.back()));
        out.lines.pop_back();
    }
    float widest = 0.0f;
    for (const auto& l : out.lines)
        widest = std::max(widest, l.width);
    size_t count = out.lines.size();
    out.size =
        Vector2(widest, count * out.line_height + (count > 0 ? (count - 1) * float(line_spacing) : 0.0f));
}

Image Font::render(const TextLayout& layout, int size, const Color& color, int outline_size,
                   const Color& outline_color, HorizontalAlignment align) {
    size = clamp_size(size);
    outline_size = std::clamp(outline_size, 0, size);
    ++render_count_;
    int width = int(std::ceil(layout.size.x)) + 2 * outline_size;
    int height = int(std::ceil(layout.size.y)) + 2 * outline_size;
    if (layout.size.x <= 0.0f || height <= 0) return Image();
    Image img = Image::create(width, height);
    if (img.is_empty()) return img;
    const float ascent = get_ascent(size);
    const SDL_Color fill = to_sdl(color), edge = to_sdl(outline_color);

    for (size_t li = 0; li < layout.lines.size(); ++li) {
        const TextLayout::Line& line = layout.lines[li];
        if (line.text.empty()) continue;
        float x0 = 0.0f;
        if (align == HorizontalAlignment::CENTER) x0 = std::floor((layout.size.x - line.width) / 2.0f);
        if (align == HorizontalAlignment::RIGHT) x0 = layout.size.x - line.width;
        const int y0 = int(li * (layout.line_height + layout.line_spacing));
        std::vector<Run> runs = split_runs(line.text, size);
        for (int pass = outline_size > 0 ? 0 : 1; pass < 2; ++pass) {
            float x = x0;
            for (const Run& run : runs) {
                TTF_Font* f = face(run.font_index, size);
                if (!f) continue;
                int dy = int(ascent) - TTF_FontAscent(f);
                SDL_Surface* s = nullptr;
                Vector2i at;
                if (pass == 0 && sources_[size_t(run.font_index)].is_bitmap()) {
                    // A bitmap strike has no outlines to stroke: its glyphs, in the outline colour, are
                    // laid around the place of the fill.
                    s = TTF_RenderUTF8_Blended(f, run.text.c_str(), edge);
                    if (s) {
                        Image glyphs = Image::from_surface(s);
                        for (int oy = -outline_size; oy <= outline_size; ++oy)
                            for (int ox = -outline_size; ox <= outline_size; ++ox)
                                if (ox != 0 || oy != 0)
                                    img.blend_rect(
                                        glyphs, Rect2i(Vector2i(), glyphs.get_size()),
                                        Vector2i(int(x) + outline_size + ox, y0 + dy + outline_size + oy));
                        SDL_FreeSurface(s);
                        s = nullptr;
                    }
                } else if (pass == 0) {
                    TTF_Font* fo = face(run.font_index, size, outline_size);
                    s = fo ? TTF_RenderUTF8_Blended(fo, run.text.c_str(), edge) : nullptr;
                    at = Vector2i(int(x), y0 + dy);
                } else {
                    s = TTF_RenderUTF8_Blended(f, run.text.c_str(), fill);
                    at = Vector2i(int(x) + outline_size, y0 + dy + outline_size);
                }
                if (s) {
                    Image glyphs = Image::from_surface(s);
                    img.blend_rect(glyphs, Rect2i(Vector2i(), glyphs.get_size()), at);
                    SDL_FreeSurface(s);
                }
                x += run_width(run, size);
            }
        }
    }
    return img;
}

} // namespace engine
