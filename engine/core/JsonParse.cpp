/*
 * Reads JSON text and turns the parser's exceptions into messages, and converts parsed numbers to
 * range-checked integers. ParseJson() has TooDeep() scan the raw bytes first, and only text that
 * passes reaches the nlohmann parser. JsonInt() works on a value already parsed and treats
 * unsigned, signed and floating numbers separately.
 */
#include "engine/core/JsonParse.h"

#include <cmath>

namespace engine {

namespace {

// Depth of the deepest array or object, counted outside strings. Checked before parsing, so a
// hostile document costs one pass over its bytes and nothing else.
bool TooDeep(const std::string& text, size_t& where) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // An escape covers one character: in "a\"[" the quote does not end the string, so the
        // bracket is not counted.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Level 200 passes; opening level 201 ends the scan.
            if (++depth > kMaxJsonDepth) {
                where = i;
                return true;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

}  // namespace

bool ParseJson(const std::string& text, nlohmann::json& out, std::string& error) {
    out = nullptr;
    size_t where = 0;
    if (TooDeep(text, where)) {
        error = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels (at byte " + std::to_string(where) +
                ")";
        return false;
    }
    // out_of_range derives from the library's general exception, so it has to be caught first;
    // 1e999 ends up there.
    try {
        out = nlohmann::json::parse(text);
        return true;
    } catch (const nlohmann::json::out_of_range& e) {
        error = std::string("a number too large to read: ") + e.what();
    } catch (const nlohmann::json::exception& e) {
        error = std::string("malformed JSON: ") + e.what();
    }
    out = nullptr;
    return false;
}

// Use out only after a true result, since an integer outside the range may already be stored in
// it. 3.0 gives 3, while 2.5 is refused.
bool JsonInt(const nlohmann::json& v, long long lo, long long hi, long long& out) {
    // Must come before the next test, because is_number_integer() is true for unsigned values too.
    if (v.is_number_unsigned()) {
        const auto u = v.get<unsigned long long>();
        // A negative hi is refused first: cast to unsigned, -1 would become the largest value and
        // let every number through.
        if (hi < 0 || u > static_cast<unsigned long long>(hi)) return false;
        out = static_cast<long long>(u);
        return out >= lo;
    }
    if (v.is_number_integer()) {
        out = v.get<long long>();
        return out >= lo && out <= hi;
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // 2^63 itself passes a comparison with LLONG_MAX turned double, so it is refused first.
        constexpr double kTwo63 = 9223372036854775808.0;
        if (!std::isfinite(d) || std::floor(d) != d || d >= kTwo63 || d < -kTwo63 || d < static_cast<double>(lo) ||
            d > static_cast<double>(hi))
            return false;
        out = static_cast<long long>(d);
        return true;
    }
    return false;
}

}  // namespace engine
