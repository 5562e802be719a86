#include "access/access_control.hpp"
#include "scratch.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace qvn::access {
namespace {

using testing::Scratch;
using testing::upper_ascii;

const std::string kAppData = "home/u/.local/share/com.drobnic.quorvane.desktop";

class CheckPathBase : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* f : {"home/u/Documents/QUORVANE", "home/u/Desktop", "home/u/Downloads", "tmp"}) s.folder(f);
        s.file("home/u/Documents/show.tessary");
        s.file("home/u/Documents/notes.txt");
        s.file(kAppData + "/settings.json", "{}");
        s.file(kAppData + "/autosave.json", "{}");
        s.file("outside/etc/hostname");
        folders.home = s.root() / "home/u";
        folders.temporary = s.root() / "tmp";
        folders.desktop = s.root() / "home/u/Desktop";
        folders.documents = s.root() / "home/u/Documents";
        folders.downloads = s.root() / "home/u/Downloads";
        folders.data_home = s.root() / "home/u/.local/share";
        rebuild();
    }

    void rebuild() { access = std::make_unique<AccessControl>(table, std::make_shared<FixedFolders>(folders)); }

    GrantList grants(std::string_view cmd) {
        auto g = resolve_grants(table, host_command("fs", cmd), "main", "main", RequestOrigin::own());
        EXPECT_TRUE(g) << cmd;
        return g.value_or(GrantList{});
    }

    PathCheck check(std::string_view cmd, const std::string& path) { return access->check_path(grants(cmd), "fs", path); }
    PathCheck check_rel(std::string_view cmd, const std::string& rel) { return check(cmd, s.at(rel)); }
    bool check_path_pair_ok(std::string_view cmd, const std::string& from, const std::string& to) {
        return access->check_path_pair(grants(cmd), "fs", from, to).admitted();
    }

    Scratch s;
    PermissionTable table = build_permission_table();
    FolderSet folders;
    std::unique_ptr<AccessControl> access;
};

struct ScopeCase {
    const char* command;
    std::string path; // below the scratch root
    bool admitted;
};

void PrintTo(const ScopeCase& c, std::ostream* os) { *os << c.command << " " << c.path; }

class Scopes : public CheckPathBase, public ::testing::WithParamInterface<ScopeCase> {};

