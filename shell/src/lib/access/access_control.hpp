#pragma once
// The second layer after the permission table: which paths a file command
// may touch and which addresses link opening may hand to the system.
//
// One AccessControl per process, shared by all windows:
//   auto grants = resolve_grants(table, cmd, window, webview, origin);   // or decide_request
//   PathCheck c = access.check_path(*grants, "fs", args["path"]);
//   if (!c) return reply_error(c.error);      // "forbidden path: …"
//   read(c.path);
// The open and save dialogs call allow_file for each chosen path before they
// answer; a drop calls allow_file for files and allow_folder(path, true) for
// folders before the page is told.

#include "access/folders.hpp"
#include "access/glob.hpp"
#include "access/permissions.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvn::access {

inline constexpr std::string_view kTraversalText =
    "cannot traverse directory, rewrite the path without the use of `../`";
inline constexpr std::string_view kInvalidUrlText = "URL is not a valid path";

/** "forbidden path: " and the path as requested. */
std::string forbidden_path_text(std::string_view path);
/** "Not allowed to open url " and the address, and " with " and the program when one is named. */
std::string link_refusal_text(std::string_view url, std::optional<std::string_view> program);

struct PathCheck {
    enum class Outcome { admitted, forbidden, traversal, invalid_url };
    Outcome outcome = Outcome::forbidden;
    /** Admitted: the path to work on (a "file:" address turned into its path). */
    std::filesystem::path path;
    /** Refused: the error text for the page. */
    std::string error;

    bool admitted() const { return outcome == Outcome::admitted; }
    explicit operator bool() const { return admitted(); }
};

/** Both paths of a two-path command (copy, rename); either refusal ends the command. */
struct PathPairCheck {
    PathCheck from;
    PathCheck to;
    bool admitted() const { return from.admitted() && to.admitted(); }
    explicit operator bool() const { return admitted(); }
    /** The first refusal's text, or "" when both are admitted. */
    const std::string& error() const { return from.admitted() ? to.error : from.error; }
};

struct LinkCheck {
    bool admitted = false;
    std::string error;
    explicit operator bool() const { return admitted; }
};

/** One path pattern kept in its written, unprefixed and canonical forms; matches when any form does. */
class PathPattern {
public:
    explicit PathPattern(std::vector<std::string> forms);
    bool matches(std::string_view path) const;
    const std::vector<GlobPattern>& forms() const { return forms_; }

private:
    std::vector<GlobPattern> forms_;
};

/**
 * A folder and a pattern below it ("" = the folder itself) in the three
 * forms: as built, without the extended-length prefix, and with the folder's
 * existing leading part canonical. The folder is escaped, the pattern not.
 */
PathPattern folder_pattern(const std::filesystem::path& folder, std::string_view below);

/** Files and folders admitted at run time by picks and drops; one per process, never stored. */
class RunAllowances {
public:
    void allow_file(const std::filesystem::path& path);
    void allow_folder(const std::filesystem::path& path, bool recursive);
    bool allowed(std::string_view tested) const;
    bool forbidden(std::string_view tested) const;
    std::size_t allowed_count() const;

private:
    void add(std::vector<PathPattern>& to, PathPattern p);
    mutable std::mutex allowed_mutex_;
    mutable std::mutex forbidden_mutex_;
    std::vector<PathPattern> allowed_;
    std::vector<std::string> allowed_keys_;
    std::vector<PathPattern> forbidden_; // the program adds none
};

class AccessControl {
public:
    AccessControl(const PermissionTable& table, std::shared_ptr<const FolderResolver> folders);

    /** Checks one path argument of a file command against the selected grants' scopes, the family scope and the run allowances. */
    PathCheck check_path(const GrantList& grants, std::string_view family, std::string_view path) const;

    /**
     * The scope test alone, on a path already in its real form: what an
     * opened descriptor turned out to be (checked again after the open, so a
     * file swapped for a link meanwhile is not used).
     */
    bool admits_tested(const GrantList& grants, std::string_view family, std::string_view real_path) const;

    /** Checks the source, then the target, of `file_copy` and `file_rename`. */
    PathPairCheck check_path_pair(const GrantList& grants, std::string_view family, std::string_view from,
                                  std::string_view to) const;

    /** Checks an address for link opening; a named program is always refused. */
    LinkCheck check_link(const GrantList& grants, std::string_view url,
                         std::optional<std::string_view> program = std::nullopt) const;

    void allow_file(const std::filesystem::path& path) { run_.allow_file(path); }
    void allow_folder(const std::filesystem::path& path, bool recursive) { run_.allow_folder(path, recursive); }

    RunAllowances& run_allowances() { return run_; }
    const FolderResolver& folders() const { return *folders_; }

    /**
     * The form in which a path is tested: a link at its end followed (chains
     * and links to names not there yet too), then its deepest existing folder
     * resolved through every link, the rest as written.
     */
    static std::string tested_form(const std::filesystem::path& path);

private:
    struct ParsedScope {
        std::vector<PathPattern> allow_paths, deny_paths;
        std::vector<GlobPattern> allow_urls, deny_urls;
    };
    std::shared_ptr<const ParsedScope> parse(const AccessScope& scope) const;
    std::vector<std::shared_ptr<const ParsedScope>> effective(const GrantList& grants, std::string_view family) const;

    const PermissionTable& table_;
    std::shared_ptr<const FolderResolver> folders_;
    RunAllowances run_;
    mutable std::mutex cache_mutex_;
    mutable std::map<ScopeNumber, std::shared_ptr<const ParsedScope>> command_cache_;
    mutable std::map<std::string, std::shared_ptr<const ParsedScope>, std::less<>> family_cache_;
};

} // namespace qvn::access
