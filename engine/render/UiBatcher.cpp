/*
 * Builds one vertex list, and a list of texture batches over it, from the canvas items of a draw
 * list. Build walks the items in order, AddQuad and AddText cut each into triangles, Use opens a
 * batch when the texture changes, and Emit clips a triangle and appends it to the last batch. Use
 * therefore has to run before Emit. Clipping is done here on the rotated corners, so items with
 * different clip rectangles can still share a batch.
 */
#include "engine/render/UiBatcher.h"

#include <algorithm>
#include <cmath>

#include "engine/render/LinePass.h"
#include "engine/render/TextLayout.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;

glm::vec2 Rotate(glm::vec2 p, glm::vec2 pivot, float cosA, float sinA) {
    const glm::vec2 d = p - pivot;
    return pivot + glm::vec2(cosA * d.x - sinA * d.y, sinA * d.x + cosA * d.y);
}

// Where a ray from the square's centre at `angle` leaves the unit square.
glm::vec2 SquareEdge(float angle) {
    // Dividing by the larger component pushes the point out to the border: at 45 degrees d is
    // about (0.707, 0.707), m is 0.707 and the result is (1, 1). For a unit vector m cannot drop
    // below about 0.707, so the division is well defined.
    const glm::vec2 d{std::cos(angle), std::sin(angle)};
    const float m = std::max(std::abs(d.x), std::abs(d.y));
    return glm::vec2(0.5f) + d * (0.5f / m);
}

}  // namespace

// Appends to `out` without clearing it. A fill amount of zero adds nothing, which AddQuad takes as
// a reason to skip the image.
void UiBatcher::FillTriangles(const UiQuad& quad, std::vector<glm::vec2>& out) {
    const float amount = std::clamp(quad.fillAmount, 0.0f, 1.0f);
    auto rect = [&](glm::vec2 a, glm::vec2 b) {
        if (b.x <= a.x || b.y <= a.y) return;
        out.insert(out.end(), {a, {b.x, a.y}, b, a, b, {a.x, b.y}});
    };
    switch (quad.fill) {
        case FillMethod::None:
            rect({0, 0}, {1, 1});
            return;
        case FillMethod::Horizontal:
            // Origin 1 fills from the far side: an amount of 0.25 covers s from 0.75 to 1, where
            // other origins cover 0 to 0.25.
            if (quad.fillOrigin == 1)
                rect({1.0f - amount, 0}, {1, 1});
            else
                rect({0, 0}, {amount, 1});
            return;
        case FillMethod::Vertical:
            if (quad.fillOrigin == 1)
                rect({0, 1.0f - amount}, {1, 1});
            else
                rect({0, 0}, {1, amount});
            return;
        case FillMethod::Radial360: {
            if (amount <= 0.0f) return;
            // With t pointing up, origins 0 to 3 start at the bottom, right, top and left; larger
            // values count as left.
            static const float kStart[4] = {-0.5f * kPi, 0.0f, 0.5f * kPi, kPi};
            const float start = kStart[std::min<int>(quad.fillOrigin, 3)];
            const float dir = quad.fillClockwise ? -1.0f : 1.0f;
            const float sweep = amount * 2.0f * kPi;
            // The polygon's outline bends at the square's corners: stop at each one on the way.
            float angles[8];
            int count = 0;
            angles[count++] = 0.0f;
            for (int k = 0; k < 4 && count < 7; ++k) {
                // Offsets of the corners (45, 135, 225, 315 degrees) from the start, along the sweep.
                const float corner = kPi * 0.25f + float(k) * kPi * 0.5f;
                // fmod keeps the sign of its first operand, so negative offsets are moved up by a
                // full turn. Starting at the top and going clockwise, the corners lie at 45, 315,
                // 225 and 135 degrees along the sweep; with an amount of 0.5 the sweep is 180, so
                // only 45 and 135 are kept and the fan has three triangles.
                float offset = std::fmod(dir * (corner - start), 2.0f * kPi);
                if (offset < 0) offset += 2.0f * kPi;
                // A corner that coincides with either end of the sweep would only add a triangle
                // without area.
                if (offset > 1e-6f && offset < sweep - 1e-6f) angles[count++] = offset;
            }
            // Corners can arrive out of order: from the top counter-clockwise they come as 315,
            // 45, 135, 225. Index 0 holds the zero offset and is already in place.
            for (int a = 2; a < count; ++a)  // at most four corners: insertion order is enough
                for (int b = a; b > 1 && angles[b - 1] > angles[b]; --b) std::swap(angles[b - 1], angles[b]);
            angles[count++] = sweep;
            const glm::vec2 centre{0.5f, 0.5f};
            for (int k = 0; k + 1 < count; ++k) {
                const glm::vec2 a = SquareEdge(start + dir * angles[k]);
                const glm::vec2 b = SquareEdge(start + dir * angles[k + 1]);
                // Counter-clockwise winding either way, for consistency with the rectangles.
                if (dir > 0)
                    out.insert(out.end(), {centre, a, b});
                else
                    out.insert(out.end(), {centre, b, a});
            }
            return;
        }
    }
}

