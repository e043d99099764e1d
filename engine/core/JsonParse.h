#pragma once
// One way in for every JSON document the engine reads (templates, scenes, settings, animators,
// materials, script lines): whatever is wrong with the text comes back as an error message,
// never as an exception or a stack overflow.

#include <nlohmann/json.hpp>
#include <string>

namespace engine {

// Arrays and objects nested deeper than this are bad data. Real documents stay far below it
// (a level is about a dozen levels deep); the limit keeps every reader that walks a document
// recursively well inside its stack.
constexpr int kMaxJsonDepth = 200;

// Parses `text` into `out`. On failure `out` is null and the message says what is wrong:
// "malformed JSON: ...", "a number too large ...", "nested deeper than 200 levels ...".
bool ParseJson(const std::string& text, nlohmann::json& out, std::string& error);

// The integer in `v` when it is a whole number (integer or float) within [lo, hi].
bool JsonInt(const nlohmann::json& v, long long lo, long long hi, long long& out);

}  // namespace engine
