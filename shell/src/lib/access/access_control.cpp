#include "access/access_control.hpp"

#include "access/file_url.hpp"

#include <algorithm>
#include <system_error>

namespace qvn::access {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kExtendedPrefix = R"(\\?\)";

bool is_sep(char c) { return c == '/' || c == '\\'; }

std::string strip_trailing_separators(std::string s) {
    while (s.size() > 1 && is_sep(s.back())) s.pop_back();
    return s;
}

std::string strip_extended_prefix(const std::string& s) {
    return s.starts_with(kExtendedPrefix) ? s.substr(kExtendedPrefix.size()) : s;
}

/** The path with its existing leading part canonical and the rest normalised. */
std::string canonical_leading(const fs::path& p) {
    std::error_code ec;
    fs::path c = fs::weakly_canonical(p, ec);
    if (ec) c = p.lexically_normal();
    return strip_trailing_separators(c.string());
}

std::string below_folder(const std::string& escaped_folder, std::string_view below) {
    if (below.empty()) return escaped_folder;
    std::string out = escaped_folder;
    if (out.empty() || !is_sep(out.back())) out += '/';
    out += below;
    return out;
}

void push_unique(std::vector<std::string>& forms, std::string s) {
    if (std::find(forms.begin(), forms.end(), s) == forms.end()) forms.push_back(std::move(s));
}

bool has_parent_step(std::string_view path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !is_sep(path[end])) ++end;
        if (path.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

PathCheck refuse(PathCheck::Outcome outcome, std::string error) {
    PathCheck c;
    c.outcome = outcome;
    c.error = std::move(error);
    return c;
}

} // namespace

std::string forbidden_path_text(std::string_view path) { return "forbidden path: " + std::string(path); }

std::string link_refusal_text(std::string_view url, std::optional<std::string_view> program) {
    std::string s = "Not allowed to open url " + std::string(url);
    if (program && !program->empty()) {
        s += " with ";
        s += *program;
    }
    return s;
}

PathPattern::PathPattern(std::vector<std::string> forms) {
    forms_.reserve(forms.size());
    for (auto& f : forms) forms_.push_back(GlobPattern::path(f));
}

bool PathPattern::matches(std::string_view path) const {
    return std::any_of(forms_.begin(), forms_.end(), [&](const GlobPattern& g) { return g.matches(path); });
}

PathPattern folder_pattern(const fs::path& folder, std::string_view below) {
    const std::string base = strip_trailing_separators(folder.string());
    std::vector<std::string> forms;
    push_unique(forms, below_folder(escape_glob(base), below));
    push_unique(forms, below_folder(escape_glob(strip_extended_prefix(base)), below));
    push_unique(forms, below_folder(escape_glob(canonical_leading(base)), below));
    return PathPattern(std::move(forms));
}

void RunAllowances::add(std::vector<PathPattern>& to, PathPattern p) {
    std::string key;
    for (const auto& f : p.forms()) {
        key += f.text();
        key += '\0';
    }
    std::lock_guard lock(allowed_mutex_);
    if (std::find(allowed_keys_.begin(), allowed_keys_.end(), key) != allowed_keys_.end()) return;
    allowed_keys_.push_back(std::move(key));
    to.push_back(std::move(p));
}

void RunAllowances::allow_file(const fs::path& path) {
    const std::string written = strip_trailing_separators(path.string());
    std::vector<std::string> forms;
    push_unique(forms, escape_glob(written));
    push_unique(forms, escape_glob(strip_extended_prefix(written)));
    const fs::path w(written);
    if (w.has_parent_path() && w.has_filename())
        push_unique(forms, escape_glob(below_folder(canonical_leading(w.parent_path()), w.filename().string())));
    // A picked symbolic link is tested as its target, so the target is admitted with it.
    push_unique(forms, escape_glob(canonical_leading(w)));
    // Its backup and temporary files beside it, so that saving it never has to rewrite it in place.
    const std::size_t written_forms = forms.size();
    for (std::size_t i = 0; i < written_forms; ++i) {
        const std::string f = forms[i];
        push_unique(forms, f + ".bak");
        push_unique(forms, f + ".tmp-*");
    }
    add(allowed_, PathPattern(std::move(forms)));
}

void RunAllowances::allow_folder(const fs::path& path, bool recursive) {
    add(allowed_, folder_pattern(path, ""));
    add(allowed_, folder_pattern(path, recursive ? "**" : "*"));
}

bool RunAllowances::allowed(std::string_view tested) const {
    std::lock_guard lock(allowed_mutex_);
    return std::any_of(allowed_.begin(), allowed_.end(), [&](const PathPattern& p) { return p.matches(tested); });
}

bool RunAllowances::forbidden(std::string_view tested) const {
    std::lock_guard lock(forbidden_mutex_);
    return std::any_of(forbidden_.begin(), forbidden_.end(), [&](const PathPattern& p) { return p.matches(tested); });
}

std::size_t RunAllowances::allowed_count() const {
    std::lock_guard lock(allowed_mutex_);
    return allowed_.size();
}

AccessControl::AccessControl(const PermissionTable& table, std::shared_ptr<const FolderResolver> folders)
    : table_(table), folders_(std::move(folders)) {}

std::string AccessControl::tested_form(const fs::path& path) {
    std::error_code ec;
    fs::path p = path;
    // A link at the end is followed, through chains too, even when it leads nowhere yet:
    // the write would create its target.
    for (int hops = 0; hops < 40; ++hops) {
        if (!fs::is_symlink(fs::symlink_status(p, ec)) || ec) break;
        fs::path target = fs::read_symlink(p, ec);
        if (ec) break;
        p = target.is_absolute() ? target : (p.parent_path() / target);
    }
    ec.clear();
    // The deepest existing folder through every link, the rest as written.
    fs::path c = fs::weakly_canonical(p, ec);
    if (!ec) p = c;
    return strip_trailing_separators(p.lexically_normal().string());
}

std::shared_ptr<const AccessControl::ParsedScope> AccessControl::parse(const AccessScope& scope) const {
    auto out = std::make_shared<ParsedScope>();
    auto take = [&](const std::vector<ScopeEntry>& entries, std::vector<PathPattern>& paths,
                    std::vector<GlobPattern>& urls) {
        for (const ScopeEntry& e : entries) {
            if (e.kind == ScopeEntry::Kind::url) {
                urls.push_back(GlobPattern::address(e.pattern));
            } else if (auto folder = folders_->folder(e.folder)) {
                paths.push_back(folder_pattern(*folder, e.pattern));
            }
            // A folder the system does not report gives no pattern: it matches nothing.
        }
    };
    take(scope.allow, out->allow_paths, out->allow_urls);
    take(scope.deny, out->deny_paths, out->deny_urls);
    return out;
}

std::vector<std::shared_ptr<const AccessControl::ParsedScope>> AccessControl::effective(const GrantList& grants,
                                                                                         std::string_view family) const {
    std::vector<std::shared_ptr<const ParsedScope>> scopes;
    std::lock_guard lock(cache_mutex_);
    for (const CommandGrant& g : grants) {
        if (!g.scope_ref) continue;
        auto cached = command_cache_.find(*g.scope_ref);
        if (cached == command_cache_.end()) {
            const auto def = table_.command_scopes.find(*g.scope_ref);
            if (def == table_.command_scopes.end()) continue;
            cached = command_cache_.emplace(*g.scope_ref, parse(def->second)).first;
        }
        scopes.push_back(cached->second);
    }
    auto fam = family_cache_.find(family);
    if (fam == family_cache_.end()) {
        if (const auto def = table_.family_scopes.find(family); def != table_.family_scopes.end())
            fam = family_cache_.emplace(std::string(family), parse(def->second)).first;
    }
    if (fam != family_cache_.end()) scopes.push_back(fam->second);
    return scopes;
}

PathCheck AccessControl::check_path(const GrantList& grants, std::string_view family, std::string_view path) const {
    std::string plain;
    if (is_file_url(path)) {
        auto converted = file_url_to_path(path);
        if (!converted) return refuse(PathCheck::Outcome::invalid_url, std::string(kInvalidUrlText));
        plain = std::move(*converted);
    } else {
        plain = std::string(path);
    }
    // Also for an address whose escapes decode to "..": the step would survive into the path.
    if (has_parent_step(plain)) return refuse(PathCheck::Outcome::traversal, std::string(kTraversalText));

    if (!admits_tested(grants, family, tested_form(plain)))
        return refuse(PathCheck::Outcome::forbidden, forbidden_path_text(path));

    PathCheck ok;
    ok.outcome = PathCheck::Outcome::admitted;
    ok.path = fs::path(plain);
    return ok;
}

bool AccessControl::admits_tested(const GrantList& grants, std::string_view family, std::string_view tested) const {
    const auto scopes = effective(grants, family);
    bool denied = run_.forbidden(tested);
    for (const auto& s : scopes)
        for (const auto& d : s->deny_paths) denied = denied || d.matches(tested);
    if (denied) return false;

    bool allowed = run_.allowed(tested);
    for (const auto& s : scopes)
        for (const auto& a : s->allow_paths) allowed = allowed || a.matches(tested);
    return allowed;
}

PathPairCheck AccessControl::check_path_pair(const GrantList& grants, std::string_view family, std::string_view from,
                                            std::string_view to) const {
    PathPairCheck c{check_path(grants, family, from), {}};
    c.to = check_path(grants, family, to);
    return c;
}

LinkCheck AccessControl::check_link(const GrantList& grants, std::string_view url,
                                    std::optional<std::string_view> program) const {
    const auto scopes = effective(grants, family::opener);
    const bool named_program = program && !program->empty();
    auto refused = [&] { return LinkCheck{false, link_refusal_text(url, program)}; };
    for (const auto& s : scopes)
        for (const auto& d : s->deny_urls)
            if (d.matches(url)) return refused();
    if (named_program) return refused();
    for (const auto& s : scopes)
        for (const auto& a : s->allow_urls)
            if (a.matches(url)) return LinkCheck{true, {}};
    return refused();
}

} // namespace qvn::access