void UiBatcher::Use(TextureId texture) {
    const auto first = std::uint32_t(vertices.size());
    if (batches.empty() || batches.back().texture != texture) {
        // A batch whose triangles were all clipped away is given the new texture instead of being
        // left behind empty, so only the last batch can ever have a count of zero.
        if (!batches.empty() && batches.back().count == 0) {
            batches.back().texture = texture;
            batches.back().first = first;
        } else {
            batches.push_back({texture, first, 0});
        }
    }
}

void UiBatcher::Emit(const Corner (&tri)[3], const glm::vec4& clip, glm::u8vec4 colour) {
    auto inside = [&](const glm::vec2& p) {
        return p.x >= clip.x && p.y >= clip.y && p.x <= clip.z && p.y <= clip.w;
    };
    auto push = [&](const Corner& c) { vertices.push_back({c.position, c.uv, colour}); };
    // The clip rectangle is convex, so a triangle with all three corners inside lies wholly inside
    // and needs no cutting.
    if (inside(tri[0].position) && inside(tri[1].position) && inside(tri[2].position)) {
        push(tri[0]), push(tri[1]), push(tri[2]);
        batches.back().count += 3;
        return;
    }
    // Sutherland-Hodgman against the four edges; attributes follow the cut linearly.
    Corner bufA[9], bufB[9];
    int n = 3;
    std::copy(std::begin(tri), std::end(tri), bufA);
    Corner* in = bufA;
    Corner* out = bufB;
    for (int edge = 0; edge < 4 && n > 0; ++edge) {
        // Signed distance to the current edge, zero or positive on the side that is kept.
        auto dist = [&](const Corner& c) {
            switch (edge) {
                case 0:
                    return c.position.x - clip.x;
                case 1:
                    return clip.z - c.position.x;
                case 2:
                    return c.position.y - clip.y;
                default:
                    return clip.w - c.position.y;
            }
        };
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const Corner& a = in[i];
            const Corner& b = in[(i + 1) % n];
            const float da = dist(a), db = dist(b);
            if (da >= 0) out[m++] = a;
            if ((da >= 0) != (db >= 0)) {
                // The signs differ here, so the divisor cannot be zero. With da = 3 and db = -1, t
                // is 0.75 and the new corner lies three quarters of the way from a to b.
                const float t = da / (da - db);
                out[m++] = {glm::mix(a.position, b.position, t), glm::mix(a.uv, b.uv, t)};
            }
        }
        n = m;
        std::swap(in, out);
    }
    // The loop above swaps after each edge, so `in` holds the final polygon. It is convex and can
    // be drawn as a fan of n - 2 triangles around its first corner.
    for (int i = 1; i + 1 < n; ++i) {
        push(in[0]), push(in[i]), push(in[i + 1]);
        batches.back().count += 3;
    }
}