TEST_P(Scopes, AdmitOrRefuse) {
    const auto& c = GetParam();
    const auto r = check_rel(c.command, c.path);
    EXPECT_EQ(r.admitted(), c.admitted) << c.command << " " << c.path << ": " << r.error;
    if (!c.admitted) EXPECT_EQ(r.error, "forbidden path: " + s.at(c.path));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Scopes,
    ::testing::Values(
        // "**" never covers the folder itself; Documents lies below home
        ScopeCase{"file_exists", "home/u", false}, ScopeCase{"file_exists", "home/u/Documents", true},
        ScopeCase{"file_exists", "home/u/Documents/QUORVANE", true},
        ScopeCase{"file_exists", "home/u/Documents/QUORVANE/missing.tessary", true},
        ScopeCase{"file_exists", "outside/etc/hostname", false}, ScopeCase{"file_exists", kAppData, true},
        ScopeCase{"file_exists", kAppData + "/autosave.json", true}, ScopeCase{"file_exists", "tmp", false},
        // dir_create: only the application data folder itself
        ScopeCase{"dir_create", kAppData, true}, ScopeCase{"dir_create", kAppData + "/sub", false},
        ScopeCase{"dir_create", "home/u/Documents/new", false},
        // file_read_text: only the snapshot
        ScopeCase{"file_read_text", kAppData + "/autosave.json", true},
        ScopeCase{"file_read_text", kAppData + "/settings.json", false},
        ScopeCase{"file_read_text", "home/u/Documents/notes.txt", false},
        ScopeCase{"file_read", "home/u/Documents/notes.txt", true},
        ScopeCase{"file_read", "home/u/Documents/.hidden/x", true},
        ScopeCase{"file_read", "home/u/Documents/..hidden", true},
        ScopeCase{"file_read", "tmp/show-print-1700000000000.html", true},
        ScopeCase{"file_read", "outside/etc/hostname", false},
        // file_remove: temporary files below the user folders, the snapshot and its temporary files
        ScopeCase{"file_remove", "home/u/Documents/show.tessary", false},
        ScopeCase{"file_remove", "home/u/Documents/show.tessary.tmp-1700000000000", true},
        ScopeCase{"file_remove", "home/u/Documents/a/b/c.tmp-1", true},
        ScopeCase{"file_remove", "home/u/Documents/tmp-1", false},
        ScopeCase{"file_remove", "tmp/x.tmp-2", true},
        ScopeCase{"file_remove", kAppData + "/autosave.json", true},
        ScopeCase{"file_remove", kAppData + "/autosave.json.tmp-1700000000000", true},
        ScopeCase{"file_remove", kAppData + "/settings.json", false},
        // print sheets: directly in the temporary folder only
        ScopeCase{"file_remove", "tmp/show-print-1700000000000.html", true},
        ScopeCase{"file_remove", "tmp/sub/show-print-1700000000000.html", false},
        ScopeCase{"file_remove", "tmp/show-print-1.txt", false},
        ScopeCase{"file_remove", "home/u/Documents/show-print-1.html", false},
        // writes, copies, renames
        ScopeCase{"file_write", kAppData + "/autosave.json.tmp-5", true},
        ScopeCase{"file_write", "tmp/show-print-1.html", true}, ScopeCase{"file_write", "outside/x", false},
        ScopeCase{"file_write", "home/u", false}, ScopeCase{"file_copy", "home/u/Documents/show.tessary.bak", true},
        ScopeCase{"file_copy", "outside/show.tessary.bak", false},
        ScopeCase{"file_rename", kAppData + "/autosave.json", true},
        ScopeCase{"file_rename", "home/u/Downloads/a.tessary", true},
        // the snapshots of further programs beside the first, and setting a damaged one aside
        ScopeCase{"file_write", kAppData + "/autosave-2.json.tmp-5", true},
        ScopeCase{"file_rename", kAppData + "/autosave-16.json", true},
        ScopeCase{"file_remove", kAppData + "/autosave-2.json", true},
        ScopeCase{"file_read_text", kAppData + "/autosave-3.json", true},
        ScopeCase{"file_read", kAppData + "/autosave-3.json", true},
        ScopeCase{"file_set_aside", kAppData + "/autosave.json", true},
        ScopeCase{"file_set_aside", kAppData + "/autosave-4.json", true},
        ScopeCase{"file_set_aside", kAppData + "/settings.json", false},
        ScopeCase{"file_set_aside", "home/u/Documents/show.tessary", false},
        // commands without a scope: only run allowances
        ScopeCase{"dir_read", "home/u/Documents", false},
        ScopeCase{"file_read_lines", "home/u/Documents/notes.txt", false}));

class CheckPath : public CheckPathBase {};

TEST_F(CheckPath, ParentStepsAreRefusedBeforeAnyScopeTest) {
    for (const std::string p : {s.at("home/u/Documents/../Documents/notes.txt"), s.at("home/u/Documents/..\\x"),
                                std::string("../etc/passwd"), s.at("home/u/Documents/..")}) {
        const auto r = check("file_read", p);
        EXPECT_EQ(r.outcome, PathCheck::Outcome::traversal) << p;
        EXPECT_EQ(r.error, "cannot traverse directory, rewrite the path without the use of `../`");
    }
}

TEST_F(CheckPath, RefusalTextCarriesThePathAsRequested) {
    EXPECT_EQ(check("file_read", "/etc/hostname").error, "forbidden path: /etc/hostname");
    EXPECT_EQ(check("file_read", "").error, "forbidden path: ");
}

