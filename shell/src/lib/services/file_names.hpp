#pragma once
// Names the file operations make beside a target, and what they say of a
// name the disk refuses.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qvn::services {

/** The longest file name, in bytes, that the common disks take (ext4, exFAT's 255 characters, and most others). */
inline constexpr std::size_t kNameMaxBytes = 255;

/**
 * The name of a temporary file beside `name`: "<name>.tmp-<ms>-<16 hex digits
 * of random>" where that fits in kNameMaxBytes, else a short hidden name,
 * ".qvn-<16 hex digits>.tmp-<ms>", which fits whatever the target's name is.
 */
std::string temporary_name(std::string_view name, std::int64_t ms, std::uint64_t random);

/**
 * The characters of `name` that exFAT and FAT disks (USB sticks, memory
 * cards) refuse in a file name, each once, in the order : ? " * < > | \ ;
 * empty when it holds none.
 */
std::string refused_characters(std::string_view name);

/**
 * "cannot <what> <path>: this disk does not allow the characters <chars> in file names …",
 * the failure when a folder that exists refuses to take `name`.
 */
std::string refused_name_text(std::string_view what, const std::string& path, std::string_view chars);

/**
 * The failure when the opened folder `dir` would not take the new `name`
 * because of its characters: the system's answer (ENOENT, EINVAL from a
 * folder that is still there) to a name holding refused characters can
 * only mean that. Nothing for any other failure, which keeps its own text.
 */
std::optional<std::string> refused_name_failure(std::string_view what, const std::string& path, std::string_view name,
                                                int dir, int error_number);

} // namespace qvn::services
