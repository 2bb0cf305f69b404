#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/render/font.h"
#include "engine/render/image_texture.h"

namespace engine {

// Rendered text textures, keyed by everything that changes the picture, with least-recently-used
// eviction, so a label whose text did not change is not rendered again each frame.
class TextCache {
public:
    static constexpr size_t DEFAULT_CAPACITY = 512;

    struct Key {
        std::string text;
        uint64_t font_id = 0;
        int size = 0;
        uint32_t color = 0; // 0xRRGGBBAA
        int outline_size = 0;
        uint32_t outline_color = 0;
        float wrap_width = -1.0f;
        int line_spacing = 0;
        AutowrapMode mode = AutowrapMode::OFF;
        HorizontalAlignment align = HorizontalAlignment::LEFT;
        bool operator==(const Key& o) const = default;
    };
    struct Entry {
        Ref<ImageTexture> texture; // null for empty text
        TextLayout layout;
    };
    struct Params {
        int size = 16;
        Color color = Color::white();
        int outline_size = 0;
        Color outline_color = Color::black();
        float wrap_width = -1.0f;
        AutowrapMode mode = AutowrapMode::WORD_SMART;
        HorizontalAlignment align = HorizontalAlignment::LEFT;
        int line_spacing = 0;
    };

    explicit TextCache(size_t capacity = DEFAULT_CAPACITY) : capacity_(capacity == 0 ? 1 : capacity) {}

    // The cached rendering, made on a miss. Never null itself; the entry's texture is null for empty
    // text or a null font.
    const Entry& get(const Ref<Font>& font, std::string_view text, const Params& params);

    size_t size() const { return map_.size(); }
    size_t get_capacity() const { return capacity_; }
    void set_capacity(size_t capacity);
    void clear();
    int64_t get_hits() const { return hits_; }
    int64_t get_misses() const { return misses_; }

private:
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    using List = std::list<std::pair<Key, Entry>>;
    void evict();

    size_t capacity_;
    List lru_; // front = most recent
    std::unordered_map<Key, List::iterator, KeyHash> map_;
    int64_t hits_ = 0;
    int64_t misses_ = 0;
};

} // namespace engine