TEST_F(CheckPath, LetterCaseIsComparedExactlyAsThisFileSystemDoes) {
    // "DOCUMENTS" beside "Documents" is another folder here, outside every scope.
    s.file("home/u/DOCUMENTS/x.txt");
    EXPECT_TRUE(check_rel("file_read", "home/u/Documents/notes.txt"));
    EXPECT_FALSE(check("file_read", upper_ascii(s.at("home/u/Documents/new.txt"))));
    EXPECT_FALSE(check("file_remove", upper_ascii(s.at("home/u/Documents/a.tmp-1"))));

    folders.home = s.root() / "Пётр";
    folders.documents = folders.desktop = folders.downloads = std::nullopt;
    rebuild();
    s.folder("Пётр");
    s.folder("DOCS");
    EXPECT_TRUE(check("file_write", s.at("Пётр/doc.txt")));
    EXPECT_FALSE(check("file_write", s.at("пётр/doc.txt")));
    EXPECT_FALSE(check("file_write", s.at("ПЁТР/doc.txt")));

    s.file("outside/Show.tessary");
    access->allow_file(s.at("outside/Show.tessary"));
    EXPECT_TRUE(check_rel("file_write", "outside/Show.tessary"));
    EXPECT_FALSE(check_rel("file_write", "outside/SHOW.tessary"));
}

TEST_F(CheckPath, SlashAndBackslashAlike) {
    std::string p = s.at("home/u/Documents/new.txt");
    for (char& c : p)
        if (c == '/') c = '\\';
    EXPECT_TRUE(check("file_write", p));
}

TEST_F(CheckPath, SymbolicLinksAreJudgedByTheirTarget) {
    s.symlink(s.at("outside/etc/hostname"), "home/u/Documents/host.lnk");
    s.symlink(s.at("home/u/Documents/notes.txt"), "outside/notes.lnk");
    s.symlink("../../../../outside/new.txt", "home/u/Documents/sub/dangling.lnk");
    s.symlink(s.at("outside/etc"), "home/u/Documents/etc.dir");

    EXPECT_EQ(check_rel("file_read", "home/u/Documents/host.lnk").error,
              "forbidden path: " + s.at("home/u/Documents/host.lnk"));
    const auto in = check_rel("file_read", "outside/notes.lnk");
    ASSERT_TRUE(in);
    EXPECT_EQ(in.path, s.at("outside/notes.lnk")); // the service works on the path as requested
    // A dangling link that points out of the folder: its target is tested, not the link.
    EXPECT_FALSE(check_rel("file_write", "home/u/Documents/sub/dangling.lnk"));
    // An existing file reached through a linked folder is tested canonical.
    EXPECT_FALSE(check_rel("file_read", "home/u/Documents/etc.dir/hostname"));
}

TEST_F(CheckPath, AUserFolderReachedThroughALinkIsAdmittedInBothForms) {
    s.symlink(s.at("home/u"), "alias");
    folders.home = s.root() / "alias";
    folders.documents = folders.desktop = folders.downloads = std::nullopt;
    rebuild();
    EXPECT_TRUE(check_rel("file_read", "alias/Documents/notes.txt"));    // written form
    EXPECT_TRUE(check_rel("file_read", "home/u/Documents/notes.txt"));   // canonical form
    EXPECT_TRUE(check_rel("file_write", "alias/Documents/new.txt"));     // not there yet: as written
    EXPECT_TRUE(check_rel("file_write", "home/u/Documents/new.txt"));
}

TEST_F(CheckPath, AppDataOutsideHomeIsReachedOnlyByItsOwnEntries) {
    s.file("data/com.drobnic.quorvane.desktop/settings.json");
    folders.data_home = s.root() / "data";
    rebuild();
    const std::string ad = "data/com.drobnic.quorvane.desktop";
    EXPECT_TRUE(check_rel("file_exists", ad));
    EXPECT_TRUE(check_rel("dir_create", ad));
    EXPECT_TRUE(check_rel("file_write", ad + "/autosave.json.tmp-1"));
    EXPECT_TRUE(check_rel("file_rename", ad + "/autosave.json"));
    EXPECT_FALSE(check_rel("file_exists", ad + "/settings.json"));
    EXPECT_FALSE(check_rel("file_write", ad + "/settings.json"));
    // A snapshot's stamp is read as a stretch of it.
    EXPECT_TRUE(check_rel("file_read", ad + "/autosave.json"));
    EXPECT_FALSE(check_rel("file_read", ad + "/settings.json"));
}

