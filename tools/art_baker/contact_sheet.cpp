/*
 * Collects icons in groups and draws them into one RGBA image in two passes: the first measures
 * the sheet, the second fills the cells and copies the icons. Both passes take cell size and
 * column count from the same helpers and skip empty groups, which keeps the measured size and the
 * drawn layout in step.
 */
#include "contact_sheet.h"

#include <algorithm>

namespace art {

namespace {

constexpr uint32_t BACKGROUND = 0x4A5060FFu;
constexpr uint32_t CELL = 0x5E687AFFu;

// Pixels outside the image are dropped, because the write below goes straight into the raw buffer.
void put(engine::Image& image, int x, int y, uint32_t rgba) {
    if (x < 0 || y < 0 || x >= image.get_width() || y >= image.get_height()) {
        return;
    }
    const size_t offset =
        static_cast<size_t>(y) * static_cast<size_t>(image.get_width()) + static_cast<size_t>(x);
    Palette::store(rgba, image.ptrw() + offset * 4);
}

// The result is the distance from one cell to the next, gap included: a widest icon of 64 gives 64
// * 2 + 4 = 132.
int cell_of(const std::vector<PixelCanvas>& group) {
    int cell = 0;
    for (const PixelCanvas& icon : group) {
        cell = std::max(cell, icon.width());
    }
    return cell * ContactSheet::SCALE + ContactSheet::GAP;
}

// Icons per row: about COLUMNS unit cells' worth of width.
int columns_of(const std::vector<PixelCanvas>& group) {
    // With a cell of 132 this is 1536 / 132 = 11 columns; a group of 5 such icons uses 5, so the
    // sheet is no wider than needed.
    const int cell = cell_of(group);
    return std::max(1,
                    std::min(ContactSheet::COLUMNS * 64 / std::max(cell, 1), static_cast<int>(group.size())));
}

} // namespace

void ContactSheet::begin_group() {
    groups_.emplace_back();
}

void ContactSheet::add(const PixelCanvas& icon) {
    if (groups_.empty()) {
        begin_group();
    }
    groups_.back().push_back(icon);
}

engine::Image ContactSheet::render(const Palette& palette) const {
    int width = GAP;
    int height = GAP;
    for (const auto& group : groups_) {
        if (group.empty()) {
            continue;
        }
        const int cell = cell_of(group);
        const int columns = columns_of(group);
        // Rounds up so that a partly filled last row counts: 23 icons in 11 columns need 3 rows.
        const int rows = (static_cast<int>(group.size()) + columns - 1) / columns;
        width = std::max(width, GAP + columns * cell);
        height += rows * cell + GAP * 2;
    }
    engine::Image image = engine::Image::create(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            put(image, x, y, BACKGROUND);
        }
    }
    int top = GAP;
    for (const auto& group : groups_) {
        if (group.empty()) {
            continue;
        }
        const int cell = cell_of(group);
        const int columns = columns_of(group);
        for (size_t n = 0; n < group.size(); ++n) {
            const PixelCanvas& icon = group[n];
            const int cx = GAP + static_cast<int>(n % static_cast<size_t>(columns)) * cell;
            const int cy = top + static_cast<int>(n / static_cast<size_t>(columns)) * cell;
            for (int y = 0; y < cell - GAP; ++y) {
                for (int x = 0; x < cell - GAP; ++x) {
                    put(image, cx + x, cy + y, CELL);
                }
            }
            // Icons are centred across the cell but stand on its bottom edge, so figures of
            // different heights share a ground line.
            const int ox = cx + (cell - GAP - icon.width() * SCALE) / 2;
            const int oy = cy + (cell - GAP - icon.height() * SCALE);
            for (int y = 0; y < icon.height() * SCALE; ++y) {
                for (int x = 0; x < icon.width() * SCALE; ++x) {
                    const uint8_t index = icon.get(x / SCALE, y / SCALE);
                    if (index != 0) {
                        put(image, ox + x, oy + y, palette.rgba(index));
                    }
                }
            }
        }
        const int rows = (static_cast<int>(group.size()) + columns - 1) / columns;
        top += rows * cell + GAP * 2;
    }
    return image;
}

} // namespace art
