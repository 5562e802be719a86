#pragma once
// Inside the file operations (file_*.cpp): opening a file or the folder a
// name lies in, judging what was opened, and failing with the page's text.
// Callers outside use file_ops.hpp.

#include "core/unique_fd.hpp"
#include "services/file_failure.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace qvn::services::detail {

[[noreturn]] void fail(std::string_view what, const std::filesystem::path& p, int err = errno);

/**
 * A new name `name` that the opened folder `dir` did not take: said to be
 * refused for its characters where that is why, else as any failure.
 */
[[noreturn]] void fail_for_name(std::string_view what, const std::filesystem::path& p, const std::string& name, int dir,
                                int err = errno);

/** The descriptor's status; a failed fstat fails with its error (never a size of 0 or a mode of 0000). */
struct stat status_of(int fd, std::string_view what, const std::filesystem::path& p);

void write_all(int fd, const std::uint8_t* data, std::size_t size, std::string_view what, const std::filesystem::path& p);
void pwrite_all(int fd, const std::uint8_t* data, std::size_t size, std::uint64_t at, const std::filesystem::path& p);

/** The real path of what a descriptor is open on, as the kernel knows it; empty when it cannot be told. */
std::filesystem::path real_path_of(int fd);
void admit_or_fail(const Admit& admit, const std::filesystem::path& real);

/**
 * A regular file opened for reading, judged by its real path. Opened without
 * blocking: a FIFO would wait for a writer forever.
 */
UniqueFd open_regular_for_reading(const std::filesystem::path& p, std::string_view what, const Admit& admit);

/** A symbolic link is replaced by the file it leads to, as the scopes tested it; anything else as given. */
std::filesystem::path followed(const std::filesystem::path& p);

/**
 * The folder a name lies in, opened, and the name: operations then work
 * relative to this descriptor, whose real path the scopes judged.
 */
struct Place {
    UniqueFd dir;
    std::string name;
};
Place open_place(const std::filesystem::path& target, std::string_view what, const std::filesystem::path& shown,
                 const Admit& admit);

/** Flushes an opened folder's entries to disk; a file system that cannot flush folders (EINVAL) has nothing to do. */
void sync_folder_fd(int dir, std::string_view what, const std::filesystem::path& shown);

} // namespace qvn::services::detail