TEST_F(CheckPath, AFolderTheSystemDoesNotReportMatchesNothing) {
    folders.home = std::nullopt;
    folders.documents = std::nullopt;
    rebuild();
    EXPECT_FALSE(check_rel("file_read", "home/u/Documents/notes.txt"));
    EXPECT_TRUE(check_rel("file_read", "home/u/Desktop/a.txt"));
    EXPECT_TRUE(check_rel("file_read", "tmp/a.txt"));
}

TEST_F(CheckPath, PickedFilesAreAdmittedForEveryCommandAsExactNames) {
    s.file("outside/show [1].tessary");
    s.file("outside/show 1.tessary");
    access->allow_file(s.at("outside/show [1].tessary"));
    EXPECT_TRUE(check_rel("file_read", "outside/show [1].tessary"));
    EXPECT_TRUE(check_rel("file_write", "outside/show [1].tessary"));
    EXPECT_TRUE(check_rel("file_remove", "outside/show [1].tessary"));
    EXPECT_FALSE(check_rel("file_read", "outside/show 1.tessary"));

    access->allow_file(s.at("outside/a*?.txt"));
    EXPECT_TRUE(check_rel("file_write", "outside/a*?.txt"));
    EXPECT_FALSE(check_rel("file_write", "outside/abc.txt"));
}

TEST_F(CheckPath, APickedDocumentOutsideAdmitsExactlyItsBackupAndTemporaryFiles) {
    const std::string doc = s.at("outside/show.tessary");
    s.file("outside/show.tessary");
    access->allow_file(doc);
    const auto copy = access->check_path_pair(grants("file_copy"), "fs", doc, doc + ".bak");
    EXPECT_TRUE(copy);
    EXPECT_TRUE(check("file_write", doc + ".tmp-1700000000000"));
    EXPECT_TRUE(check_path_pair_ok("file_rename", doc + ".tmp-1700000000000", doc));
    EXPECT_TRUE(check("file_remove", doc + ".tmp-1700000000000-ab"));
    for (const std::string& other : {doc + ".bak2", doc + ".bak/x", doc + ".tmp-1/x", doc + "x.tmp-1",
                                     s.at("outside/other.tessary.bak"), s.at("outside/show.tessar.bak")})
        EXPECT_FALSE(check("file_write", other)) << other;

    // rename: the first refusal is the one reported
    const auto rename = access->check_path_pair(grants("file_rename"), "fs", "/etc/a", doc);
    EXPECT_EQ(rename.error(), "forbidden path: /etc/a");
}

TEST_F(CheckPath, NewNamesBehindLinksAreTestedWhereTheyWouldBeCreated) {
    s.folder("outside/dir");
    s.symlink(s.at("outside/dir"), "home/u/Documents/out.dir");
    s.symlink(s.at("home/u/Documents/out.dir"), "home/u/Documents/chain.dir"); // two links, ending outside
    s.symlink(s.at("outside/dir/new.txt"), "home/u/Documents/to-new.lnk");    // a link to a name not there yet
    s.symlink(s.at("home/u/Documents/to-new.lnk"), "home/u/Documents/chain.lnk");
    for (const char* rel : {"home/u/Documents/out.dir/new.txt", "home/u/Documents/chain.dir/new.txt",
                            "home/u/Documents/chain.dir/sub/new.txt", "home/u/Documents/to-new.lnk",
                            "home/u/Documents/chain.lnk"}) {
        EXPECT_FALSE(check_rel("file_write", rel)) << rel;
        EXPECT_FALSE(check_path_pair_ok("file_copy", s.at("home/u/Documents/notes.txt"), s.at(rel))) << rel;
        EXPECT_FALSE(check_path_pair_ok("file_rename", s.at("home/u/Documents/notes.txt"), s.at(rel))) << rel;
    }
    // A link that stays inside is fine, also to a name not there yet.
    s.symlink(s.at("home/u/Documents/QUORVANE"), "home/u/Desktop/q.dir");
    EXPECT_TRUE(check_rel("file_write", "home/u/Desktop/q.dir/new.txt"));
    s.symlink(s.at("home/u/Documents/later.txt"), "home/u/Desktop/later.lnk");
    EXPECT_TRUE(check_rel("file_write", "home/u/Desktop/later.lnk"));
}

