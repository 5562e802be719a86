#pragma once
// The file operations behind the file-access family, on paths that the
// scopes admitted. Each throws FileFailure with the text the page receives.

#include "core/bytes.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qvn::services {

class FileFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/** "cannot <what> <path>: <the system's reason>". */
std::string file_failure_text(std::string_view what, const std::filesystem::path& path, int error_number);

/**
 * What the scopes say of the real path of what an operation opened: each
 * operation opens first (a file, or the folder a name lies in), asks this of
 * the opened descriptor's real path and works only through that descriptor,
 * so a file swapped for a link after the path check is never used.
 */
struct Admit {
    std::function<bool(const std::filesystem::path& real)> test; // empty: everything
    std::string refusal;                                          // the failure's text when refused
    bool operator()(const std::filesystem::path& real) const { return !test || test(real); }
    static const Admit& any();
};

/** The whole file. */
Bytes read_file(const std::filesystem::path& path, const Admit& admit = Admit::any());
/**
 * An open descriptor on a regular file, for reading, and its size. Opened
 * without blocking, so a FIFO or a device named like a document fails at
 * once ("not a regular file") instead of waiting forever.
 */
int open_for_reading(const std::filesystem::path& path, std::uint64_t& size, const Admit& admit = Admit::any());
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

/**
 * New content for a file that takes the target's place whole or not at all:
 * it is written into a temporary file beside the target
 * (`temporary_name`), which commit() flushes to disk and renames
 * over it. Where the folder takes no new file (but the file is writable), the
 * target itself is written without being cut first, and commit() cuts it to
 * what was written. Without commit() the target stays as it was. A link as
 * target is followed to the file it leads to.
 */
class Replacement {
public:
    /**
     * With `new_directly`, a target that does not exist yet (a save's own
     * temporary file) is written under its own name, removed again without
     * commit(), and commit() leaves flushing its name into the folder to the
     * rename that follows.
     */
    Replacement(const std::filesystem::path& target, std::string_view what, const Admit& admit,
                std::optional<unsigned> mode = std::nullopt, bool new_directly = false);
    ~Replacement();
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    /** Where the bytes go, from offset 0. */
    int fd() const { return file_; }
    /**
     * Flushes what was written through fd() (or a duplicate of it) and puts it
     * in the target's place. Without `flush`, only a target written directly
     * (`new_directly`) is kept as written, unflushed: more of it follows.
     */
    void commit(bool flush = true);

private:
    void discard() noexcept;
    int dir_ = -1;
    int file_ = -1;
    std::string name_, tmp_;
    bool in_place_ = false;
    bool direct_ = false;
    bool done_ = false;
    std::filesystem::path shown_;
    std::string what_;
};

/** Writes exactly these bytes in the file's place (a Replacement), on disk when it returns. */
void write_file(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size,
                const Admit& admit = Admit::any());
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
/**
 * An open descriptor on an existing regular file of exactly `size` bytes, for
 * writing more of it from there (its offset is at the end): a file written
 * in several calls. Any other size fails ("... is not N bytes long"), so a
 * call can only go on with a file, never overwrite or skip part of it.
 */
int open_for_appending(const std::filesystem::path& path, std::uint64_t size, const Admit& admit = Admit::any());
/** Flushes what was written to the open file `fd` (of `path`) to disk. */
void flush_to_disk(int fd, const std::filesystem::path& path);
bool path_exists(const std::filesystem::path& path);
/** Creates the folder; with `recursive` its missing parents too, and an existing folder is no failure. */
void create_folder(const std::filesystem::path& path, bool recursive);
/**
 * Copies a file's bytes over the target, replacing it whole (a
 * Replacement): a copy that fails leaves the target as it was.
 */
void copy_file_over(const std::filesystem::path& from, const std::filesystem::path& to,
                    const Admit& admit_from = Admit::any(), const Admit& admit_to = Admit::any());
/**
 * Makes the target another name of the source's file (a hard link), taking
 * the target's place whole (a link beside it renamed over it), with the
 * file's bytes flushed to disk as a copy's would be. False, and nothing
 * changed, where the file system has no such links (or refuses this one):
 * the caller copies instead. Only for a source that is never written in
 * place afterwards, or the target would change with it.
 */
/**
 * The file a rename took the place of, still open. Freeing a large file's
 * blocks takes about a tenth of a second per 300 MB, and a rename that drops
 * a file's last name does it holding its folder's lock, which stalls every
 * new name in that folder meanwhile (a save's temporary file): held here,
 * the blocks are freed when this ends, outside the lock (a path-only
 * descriptor: whatever lay under the name is never opened).
 */
class ReplacedFile {
public:
    ReplacedFile() = default;
    explicit ReplacedFile(int fd) : fd_(fd) {}
    ~ReplacedFile();
    ReplacedFile(ReplacedFile&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    ReplacedFile& operator=(ReplacedFile&& o) noexcept;
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

bool link_file_over(const std::filesystem::path& from, const std::filesystem::path& to, const Admit& admit_from,
                    const Admit& admit_to, ReplacedFile* replaced = nullptr);
/** Moves a file, replacing an existing target; the folders' new entries are on disk when it returns. */
[[nodiscard]] ReplacedFile rename_file(const std::filesystem::path& from, const std::filesystem::path& to,
                                       const Admit& admit_from = Admit::any(), const Admit& admit_to = Admit::any());
/** Deletes a file (never a folder). */
void remove_file(const std::filesystem::path& path, const Admit& admit = Admit::any());

/** "<target>.tmp-<milliseconds>", the temporary name beside a target. */
std::filesystem::path temporary_beside(const std::filesystem::path& target, std::int64_t now_ms);

/**
 * Replaces the target whole or not at all: writes a temporary file beside it,
 * flushes it to disk, renames it over the target and flushes the folder. The
 * temporary file is removed when any step fails.
 */
void write_file_atomically(const std::filesystem::path& target, std::string_view data, std::int64_t now_ms);

std::int64_t now_ms();

/** "<file>.damaged-<ms>", the name a damaged file is kept under (a counter added when taken). */
std::filesystem::path set_aside_name(const std::filesystem::path& file, std::int64_t ms, int attempt = 0);

/**
 * Renames a damaged file out of the way, never over another file, so that a
 * fresh one can take its name while the damaged one stays for whoever wants
 * to look at it; the new name. Fails with "cannot <what> <file>: …".
 */
std::filesystem::path set_aside_file(const std::filesystem::path& file, std::string_view what,
                                     const Admit& admit = Admit::any());

} // namespace qvn::services
