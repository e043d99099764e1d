#pragma once
// Reading field values from template JSON and writing them to the world dump.

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Field.h"

namespace engine {

// Parses `value` into the field (references excepted: they are resolved by path after the whole
// document exists). Returns an empty string on success, else what was wrong.
std::string ReadFieldValue(const FieldType& type, void* ptr, const nlohmann::json& value);

// Values as the dump writes them; floats rounded to 4 decimals so dumps read and diff well.
nlohmann::ordered_json WriteFieldValue(const FieldType& type, const void* ptr);
double RoundForDump(double v);
nlohmann::ordered_json DumpVec(const float* v, int n);

}  // namespace engine
