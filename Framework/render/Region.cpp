/*
 * Reads the "Region" property text into a vertex list and answers inside tests and random inside
 * points against it. Region::Resolve parses the text again each time the property has changed.
 * HitTest maps a screen point through the inverse world matrix and then applies the crossing count
 * in PolygonContains. RandomPoint samples the polygon's bounding box. The free functions take any
 * vertex list, so the widget only passes its own vertices on.
 */
#include "render/Region.h"

#include "core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

bool ParsePolygon(const char* text, std::vector<Vec2>& out, const char** problem) {
    out.clear();
    if (problem) {
        *problem = nullptr;
    }
    if (!text) {
        return true;
    }
    // `pending` holds the x of an unfinished pair, and `havePending` flips with every number read;
    // after "1,2,3" it is still true, and the text is refused as odd.
    float pending = 0.0f;
    bool havePending = false;
    const char* cursor = text;
    while (true) {
        while (*cursor == ' ' || *cursor == '\t') {
            ++cursor;
        }
        const char* end = std::strchr(cursor, ',');
        const size_t length = end ? static_cast<size_t>(end - cursor) : std::strlen(cursor);
        // Traces: "" stops here with `out` empty, and so does "1,2," once the cursor passes the
        // last comma; "1,2,3," reaches the same point with an x pending and falls through to the
        // pairing error below.
        if (length == 0 && !end && !havePending) {
            return true; // the text is used up (an empty text, or a trailing comma)
        }
        char item[64];
        // The buffer keeps one byte for the terminator, so an item may be at most 63 characters
        // long.
        if (length >= sizeof item) {
            if (problem) {
                *problem = "a number is too long";
            }
            return false;
        }
        std::memcpy(item, cursor, length);
        item[length] = '\0';
        char* parsedEnd = nullptr;
        const float value = std::strtof(item, &parsedEnd);
        while (parsedEnd && (*parsedEnd == ' ' || *parsedEnd == '\t')) {
            ++parsedEnd;
        }
        // An empty item between two commas, as in "1,,2", counts as not a number. strtof also
        // accepts "inf" and "nan", which isfinite then refuses.
        if (length == 0 || parsedEnd == item || *parsedEnd != '\0' || !std::isfinite(value)) {
            if (problem) {
                *problem =
                    length == 0 && !end ? "the numbers do not come in pairs" : "an item is not a number";
            }
            return false;
        }
        if (havePending) {
            out.push_back(Vec2{pending, value});
        } else {
            pending = value;
        }
        havePending = !havePending;
        if (!end) {
            break;
        }
        cursor = end + 1;
    }
    if (havePending) {
        if (problem) {
            *problem = "the numbers do not come in pairs";
        }
        return false;
    }
    return true;
}

Region::Region() {
    Name.SetFirstString("NewRegion");
    DeclareString("Region", RegionText, 1, this, "");
    Color.flags &= ~Var::kSaved;
}

bool Region::Resolve() {
    if (RegionText.IsChanged()) {
        const char* problem = nullptr;
        // On failure `vertices` holds the pairs read before the fault. Nothing in this file clears
        // `reportedBadText`, so only the region's first bad text is logged.
        if (!ParsePolygon(RegionText.FirstString().CStr(), vertices, &problem) && !reportedBadText) {
            LogFormat("Region %s: the polygon \"%s\" does not parse (%s); %zu vertices kept", GetName(),
                      RegionText.FirstString().CStr(), problem, vertices.size());
            reportedBadText = true;
        }
    }
    return Widget::Resolve();
}

bool Region::ContainsLocal(const Vec2& point) const {
    return PolygonContains(vertices, point);
}

bool PolygonContains(const std::vector<Vec2>& vertices, const Vec2& point) {
    const size_t count = vertices.size();
    if (count < 3) {
        return false;
    }
    // An edge counts when point.y lies in (lower y, upper y] and the point is at or left of the
    // edge's x at that height; horizontal edges never count. On the square
    // (0,0),(10,0),(10,10),(0,10), the point (5,10) crosses only the right edge, giving 1, so it
    // is inside; (5,0) crosses none, so it is outside.
    int crossings = 0;
    for (size_t i = 0; i < count; ++i) {
        const Vec2& a = vertices[i];
        const Vec2& b = vertices[(i + 1) % count];
        // `a.y != b.y` is tested before the division, so the short-circuit keeps a zero
        // denominator from being reached.
        if (point.y > std::min(a.y, b.y) && point.y <= std::max(a.y, b.y) && point.x <= std::max(a.x, b.x) &&
            a.y != b.y && (a.x == b.x || point.x <= a.x + (b.x - a.x) * (point.y - a.y) / (b.y - a.y))) {
            ++crossings;
        }
    }
    return (crossings & 1) != 0;
}

bool Region::HitTest(const Vec2& point) {
    if (vertices.size() < 3) {
        return false;
    }
    // A region squashed flat (a scale of 0) covers no point, as a sprite's picture does not.
    Matrix4 inverse;
    return WorldMatrix().Invert(inverse) && ContainsLocal(inverse.TransformPoint(point));
}

bool Region::RandomPoint(Vec3& out) const {
    return PolygonRandomPoint(vertices, out);
}

bool PolygonRandomPoint(const std::vector<Vec2>& vertices, Vec3& out) {
    if (vertices.empty()) {
        return false;
    }
    Vec2 low = vertices[0];
    Vec2 high = vertices[0];
    for (const Vec2& v : vertices) {
        low.x = std::min(low.x, v.x);
        low.y = std::min(low.y, v.y);
        high.x = std::max(high.x, v.x);
        high.y = std::max(high.y, v.y);
    }
    // Whole-pixel spans; a box too large for an int is no spawn area.
    const float spanX = std::trunc(high.x - low.x);
    const float spanY = std::trunc(high.y - low.y);
    if (spanX < 1.0f || spanY < 1.0f || spanX > 1.0e9f || spanY > 1.0e9f) {
        return false;
    }
    // A thin or sparse polygon may miss on all 100 tries, and then the call returns false.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const Vec2 candidate{float(std::rand() % int(spanX)) + low.x,
                             float(std::rand() % int(spanY)) + low.y};
        if (PolygonContains(vertices, candidate)) {
            out = Vec3{candidate.x, candidate.y, 0.0f};
            return true;
        }
    }
    return false;
}
