#include "engine/physics/HullShape.h"

#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::physics_detail {

HullShape::HullShape(const std::vector<btVector3>& points) {
    m_shapeType = CUSTOM_POLYHEDRAL_SHAPE_TYPE;
    for (const btVector3& p : points) addPoint(p, false);
    recalcLocalAabb();
    const size_t padded = (points.size() + 3) / 4 * 4;
    xs_.reserve(padded);
    ys_.reserve(padded);
    zs_.reserve(padded);
    for (size_t i = 0; i < padded; ++i) {
        const btVector3& p = points.empty() ? btVector3(0, 0, 0) : points[i < points.size() ? i : 0];
        xs_.push_back(p.x());
        ys_.push_back(p.y());
        zs_.push_back(p.z());
    }
}

int HullShape::Farthest(const btVector3& d) const {
    const int n = getNumPoints();
#if defined(__SSE2__)
    const __m128 dx = _mm_set1_ps(d.x()), dy = _mm_set1_ps(d.y()), dz = _mm_set1_ps(d.z());
    __m128 best = _mm_set1_ps(-std::numeric_limits<float>::infinity());
    __m128i bestIndex = _mm_set1_epi32(-1);
    __m128i index = _mm_setr_epi32(0, 1, 2, 3);
    const __m128i four = _mm_set1_epi32(4);
    for (size_t i = 0; i < xs_.size(); i += 4) {
        // x·dx + y·dy + z·dz, summed left to right as btVector3::dot does.
        const __m128 dot = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_loadu_ps(&xs_[i]), dx),
                                                 _mm_mul_ps(_mm_loadu_ps(&ys_[i]), dy)),
                                      _mm_mul_ps(_mm_loadu_ps(&zs_[i]), dz));
        const __m128 more = _mm_cmpgt_ps(dot, best);  // strictly: the first of equals stays
        best = _mm_or_ps(_mm_and_ps(more, dot), _mm_andnot_ps(more, best));
        const __m128i m = _mm_castps_si128(more);
        bestIndex = _mm_or_si128(_mm_and_si128(m, index), _mm_andnot_si128(m, bestIndex));
        index = _mm_add_epi32(index, four);
    }
    alignas(16) float value[4];
    alignas(16) int at[4];
    _mm_store_ps(value, best);
    _mm_store_si128(reinterpret_cast<__m128i*>(at), bestIndex);
    int found = -1;
    float most = -std::numeric_limits<float>::infinity();
    for (int lane = 0; lane < 4; ++lane) {
        if (at[lane] < 0) continue;
        if (found < 0 || value[lane] > most || (value[lane] == most && at[lane] < found)) {
            found = at[lane];
            most = value[lane];
        }
    }
    return found >= 0 && found < n ? found : 0;
#else
    float most = -std::numeric_limits<float>::infinity();
    int found = -1;
    for (int i = 0; i < n; ++i) {
        const float dot = xs_[i] * d.x() + ys_[i] * d.y() + zs_[i] * d.z();
        if (dot > most) {
            most = dot;
            found = i;
        }
    }
    return found >= 0 ? found : 0;
#endif
}

btVector3 HullShape::localGetSupportingVertexWithoutMargin(const btVector3& direction) const {
    if (getNumPoints() == 0) return btVector3(0, 0, 0);
    // Scaled as Bullet does: the direction times the scale, then the point found times the scale.
    return getUnscaledPoints()[Farthest(direction * m_localScaling)] * m_localScaling;
}

}  // namespace engine::physics_detail
