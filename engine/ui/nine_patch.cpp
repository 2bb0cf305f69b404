/*
 * Cuts a texture region and a target rectangle into matching 3 by 3 grids and draws each source
 * cell into its target cell. The margins are fitted to the region first, and the results then to
 * the target.
 */
#include "engine/ui/nine_patch.h"

#include <algorithm>

#include "engine/nodes2d/canvas_drawer.h"

namespace engine {

namespace {

// Fits two margins into a length: scaled down together when they do not fit.
void fit_margins(float& a, float& b, float length) {
    // Negative margins count as 0. With a = 30, b = 10 and length 20, k is 0.5 and they become 15
    // and 5, so their ratio is kept.
    a = std::max(a, 0.0f);
    b = std::max(b, 0.0f);
    if (a + b > length && a + b > 0.0f) {
        const float k = std::max(length, 0.0f) / (a + b);
        a *= k;
        b *= k;
    }
}

} // namespace

void draw_nine_patch(CanvasDrawer& drawer, const Ref<Texture>& texture, const Rect2& rect, Rect2 region,
                     const float margins[4], bool draw_center, const Color& modulate) {
    if (!texture || !rect.has_area()) return;
    if (!region.has_area()) region = Rect2(Vector2(), texture->get_size());
    // Source margins (in the region) and destination margins (in rect).
    float sl = margins[0], st = margins[1], sr = margins[2], sb = margins[3];
    fit_margins(sl, sr, region.size.x);
    fit_margins(st, sb, region.size.y);
    // Starting from the fitted source margins keeps corners at texture size unless the target is
    // too small for them.
    float dl = sl, dt = st, dr = sr, db = sb;
    fit_margins(dl, dr, rect.size.x);
    fit_margins(dt, db, rect.size.y);

    // A region from x 0 to 64 with margins of 10 is cut at 0, 10, 54 and 64.
    const float sx[4] = {region.position.x, region.position.x + sl, region.get_end().x - sr,
                         region.get_end().x};
    const float sy[4] = {region.position.y, region.position.y + st, region.get_end().y - sb,
                         region.get_end().y};
    const float dx[4] = {rect.position.x, rect.position.x + dl, rect.get_end().x - dr, rect.get_end().x};
    const float dy[4] = {rect.position.y, rect.position.y + dt, rect.get_end().y - db, rect.get_end().y};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (row == 1 && col == 1 && !draw_center) continue;
            const Rect2 dst(dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]);
            const Rect2 src(sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]);
            // A margin of 0 leaves patches without area, which are skipped.
            if (!dst.has_area() || !src.has_area()) continue;
            drawer.draw_texture_rect_region(texture, dst, src, modulate);
        }
    }
}

} // namespace engine
