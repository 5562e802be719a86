#pragma once
// Reading files for the page: whole, as an open descriptor, as text, or one
// stretch with the stamps that tell one version of the file from another.

#include "core/bytes.hpp"
#include "core/unique_fd.hpp"
#include "services/file_failure.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace qvn::services {

/** The whole file. */
Bytes read_file(const std::filesystem::path& path, const Admit& admit = Admit::any());
/**
 * An open descriptor on a regular file, for reading, and its size. Opened
 * without blocking, so a FIFO or a device named like a document fails at
 * once ("not a regular file") instead of waiting forever.
 */
UniqueFd open_for_reading(const std::filesystem::path& path, std::uint64_t& size, const Admit& admit = Admit::any());
/** A stretch of a file and what tells this version of the file from another. */
struct FileRange {
    Bytes bytes;                    // at most the length asked for, from the offset; fewer at the file's end
    std::uint64_t size = 0;         // the whole file's size
    std::uint64_t stamp = 0;        // changes when the file is written, resized or replaced
    std::uint64_t change_stamp = 0; // changes with the stamp and with the file's status alone (mode, attributes)
};
/**
 * `length` bytes from `offset` (fewer at the end), checked as open_for_reading
 * checks; fails when the file changes while the stretch is read.
 */
FileRange read_file_range(const std::filesystem::path& path, std::uint64_t offset, std::uint64_t length,
                          const Admit& admit = Admit::any());
/** The head of a ranged file_read's answer: size, stamp and change stamp. */
inline constexpr std::size_t kRangedHeadBytes = 24;
/** A stretch as a ranged file_read answers it: size, stamp and change stamp (8 bytes each, little-endian), then the bytes. */
Bytes ranged_answer(const FileRange& range);
/** The largest file read_text_file reads; the program's own snapshot stays far below it. */
inline constexpr std::uint64_t kMaxTextFileBytes = 128u << 20;
/** The whole file as UTF-8 text; a file that is not UTF-8, or larger than kMaxTextFileBytes, fails. */
std::string read_text_file(const std::filesystem::path& path, const Admit& admit = Admit::any());

} // namespace qvn::services
