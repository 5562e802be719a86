#include "core/json_text.hpp"

namespace qvn {

bool nested_deeper_than(std::string_view t, std::size_t limit) {
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (in_string) {
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

BoundedJson parse_bounded_json(std::string_view text, std::size_t max_depth) {
    BoundedJson out;
    if (nested_deeper_than(text, max_depth)) {
        out.problem = "it is nested deeper than " + std::to_string(max_depth) + " levels";
        return out;
    }
    try {
        out.value = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        out.problem = "it is not valid JSON (byte " + std::to_string(e.byte) + ")";
    } catch (const nlohmann::json::exception&) {
        out.problem = "it is not valid JSON"; // a number out of range, say
    }
    return out;
}

} // namespace qvn
