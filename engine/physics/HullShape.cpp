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

#if defined(__SSE2__)
namespace {

constexpr float kNoIndex = 1e9f;  // above any point's index

int Found(float index, int n) {
    const int i = static_cast<int>(index);
    return i >= 0 && i < n ? i : 0;
}

// The lowest index among the lanes holding the largest product (all four lanes get the answer).
float FirstOfBest(__m128 best, __m128 bestIndex) {
    __m128 most = _mm_max_ps(best, _mm_shuffle_ps(best, best, _MM_SHUFFLE(1, 0, 3, 2)));
    most = _mm_max_ps(most, _mm_shuffle_ps(most, most, _MM_SHUFFLE(2, 3, 0, 1)));
    const __m128 tied = _mm_cmpeq_ps(best, most);
    __m128 index = _mm_or_ps(_mm_and_ps(tied, bestIndex), _mm_andnot_ps(tied, _mm_set1_ps(kNoIndex)));
    index = _mm_min_ps(index, _mm_shuffle_ps(index, index, _MM_SHUFFLE(1, 0, 3, 2)));
    index = _mm_min_ps(index, _mm_shuffle_ps(index, index, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtss_f32(index);
}

}  // namespace
#endif

int HullShape::Farthest(const btVector3& d) const {
    const int n = getNumPoints();
#if defined(__SSE2__)
    const __m128 dx = _mm_set1_ps(d.x()), dy = _mm_set1_ps(d.y()), dz = _mm_set1_ps(d.z());
    __m128 best = _mm_set1_ps(-std::numeric_limits<float>::infinity());
    __m128 bestIndex = _mm_set1_ps(-1);
    __m128 index = _mm_setr_ps(0, 1, 2, 3);
    const __m128 four = _mm_set1_ps(4);
    for (size_t i = 0; i < xs_.size(); i += 4) {
        // x·dx + y·dy + z·dz, summed left to right as btVector3::dot does.
        const __m128 dot = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_loadu_ps(&xs_[i]), dx),
                                                 _mm_mul_ps(_mm_loadu_ps(&ys_[i]), dy)),
                                      _mm_mul_ps(_mm_loadu_ps(&zs_[i]), dz));
        const __m128 more = _mm_cmpgt_ps(dot, best);  // strictly: the first of equals stays
        best = _mm_max_ps(dot, best);                  // as `more` picks; no number keeps best
        bestIndex = _mm_or_ps(_mm_and_ps(more, index), _mm_andnot_ps(more, bestIndex));
        index = _mm_add_ps(index, four);
    }
    return Found(FirstOfBest(best, bestIndex), n);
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
