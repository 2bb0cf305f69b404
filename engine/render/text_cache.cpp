/*
 * Finds a rendered text by a key of its font, string and style, and does the layout and rendering
 * only on a miss. The list owns the entries in order of use and the map holds iterators into it,
 * so adding, evicting and clearing must change both together.
 */
#include "engine/render/text_cache.h"

#include "engine/core/hashing.h"

namespace engine {

size_t TextCache::KeyHash::operator()(const Key& k) const {
    uint64_t h = hash_string(k.text);
    h = hash_combine(h, k.font_id);
    h = hash_combine(h, uint64_t(k.size));
    h = hash_combine(h, k.color);
    h = hash_combine(h, uint64_t(k.outline_size));
    h = hash_combine(h, k.outline_color);
    h = hash_combine(h, hash_double(k.wrap_width));
    h = hash_combine(h, uint64_t(k.line_spacing));
    h = hash_combine(h, uint64_t(k.mode));
    h = hash_combine(h, uint64_t(k.align));
    return size_t(h);
}

const TextCache::Entry& TextCache::get(const Ref<Font>& font, std::string_view text, const Params& params) {
    // Without an outline its colour is keyed as 0, so texts differing only in that unused colour
    // share an entry.
    Key key{std::string(text),   font ? font->get_id() : 0,
            params.size,         params.color.to_rgba32(),
            params.outline_size, params.outline_size > 0 ? params.outline_color.to_rgba32() : 0,
            params.wrap_width,   params.line_spacing,
            params.mode,         params.align};
    auto it = map_.find(key);
    if (it != map_.end()) {
        ++hits_;
        // splice relinks the node without moving it, so the iterator in the map stays valid.
        lru_.splice(lru_.begin(), lru_, it->second);
        return it->second->second;
    }
    ++misses_;
    Entry entry;
    if (font) {
        entry.layout = font->layout(text, params.size, params.wrap_width, params.mode, params.line_spacing);
        if (!text.empty()) {
            Image img = font->render(entry.layout, params.size, params.color, params.outline_size,
                                     params.outline_color, params.align);
            if (!img.is_empty()) entry.texture = make_ref<ImageTexture>(std::move(img));
        }
    }
    lru_.emplace_front(key, std::move(entry));
    map_.emplace(std::move(key), lru_.begin());
    // The new entry is at the front and the capacity is at least 1, so it survives this eviction.
    // A later get() may evict it and end the returned reference.
    evict();
    return lru_.front().second;
}

void TextCache::evict() {
    while (map_.size() > capacity_) {
        // The map goes first: its key is read from the node that pop_back destroys.
        map_.erase(lru_.back().first);
        lru_.pop_back();
    }
}

void TextCache::set_capacity(size_t capacity) {
    capacity_ = capacity == 0 ? 1 : capacity;
    evict();
}

void TextCache::clear() {
    map_.clear();
    lru_.clear();
}

} // namespace engine
