#include "access/scopes.hpp"

#include <array>

namespace qvn::access {

namespace {

constexpr std::array kUserFolders = {ScopeFolder::home, ScopeFolder::temporary, ScopeFolder::desktop,
                                     ScopeFolder::documents, ScopeFolder::downloads};

void add_user_folders(std::vector<ScopeEntry>& to, const char* pattern) {
    for (ScopeFolder f : kUserFolders) to.push_back(ScopeEntry::path(f, pattern));
}

} // namespace

std::string_view folder_name(ScopeFolder folder) {
    switch (folder) {
    case ScopeFolder::home: return "home";
    case ScopeFolder::temporary: return "temporary";
    case ScopeFolder::desktop: return "desktop";
    case ScopeFolder::documents: return "documents";
    case ScopeFolder::downloads: return "downloads";
    case ScopeFolder::app_data: return "app_data";
    }
    return "";
}

std::optional<ScopeFolder> folder_from_name(std::string_view name) {
    if (name == "appData") return ScopeFolder::app_data;
    for (ScopeFolder f : {ScopeFolder::home, ScopeFolder::temporary, ScopeFolder::desktop, ScopeFolder::documents,
                          ScopeFolder::downloads, ScopeFolder::app_data})
        if (folder_name(f) == name) return f;
    return std::nullopt;
}

std::map<ScopeNumber, AccessScope> builtin_command_scopes() {
    using E = ScopeEntry;
    constexpr auto app = ScopeFolder::app_data;
    std::map<ScopeNumber, AccessScope> s;

    // The snapshots of unsaved work in the application data folder: "autosave.json", and one
    // "autosave-<n>.json" for each further program that has work of its own put aside at the same time.
    const auto snapshots = [&](std::vector<ScopeEntry>& to, const char* suffix = "") {
        to.push_back(E::path(app, std::string("autosave.json") + suffix));
        to.push_back(E::path(app, std::string("autosave-*.json") + suffix));
    };

    // 1: file_read (a snapshot's stamp)
    add_user_folders(s[1].allow, "**");
    snapshots(s[1].allow);
    // 2: file_write, and the handle-based open and write
    add_user_folders(s[2].allow, "**");
    snapshots(s[2].allow);
    snapshots(s[2].allow, ".tmp-*");
    // 3: file_copy
    add_user_folders(s[3].allow, "**");
    // 4: file_rename
    add_user_folders(s[4].allow, "**");
    snapshots(s[4].allow, ".tmp-*");
    snapshots(s[4].allow);
    // 5: file_exists
    add_user_folders(s[5].allow, "**");
    snapshots(s[5].allow);
    s[5].allow.push_back(E::path(app));
    snapshots(s[5].allow, ".tmp-*");
    // 6: file_remove: only temporary files below the user folders
    add_user_folders(s[6].allow, "**/*.tmp-*");
    snapshots(s[6].allow);
    snapshots(s[6].allow, ".tmp-*");
    // the print window's sheet once read, or one whose window failed: directly in the temporary folder
    s[6].allow.push_back(E::path(ScopeFolder::temporary, "*-print-*.html"));
    // 7: link_open
    s[7].allow = {E::url("mailto:*"), E::url("https://*")};
    // 8: file_read_text
    snapshots(s[8].allow);
    // 9: dir_create
    s[9].allow = {E::path(app)};
    // 10: file_set_aside: a damaged snapshot, renamed beside itself
    snapshots(s[10].allow);
    return s;
}

std::map<std::string, AccessScope, std::less<>> builtin_family_scopes() {
    std::map<std::string, AccessScope, std::less<>> s;
    s[std::string(family::fs)] = {};
    s[std::string(family::opener)].allow = {ScopeEntry::url("mailto:*"), ScopeEntry::url("tel:*"),
                                            ScopeEntry::url("http://*"), ScopeEntry::url("https://*")};
    return s;
}

} // namespace qvn::access
