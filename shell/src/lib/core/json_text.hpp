#pragma once
// JSON from outside the program (page requests, files on disk). Copying,
// comparing or writing out a parsed value walks it recursively, so a deeply
// nested one overflows the stack: nesting is measured on the text, before
// anything is parsed, and refused past the limit.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qvn {

/** How deep arrays and objects may nest in any JSON the shell takes in (the outermost counts as one). */
inline constexpr std::size_t kMaxJsonDepth = 256;

/** Whether the JSON text opens more than `limit` arrays or objects inside each other (strings skipped). */
bool nested_deeper_than(std::string_view json_text, std::size_t limit);

/** A parsed value, or why there is none. */
struct BoundedJson {
    std::optional<nlohmann::json> value;
    /** When there is no value: "it is nested deeper than 256 levels", "it is not valid JSON (…)". */
    std::string problem;
};

/** Parses the text unless it nests deeper than `max_depth`. */
BoundedJson parse_bounded_json(std::string_view text, std::size_t max_depth = kMaxJsonDepth);

} // namespace qvn