void UiBatcher::AddQuad(const UiQuad& quad, const glm::vec2& whiteUv) {
    // Written as negated comparisons so that NaN bounds are rejected along with empty and inverted
    // ones.
    if (!(quad.max.x > quad.min.x) || !(quad.max.y > quad.min.y) || quad.colour.a <= 0.0f) return;
    scratch.clear();
    FillTriangles(quad, scratch);
    if (scratch.empty()) return;
    // Comes after the early returns, so an image that shows nothing does not split the batch
    // around it.
    Use(quad.texture == 0 ? kAtlasTexture : quad.texture);
    const glm::vec2 size = quad.max - quad.min;
    const glm::vec2 pivot = quad.min + size * quad.pivot;
    const float angle = glm::radians(quad.rotation);
    const float c = std::cos(angle), s = std::sin(angle);
    const glm::u8vec4 colour = ToBytes(quad.colour);
    for (size_t i = 0; i + 2 < scratch.size(); i += 3) {
        Corner tri[3];
        for (int k = 0; k < 3; ++k) {
            const glm::vec2 st = scratch[i + size_t(k)];
            // The same st drives position and UV, so a partial fill crops the picture instead of
            // squeezing it: a horizontal fill of 0.25 shows the left quarter of the image at its
            // normal scale.
            tri[k].position = Rotate(quad.min + size * st, pivot, c, s);
            tri[k].uv = quad.texture == 0 ? whiteUv
                                          : glm::vec2(glm::mix(quad.uv.x, quad.uv.z, st.x),
                                                      glm::mix(quad.uv.y, quad.uv.w, st.y));
        }
        Emit(tri, quad.clip, colour);
    }
}

void UiBatcher::AddText(const UiText& text, GlyphAtlas& atlas, float pixelsPerUnit) {
    const TextLayoutResult layout = TextLayout::Layout(text, atlas, pixelsPerUnit);
    if (layout.quads.empty()) return;
    Use(kAtlasTexture);
    // The pivot is a fraction of the label's rectangle, and every glyph turns around that one
    // point, so a rotated label stays in line.
    const glm::vec2 pivot = text.min + (text.max - text.min) * text.pivot;
    const float angle = glm::radians(text.rotation);
    const float c = std::cos(angle), s = std::sin(angle);
    for (const GlyphQuad& q : layout.quads) {
        if (q.colour.a <= 0.0f) continue;
        const glm::u8vec4 colour = ToBytes(q.colour);
        // Atlas rows run top-down, so the glyph's top edge takes uvMin.y.
        const Corner bl{Rotate(q.min, pivot, c, s), {q.uvMin.x, q.uvMax.y}};
        const Corner br{Rotate({q.max.x, q.min.y}, pivot, c, s), {q.uvMax.x, q.uvMax.y}};
        const Corner tr{Rotate({q.max.x + q.slant, q.max.y}, pivot, c, s), {q.uvMax.x, q.uvMin.y}};
        const Corner tl{Rotate({q.min.x + q.slant, q.max.y}, pivot, c, s), {q.uvMin.x, q.uvMin.y}};
        const Corner t0[3] = {bl, br, tr}, t1[3] = {bl, tr, tl};
        Emit(t0, text.clip, colour);
        Emit(t1, text.clip, colour);
        ++glyphs;
    }
}

void UiBatcher::Build(const DrawList& list, GlyphAtlas& atlas, float pixelsPerUnit) {
    // If the atlas has to be emptied part-way, quads laid out before hold stale UVs: start again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::uint32_t generation = atlas.Generation();
        vertices.clear();
        batches.clear();
        glyphs = 0;
        for (const DrawList::UiItem& item : list.uiOrder) {
            if (item.isText) {
                if (item.index < list.uiTexts.size()) AddText(list.uiTexts[item.index], atlas, pixelsPerUnit);
            } else if (item.index < list.uiQuads.size()) {
                AddQuad(list.uiQuads[item.index], atlas.WhiteUv());
            }
        }
        // A trailing batch stays empty when everything after the last texture change was clipped
        // away.
        if (!batches.empty() && batches.back().count == 0) batches.pop_back();
        if (atlas.Generation() == generation) break;
    }
}

}  // namespace engine
