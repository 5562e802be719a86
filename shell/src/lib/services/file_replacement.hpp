#pragma once
// The one writer that replaces a file whole or not at all: a new file beside
// the target, opened relative to the judged folder with a random name
// (O_EXCL, O_NOFOLLOW), flushed and renamed over it. Every write of the
// shell goes through it: the page's files, copies, and the settings file.

#include "core/unique_fd.hpp"
#include "services/file_failure.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qvn::services {

struct ReplaceOptions {
    /** The new file's mode; without it the old file's, or 0666 (less the umask) for a new one. */
    std::optional<unsigned> mode;
    /**
     * A target that does not exist yet (a save's own temporary file) is
     * written under its own name, removed again without commit(), and
     * commit() leaves flushing its name into the folder to the rename that
     * follows.
     */
    bool new_directly = false;
    /**
     * A link as target: followed to the file it leads to (a document the
     * scopes judged through its link), or, without it, replaced itself as a
     * rename would (a file of the program's own, whose link leads nobody
     * knows where).
     */
    bool follow_link = true;

    /** A save's own temporary file: written under its own name. */
    static ReplaceOptions new_file() {
        ReplaceOptions o;
        o.new_directly = true;
        return o;
    }
    /** A copy of another file, with its mode. */
    static ReplaceOptions with_mode(unsigned mode) {
        ReplaceOptions o;
        o.mode = mode;
        return o;
    }
    /** A file of the program's own (the settings file): this mode, and a link at its name replaced, not followed. */
    static ReplaceOptions own_file(unsigned mode) {
        ReplaceOptions o;
        o.mode = mode;
        o.follow_link = false;
        return o;
    }
};

/**
 * New content for a file that takes the target's place whole or not at all:
 * it is written into a temporary file beside the target
 * (`temporary_name`), which commit() flushes to disk and renames
 * over it. Where the folder takes no new file (but the file is writable), the
 * target itself is written without being cut first, and commit() cuts it to
 * what was written. Without commit() the target stays as it was.
 */
class Replacement {
public:
    Replacement(const std::filesystem::path& target, std::string_view what, const Admit& admit,
                ReplaceOptions options = {});
    ~Replacement();
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    /** Where the bytes go, from offset 0. */
    int fd() const { return file_.get(); }
    /**
     * Flushes what was written through fd() (or a duplicate of it) and puts it
     * in the target's place. Without `flush`, only a target written directly
     * (`new_directly`) is kept as written, unflushed: more of it follows.
     */
    void commit(bool flush = true);

private:
    void discard() noexcept;
    UniqueFd dir_;
    UniqueFd file_;
    std::string name_, tmp_;
    bool in_place_ = false;
    bool direct_ = false;
    bool done_ = false;
    std::filesystem::path shown_;
    std::string what_;
};

/** Writes exactly these bytes in the file's place (a Replacement), on disk when it returns. */
void write_file(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size,
                const Admit& admit = Admit::any(), ReplaceOptions options = {});
/**
 * An open descriptor on an existing regular file of exactly `size` bytes, for
 * writing more of it from there (its offset is at the end): a file written
 * in several calls. Any other size fails ("... is not N bytes long"), so a
 * call can only go on with a file, never overwrite or skip part of it.
 */
UniqueFd open_for_appending(const std::filesystem::path& path, std::uint64_t size, const Admit& admit = Admit::any());
/** Flushes what was written to the open file `fd` (of `path`) to disk. */
void flush_to_disk(int fd, const std::filesystem::path& path);

} // namespace qvn::services

