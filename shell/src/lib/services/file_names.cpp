#include "services/file_names.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

namespace qvn::services {

std::string temporary_name(std::string_view name, std::int64_t ms, std::uint64_t random) {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(random));
    const std::string stamp = ".tmp-" + std::to_string(ms);
    std::string beside = std::string(name) + stamp + "-" + hex;
    if (beside.size() <= kNameMaxBytes) return beside;
    // A name near the limit has no room for a suffix: the temporary is never the reason a save fails.
    return ".qvn-" + std::string(hex) + stamp;
}

std::string refused_characters(std::string_view name) {
    std::string out;
    for (const char c : std::string_view(":?\"*<>|\\"))
        if (name.find(c) != std::string_view::npos) {
            if (!out.empty()) out += ' ';
            out += c;
        }
    return out;
}

std::string refused_name_text(std::string_view what, const std::string& path, std::string_view chars) {
    return "cannot " + std::string(what) + " " + path + ": this disk does not allow the characters " + std::string(chars) +
           " in file names (exFAT and FAT disks, as most USB sticks and memory cards are, refuse : ? \" * < > | \\); "
           "choose a name without them";
}

std::optional<std::string> refused_name_failure(std::string_view what, const std::string& path, std::string_view name,
                                                int dir, int error_number) {
    if (error_number != ENOENT && error_number != EINVAL) return std::nullopt;
    const std::string chars = refused_characters(name);
    if (chars.empty()) return std::nullopt;
    // The folder is open and still there, so "no such file" is the disk refusing the name (FUSE exFAT answers
    // so; the kernel's exFAT and FAT drivers EINVAL).
    struct stat st{};
    if (::fstat(dir, &st) != 0 || st.st_nlink == 0) return std::nullopt;
    return refused_name_text(what, path, chars);
}

} // namespace qvn::services
