#pragma once
// Names in folders: tests, new folders, copies and links over a target,
// renames, removals, and a damaged file set aside.

#include "core/unique_fd.hpp"
#include "services/file_failure.hpp"

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace qvn::services {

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
    explicit ReplacedFile(UniqueFd fd) : fd_(std::move(fd)) {}
    int fd() const { return fd_.get(); }

private:
    UniqueFd fd_;
};

/**
 * Makes the target another name of the source's file (a hard link), taking
 * the target's place whole (a link beside it renamed over it), with the
 * file's bytes flushed to disk as a copy's would be. False, and nothing
 * changed, where the file system has no such links (or refuses this one):
 * the caller copies instead. Only for a source that is never written in
 * place afterwards, or the target would change with it.
 */
bool link_file_over(const std::filesystem::path& from, const std::filesystem::path& to, const Admit& admit_from,
                    const Admit& admit_to, ReplacedFile* replaced = nullptr);
/** Moves a file, replacing an existing target; the folders' new entries are on disk when it returns. */
[[nodiscard]] ReplacedFile rename_file(const std::filesystem::path& from, const std::filesystem::path& to,
                                       const Admit& admit_from = Admit::any(), const Admit& admit_to = Admit::any());
/** Deletes a file (never a folder). */
void remove_file(const std::filesystem::path& path, const Admit& admit = Admit::any());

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
