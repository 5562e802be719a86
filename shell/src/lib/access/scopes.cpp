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

    // 1: file_read
    add_user_folders(s[1].allow, "**");
    // 2: file_write, and the handle-based open and write
    add_user_folders(s[2].allow, "**");
    s[2].allow.push_back(E::path(app, "autosave.json"));
    s[2].allow.push_back(E::path(app, "autosave.json.tmp-*"));
    // 3: file_copy
    add_user_folders(s[3].allow, "**");
    // 4: file_rename
    add_user_folders(s[4].allow, "**");
    s[4].allow.push_back(E::path(app, "autosave.json.tmp-*"));
    s[4].allow.push_back(E::path(app, "autosave.json"));
    // 5: file_exists
    add_user_folders(s[5].allow, "**");
    s[5].allow.push_back(E::path(app, "autosave.json"));
    s[5].allow.push_back(E::path(app));
    s[5].allow.push_back(E::path(app, "autosave.json.tmp-*"));
    // 6: file_remove: only temporary files below the user folders
    add_user_folders(s[6].allow, "**/*.tmp-*");
    s[6].allow.push_back(E::path(app, "autosave.json"));
    s[6].allow.push_back(E::path(app, "autosave.json.tmp-*"));
    // the print window's sheet once read, or one whose window failed: directly in the temporary folder
    s[6].allow.push_back(E::path(ScopeFolder::temporary, "*-print-*.html"));
    // 7: link_open
    s[7].allow = {E::url("mailto:*"), E::url("https://*")};
    // 8: file_read_text
    s[8].allow = {E::path(app, "autosave.json")};
    // 9: dir_create
    s[9].allow = {E::path(app)};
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
