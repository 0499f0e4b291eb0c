#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace AccountService
{
// Key order is kept as written, so replies read the way the game's own JSON writer lays them out.
using FJson = nlohmann::ordered_json;

// Deeper bodies are refused before parsing: nothing the game sends nests more than a few levels, and storing
// an arbitrarily deep checkpoint would make every later reply that carries it recurse that deep.
constexpr int MaxJsonDepth = 32;

// The body as a JSON object, or nothing for text that is not one (malformed, another type, too deep).
std::optional<FJson> ParseJsonObject(std::string_view Text);

// A member read only when it has exactly the expected JSON type.
std::optional<std::string> StringField(const FJson& Object, std::string_view Key);
std::optional<bool> BoolField(const FJson& Object, std::string_view Key);
std::optional<double> NumberField(const FJson& Object, std::string_view Key);

// A number with no fractional part inside [Min, Max]; the game's writer may print integers as 3 or 3.0.
std::optional<int64_t> IntegralField(const FJson& Object, std::string_view Key, int64_t Min, int64_t Max);
} // namespace AccountService