TEST_F(CheckPath, AdmitsTestedJudgesTheRealPathOfWhatWasOpened) {
    EXPECT_TRUE(access->admits_tested(grants("file_read"), "fs", s.at("home/u/Documents/notes.txt")));
    EXPECT_FALSE(access->admits_tested(grants("file_read"), "fs", s.at("outside/etc/hostname")));
    access->allow_file(s.at("outside/etc/hostname"));
    EXPECT_TRUE(access->admits_tested(grants("file_read"), "fs", s.at("outside/etc/hostname")));
    EXPECT_FALSE(access->admits_tested(grants("file_read_text"), "fs", s.at("home/u/Documents/notes.txt")));
}

TEST_F(CheckPath, APickedSaveTargetThatDoesNotExistYetStaysAdmittedOnceWritten) {
    s.symlink(s.at("outside"), "out.lnk");
    const std::string chosen = s.at("out.lnk/new.html");
    access->allow_file(chosen);
    EXPECT_TRUE(check("file_write", chosen));
    s.file("outside/new.html");
    EXPECT_TRUE(check("file_read", chosen)); // now tested canonical
}

TEST_F(CheckPath, APickedSymbolicLinkAdmitsItsTarget) {
    s.file("elsewhere/real.tessary");
    s.symlink(s.at("elsewhere/real.tessary"), "outside/picked.tessary");
    access->allow_file(s.at("outside/picked.tessary"));
    EXPECT_TRUE(check_rel("file_read", "outside/picked.tessary"));
}

TEST_F(CheckPath, DroppedFolders) {
    s.file("outside/drop/a/b.txt");
    s.file("outside/dropx/c.txt");
    access->allow_folder(s.at("outside/drop"), true);
    for (const char* cmd : {"file_read", "file_write", "file_remove", "file_copy", "dir_read", "dir_create"})
        EXPECT_TRUE(check_rel(cmd, "outside/drop/a/b.txt")) << cmd;
    EXPECT_TRUE(check_rel("file_exists", "outside/drop"));
    EXPECT_FALSE(check_rel("file_read", "outside/dropx/c.txt"));

    access->allow_folder(s.at("outside/flat/"), false);
    EXPECT_TRUE(check_rel("file_write", "outside/flat/x.txt"));
    EXPECT_FALSE(check_rel("file_write", "outside/flat/sub/x.txt"));
}

