#pragma once
// A file put together from the page's bytes and ranges of another file (the
// photos a save takes from the show it was read from), each range checked
// against its CRC-32 as it is copied.

#include "services/file_failure.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qvn::services {

/**
 * One piece of a file assembled by `write_pieces`: the next `length` bytes of
 * the body, or (`from_source`) `length` bytes of the source file at `at`,
 * whose CRC-32 must be `crc`.
 */
struct Piece {
    bool from_source = false;
    std::uint64_t at = 0;
    std::uint64_t length = 0;
    std::uint32_t crc = 0;
};
/** The failure when a source range no longer holds the bytes the page knows ("... are not the ones expected"). */
std::string changed_source_text(const std::filesystem::path& target, const std::filesystem::path& source);
/**
 * The failure when the source cannot be opened or read at all (gone, its
 * folder renamed, its disk unmounted): "... the bytes of S cannot be copied:
 * <cause>". The page then writes the photos from the bytes it holds.
 */
std::string unreadable_source_text(const std::filesystem::path& target, const std::string& source, std::string_view cause);
/**
 * Writes the pieces in order into `out` (from its current offset): body
 * pieces from `body`, which they must use up exactly, source pieces read
 * from `source_fd` and checked against their CRC-32. A source range that is
 * short or whose checksum differs fails with `changed_source_text`, as does
 * a source that is the very file being written; one that cannot be read
 * fails with `unreadable_source_text`. Failures name `target`.
 */
void write_pieces(int out, const std::filesystem::path& target, const std::uint8_t* body, std::size_t body_size,
                  int source_fd, const std::filesystem::path& source, const std::vector<Piece>& pieces);
/**
 * The same with the body as the first `body_size` bytes of the descriptor
 * `body_fd` (the page's bytes in a memory file), copied by the kernel from
 * there: mapping it costs a page fault per 4 KiB, several times the copy.
 */
void write_pieces_from_fd(int out, const std::filesystem::path& target, int body_fd, std::size_t body_size,
                          int source_fd, const std::filesystem::path& source, const std::vector<Piece>& pieces);

} // namespace qvn::services