TEST_F(CheckPath, FileAddresses) {
    const auto r = check("file_read", "file://" + s.at("home/u/Documents/notes.txt"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r.path, s.at("home/u/Documents/notes.txt"));
    EXPECT_TRUE(check("file_read", "FILE://localhost" + s.at("home/u/Documents/notes%2Etxt")));

    const auto host = check("file_read", "file://server/share/x");
    EXPECT_EQ(host.outcome, PathCheck::Outcome::invalid_url);
    EXPECT_EQ(host.error, "URL is not a valid path");

    // Dot segments of an address are resolved like an address does, then the scope decides.
    const std::string up = "file://" + s.at("home/u/Documents/%2E%2E/%2E%2E/%2E%2E/outside/etc/hostname");
    EXPECT_EQ(check("file_read", up).error, "forbidden path: " + up);
    // An escaped slash must not smuggle a parent step into the path.
    EXPECT_EQ(check("file_write", "file://" + s.at("home/u/Documents/..%2F..%2F..%2Foutside/x")).outcome,
              PathCheck::Outcome::traversal);
}

TEST_F(CheckPath, DenyWinsOverEveryAllow) {
    table.command_scopes[1].deny.push_back(ScopeEntry::path(ScopeFolder::documents, "private/**"));
    rebuild();
    access->allow_file(s.at("home/u/Documents/private/a.txt"));
    EXPECT_FALSE(check_rel("file_read", "home/u/Documents/private/a.txt"));
    EXPECT_TRUE(check_rel("file_read", "home/u/Documents/public/a.txt"));
    // The deny belongs to scope 1 only.
    EXPECT_TRUE(check_rel("file_write", "home/u/Documents/private/a.txt"));
}

class CountingFolders final : public FolderResolver {
public:
    explicit CountingFolders(FolderSet set) : inner_(std::move(set)) {}
    std::optional<std::filesystem::path> folder(ScopeFolder k) const override {
        ++calls;
        return inner_.folder(k);
    }
    mutable std::atomic<int> calls{0};

private:
    FixedFolders inner_;
};

TEST_F(CheckPath, FoldersAreResolvedOnceAtFirstUseOfAScope) {
    auto counting = std::make_shared<CountingFolders>(folders);
    AccessControl ac(table, counting);
    const auto g = grants("file_read");
    EXPECT_TRUE(ac.check_path(g, "fs", s.at("home/u/Documents/notes.txt")));
    const int after_first = counting->calls;
    EXPECT_EQ(after_first, 7); // the five user folders, and the data folder for each of the two snapshot names
    EXPECT_TRUE(ac.check_path(g, "fs", s.at("home/u/Desktop/x")));
    EXPECT_EQ(counting->calls, after_first);
}

TEST(Folders, FromEnvironment) {
    auto env = [](std::map<std::string, std::string> vars) {
        return [vars](const char* name) -> const char* {
            auto it = vars.find(name);
            return it == vars.end() ? nullptr : it->second.c_str();
        };
    };
    auto a = folders_from_environment(env({{"HOME", "/home/u"}}));
    EXPECT_EQ(a.home, std::filesystem::path("/home/u"));
    EXPECT_EQ(a.temporary, std::filesystem::path("/tmp"));
    EXPECT_EQ(a.data_home, std::filesystem::path("/home/u/.local/share"));
    EXPECT_EQ(FixedFolders(a).folder(ScopeFolder::app_data),
              std::filesystem::path("/home/u/.local/share/com.drobnic.quorvane.desktop"));
    EXPECT_FALSE(FixedFolders(a).folder(ScopeFolder::documents));

    auto b = folders_from_environment(env({{"HOME", "relative"}, {"TMPDIR", "/var/tmp"}, {"XDG_DATA_HOME", "/data"}}));
    EXPECT_FALSE(b.home);
    EXPECT_EQ(b.temporary, std::filesystem::path("/var/tmp"));
    EXPECT_EQ(FixedFolders(b).folder(ScopeFolder::app_data), std::filesystem::path("/data/com.drobnic.quorvane.desktop"));

    FolderSet empty;
    empty.home = std::filesystem::path("");
    EXPECT_FALSE(FixedFolders(empty).folder(ScopeFolder::home));
}

TEST(Folders, PageNames) {
    EXPECT_EQ(folder_from_name("appData"), ScopeFolder::app_data);
    EXPECT_EQ(folder_from_name("documents"), ScopeFolder::documents);
    EXPECT_EQ(folder_from_name("temporary"), ScopeFolder::temporary);
    EXPECT_FALSE(folder_from_name("Documents"));
}

} // namespace
} // namespace qvn::access

namespace qvn::access {
namespace {

TEST_F(CheckPath, AdditionsAndChecksFromManyThreads) {
    // Dialogs add from their own threads while commands check on workers; an
    // addition made before a check begins is seen by it.
    const auto g = grants("file_read");
    std::vector<std::thread> threads;
    std::atomic<int> refused{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                const std::string p = s.at("outside/t" + std::to_string(t) + "/" + std::to_string(i) + ".txt");
                access->allow_file(p);
                if (!access->check_path(g, "fs", p)) ++refused;
                if (!access->check_path(g, "fs", s.at("home/u/Documents/notes.txt"))) ++refused;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(access->run_allowances().allowed_count(), 200u);
}

} // namespace
} // namespace qvn::access
