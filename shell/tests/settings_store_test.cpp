// The settings file: atomic replacement, saving shortly after changes and
// at the end, and the store family's handles, keys and failures.

#include "host_fixture.hpp"
#include "services/file_ops.hpp"
#include "services/settings_store.hpp"
#include "services/store_family.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

using namespace qvn;
using namespace qvn::testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

bool eventually(const std::function<bool()>& ready, std::chrono::milliseconds limit = 3000ms) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

namespace {

// The settings file as its store writes it: through the one writer, with its mode and its name's link not followed.
void write_settings(const fs::path& file, const std::string& text) {
    services::write_file(file, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), services::Admit::any(),
                         services::ReplaceOptions::own_file(services::kSettingsFileMode));
}

// The system's random source as the writers see it. Fixed, the random part of
// every temporary name is known, so a test can place a link where a writer
// will look; otherwise it passes on to the kernel.
std::atomic<bool> fixed_random{false};

} // namespace

extern "C" ssize_t getrandom(void* buf, size_t n, unsigned flags) {
    if (fixed_random) {
        std::memset(buf, 0xab, n);
        return static_cast<ssize_t>(n);
    }
    return ::syscall(SYS_getrandom, buf, n, flags);
}

TEST(AtomicWrite, ReplacesTheTargetWholeAndLeavesNoTemporaryFile) {
    ScratchFolder s;
    s.write("settings.json", "old");
    write_settings(s.root() / "settings.json", "new content");
    EXPECT_EQ(s.read("settings.json"), "new content");
    EXPECT_EQ(names_in(s.root()), std::vector<std::string>{"settings.json"});
    struct stat st{};
    ASSERT_EQ(::stat(s.at("settings.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(AtomicWrite, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    ScratchFolder s;
    s.write("settings.json", "old");
    // The rename cannot replace a folder: the write fails before anything is written.
    fs::create_directories(s.root() / "folder.json" / "inside");
    EXPECT_THROW(write_settings(s.root() / "folder.json", "new"), services::FileFailure);
    EXPECT_EQ(names_in(s.root()), (std::vector<std::string>{"folder.json", "settings.json"}));
    EXPECT_EQ(s.read("settings.json"), "old");
}

namespace {

/** A link to `victim` at every name "<file>.tmp-<ms><suffix>" for the next seconds. */
std::vector<fs::path> links_at_temporary_names(const fs::path& file, const fs::path& victim, const std::string& suffix) {
    std::vector<fs::path> links;
    const std::int64_t now = services::now_ms();
    for (std::int64_t ms = now; ms < now + 4000; ++ms) {
        fs::path link = file;
        link += ".tmp-" + std::to_string(ms) + suffix;
        fs::create_symlink(victim, link);
        links.push_back(link);
    }
    return links;
}

void expect_links_untouched(const std::vector<fs::path>& links, const fs::path& victim) {
    for (const fs::path& l : links) {
        ASSERT_TRUE(fs::is_symlink(l)) << l;
        ASSERT_EQ(fs::read_symlink(l), victim) << l;
    }
}

} // namespace

// Whoever can write in the data folder could place links where a writer with a
// guessable temporary name would open one, and have the settings written over
// any file of the user's. The writer opens only names of its own, never through a link.
TEST(SettingsStore, ALinkWhereAGuessableTemporaryNameWouldBeIsNeverFollowed) {
    ScratchFolder s;
    s.write("elsewhere/victim.txt", "the user's own file");
    const fs::path victim = s.root() / "elsewhere" / "victim.txt";
    const fs::path file = s.root() / "data" / "settings.json";
    s.write("data/settings.json", R"({"k": 0})");
    const std::vector<fs::path> links = links_at_temporary_names(file, victim, "");
    services::SettingsStore store(file, std::chrono::hours(1));
    store.set("k", 1);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(ScratchFolder::read_path(victim), "the user's own file");
    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_EQ(nlohmann::json::parse(ScratchFolder::read_path(file)), (nlohmann::json{{"k", 1}}));
    expect_links_untouched(links, victim);
}

TEST(SettingsStore, ALinkAtTheWritersOwnTemporaryNameIsRefusedAndTheFileKept) {
    ScratchFolder s;
    s.write("elsewhere/victim.txt", "the user's own file");
    const fs::path victim = s.root() / "elsewhere" / "victim.txt";
    const fs::path file = s.root() / "settings.json";
    s.write("settings.json", R"({"k": 0})");
    // Every name the writer will try now is taken by a link.
    const std::vector<fs::path> links = links_at_temporary_names(file, victim, "-abababababababab");
    services::SettingsStore store(file, std::chrono::hours(1));
    store.set("k", 1);
    fixed_random = true;
    const bool written = store.flush();
    fixed_random = false;
    EXPECT_FALSE(written); // refused: the change stays pending
    EXPECT_EQ(ScratchFolder::read_path(victim), "the user's own file");
    EXPECT_EQ(nlohmann::json::parse(ScratchFolder::read_path(file)), (nlohmann::json{{"k", 0}}));
    expect_links_untouched(links, victim);
    // With names of its own again, the change goes in.
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(nlohmann::json::parse(ScratchFolder::read_path(file)), (nlohmann::json{{"k", 1}}));
    EXPECT_EQ(ScratchFolder::read_path(victim), "the user's own file");
}

TEST(SettingsStore, ALinkAtTheSettingsFileIsReplacedAndWhatItLedToKept) {
    ScratchFolder s;
    s.write("elsewhere/victim.txt", "the user's own file");
    const fs::path victim = s.root() / "elsewhere" / "victim.txt";
    const fs::path file = s.root() / "settings.json";
    fs::create_symlink(victim, file);
    {
        services::SettingsStore store(file, std::chrono::hours(1));
        store.set("k", 1);
    }
    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_EQ(nlohmann::json::parse(ScratchFolder::read_path(file)), (nlohmann::json{{"k", 1}}));
    EXPECT_EQ(ScratchFolder::read_path(victim), "the user's own file");
}

TEST(SettingsStore, ChangesReachTheFileOnceShortlyAfterTheLastOne) {
    ScratchFolder s;
    const fs::path file = s.root() / "data" / "settings.json"; // the folder is made when needed
    services::SettingsStore store(file, 80ms);
    for (int i = 0; i < 10; ++i) store.set("n", i);
    store.set("identity", {{"user", "Анна"}});
    EXPECT_FALSE(fs::exists(file)); // not at once
    ASSERT_TRUE(eventually([&] { return fs::exists(file); }));
    EXPECT_TRUE(eventually([&] { return store.writes() == 1; }));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(store.writes(), 1); // one write for the burst
    const auto j = nlohmann::json::parse(ScratchFolder::read_path(file));
    EXPECT_EQ(j, (nlohmann::json{{"n", 9}, {"identity", {{"user", "Анна"}}}}));
    EXPECT_EQ(names_in(file.parent_path()), std::vector<std::string>{"settings.json"});
}

TEST(SettingsStore, TheLastChangeIsWrittenWhenTheStoreEnds) {
    ScratchFolder s;
    const fs::path file = s.root() / "settings.json";
    {
        services::SettingsStore store(file, std::chrono::hours(1));
        store.set("recentFiles", nlohmann::json::array({"/a.tessary"}));
    }
    EXPECT_EQ(nlohmann::json::parse(ScratchFolder::read_path(file)), (nlohmann::json{{"recentFiles", {"/a.tessary"}}}));
}

TEST(SettingsStore, OpensWhatAnEarlierRunWroteAndKeepsTypes) {
    ScratchFolder s;
    s.write("settings.json", R"({"a": null, "b": [1, 2.5, "x"], "c": {"d": true}})");
    services::SettingsStore store(s.root() / "settings.json", 10ms);
    EXPECT_EQ(store.get("a"), nlohmann::json(nullptr)); // a stored null is present
    EXPECT_EQ(store.get("b"), nlohmann::json::parse(R"([1, 2.5, "x"])"));
    EXPECT_EQ(store.get("missing"), std::nullopt);
}

namespace {

std::string nested_file(std::size_t depth) {
    // {"recentFiles":[[…]]}: the outer object is the first level.
    return "{\"recentFiles\":" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

/** The one file beside settings.json that a damaged one was renamed to. */
std::optional<fs::path> kept_file(const fs::path& folder) {
    std::optional<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().starts_with("settings.json.damaged-")) out = e.path();
    return out;
}

} // namespace

TEST(SettingsStore, ADamagedFileIsSetAsideWholeAndTheStoreStartsEmpty) {
    const std::string huge = "{\"a\":\"" + std::string(services::kMaxSettingsBytes, 'x') + "\"}";
    const std::pair<std::string, std::string> cases[] = {
        {nested_file(300000), "it is nested deeper than 256 levels"},
        {nested_file(257), "it is nested deeper than 256 levels"},
        {huge, "it is larger than 16 MiB"},
        {"{\"a\": 1", "it is not valid JSON (byte 8)"},
        {"", "it is not valid JSON (byte 1)"},
        {"{\"a\": \"\xff\"}", "it is not valid JSON (byte 8)"},
        {"{\"a\": 1e999}", "it is not valid JSON"},
        {"[1, 2]", "it holds no JSON object"},
        {"\"text\"", "it holds no JSON object"},
    };
    for (const auto& [text, reason] : cases) {
        ScratchFolder s;
        s.write("settings.json", text);
        const fs::path file = s.root() / "settings.json";
        {
            services::SettingsStore store(file, std::chrono::hours(1));
            ASSERT_TRUE(store.set_aside()) << reason;
            EXPECT_EQ(store.set_aside()->reason, reason);
            EXPECT_EQ(kept_file(s.root()), store.set_aside()->kept_as);
            EXPECT_EQ(ScratchFolder::read_path(store.set_aside()->kept_as), text) << reason; // nothing lost
            EXPECT_FALSE(fs::exists(file));
            EXPECT_EQ(store.get("recentFiles"), std::nullopt);
            store.set("identity", {{"user", "A"}});
        }
        // The new file stands beside the kept one.
        EXPECT_EQ(nlohmann::json::parse(ScratchFolder::read_path(file)), (nlohmann::json{{"identity", {{"user", "A"}}}}));
        EXPECT_EQ(names_in(s.root()).size(), 2u) << reason;
    }
}

TEST(SettingsStore, AFileAtTheLimitsOpens) {
    ScratchFolder s;
    s.write("settings.json", nested_file(256));
    services::SettingsStore store(s.root() / "settings.json", 10ms);
    EXPECT_FALSE(store.set_aside());
    EXPECT_TRUE(store.get("recentFiles")->is_array());
}

TEST(SettingsStore, AKeptNameThatIsTakenIsNotReplaced) {
    EXPECT_EQ(services::set_aside_name("/d/settings.json", 1712000000000).string(), "/d/settings.json.damaged-1712000000000");
    EXPECT_EQ(services::set_aside_name("/d/settings.json", 5, 2).string(), "/d/settings.json.damaged-5-2");
    ScratchFolder s;
    // Damaged twice in one millisecond or not: each kept file stays.
    s.write("settings.json", "first");
    services::SettingsStore(s.root() / "settings.json", 10ms);
    s.write("settings.json", "second");
    services::SettingsStore(s.root() / "settings.json", 10ms);
    std::vector<std::string> kept;
    for (const auto& n : names_in(s.root())) kept.push_back(s.read(n));
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"first", "second"}));
}

TEST(SettingsStore, AFileThatIsNoRegularFileFailsAtOnceAndStays) {
    ScratchFolder s;
    // A FIFO would block a plain read forever, at every start.
    ASSERT_EQ(::mkfifo((s.root() / "settings.json").c_str(), 0600), 0);
    EXPECT_THROW(services::SettingsStore(s.root() / "settings.json", 10ms), services::SettingsFailure);
    fs::create_directory(s.root() / "folder.json");
    EXPECT_THROW(services::SettingsStore(s.root() / "folder.json", 10ms), services::SettingsFailure);
    EXPECT_EQ(names_in(s.root()), (std::vector<std::string>{"folder.json", "settings.json"}));
}

TEST(SettingsStore, AValueThatWouldMakeTheFileUnreadableIsRefusedAndTheOldOneKept) {
    ScratchFolder s;
    const fs::path file = s.root() / "settings.json";
    {
        services::SettingsStore store(file, std::chrono::hours(1));
        store.set("k", "old");
        const auto deep = [](std::size_t levels) {
            nlohmann::json v = nlohmann::json::array();
            for (std::size_t i = 1; i < levels; ++i) v = nlohmann::json::array({std::move(v)});
            return v;
        };
        store.set("deepest", deep(255)); // the file nests 256 levels
        EXPECT_THROW(store.set("k", deep(256)), services::SettingsFailure);
        EXPECT_THROW(store.set("new", std::string(services::kMaxSettingsBytes, 'x')), services::SettingsFailure);
        EXPECT_EQ(store.get("k"), nlohmann::json("old"));
        EXPECT_EQ(store.get("new"), std::nullopt);
    }
    // What was written opens again.
    services::SettingsStore again(file, 10ms);
    EXPECT_FALSE(again.set_aside());
    EXPECT_EQ(again.get("k"), nlohmann::json("old"));
}

TEST(SettingsStore, AWriteThatFailsStaysPendingAndIsRetried) {
    ScratchFolder s;
    s.write("blocker", "a file where the folder should be");
    const fs::path file = s.root() / "blocker" / "settings.json";
    services::SettingsStore store(file, 10ms);
    store.set("k", 1);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(store.writes(), 0);
    EXPECT_FALSE(store.flush());
    fs::remove(s.root() / "blocker");
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(nlohmann::json::parse(ScratchFolder::read_path(file)), (nlohmann::json{{"k", 1}}));
}

namespace {

class StoreFamilyTest : public ::testing::Test {
protected:
    StoreFamilyTest() : rig(user_folders(scratch)) {
        family = &rig.add(std::make_unique<services::StoreFamily>(rig.access->folder_resolver(), 20ms));
        file = scratch.root() / "home/.local/share/com.drobnic.quorvane.desktop/settings.json";
    }
    ScratchFolder scratch;
    HostRig rig;
    services::StoreFamily* family;
    fs::path file;
};

} // namespace

TEST_F(StoreFamilyTest, OpenGetSetOverTheChannel) {
    const auto h = value_of(*rig.json("plugin:store|settings_open", {{"name", "settings.json"}}));
    ASSERT_TRUE(h.is_number_integer());
    EXPECT_EQ(value_of(*rig.json("plugin:store|settings_open", {{"name", "settings.json"}})), h); // the same key space
    EXPECT_EQ(rig.json("plugin:store|settings_get", {{"handle", h}, {"key", "identity"}})->text, "{}");
    EXPECT_EQ(rig.json("plugin:store|settings_set", {{"handle", h}, {"key", "identity"}, {"value", {{"user", "A"}}}})->text,
              "null");
    EXPECT_EQ(rig.json("plugin:store|settings_set", {{"handle", h}, {"key", "lastSaveDir"}, {"value", nullptr}})->text, "null");
    EXPECT_EQ(value_of(*rig.json("plugin:store|settings_get", {{"handle", h}, {"key", "identity"}})),
              (nlohmann::json{{"value", {{"user", "A"}}}}));
    EXPECT_EQ(value_of(*rig.json("plugin:store|settings_get", {{"handle", h}, {"key", "lastSaveDir"}})),
              (nlohmann::json{{"value", nullptr}}));
    ASSERT_TRUE(eventually([&] { return fs::exists(file); }));
    EXPECT_EQ(nlohmann::json::parse(ScratchFolder::read_path(file)),
              (nlohmann::json{{"identity", {{"user", "A"}}}, {"lastSaveDir", nullptr}}));
}

TEST_F(StoreFamilyTest, FailuresAreTexts) {
    const std::pair<nlohmann::json, const char*> opens[] = {
        {{{"name", "../settings.json"}}, "the settings file name ../settings.json is not a plain file name"},
        {{{"name", "/etc/passwd"}}, "the settings file name /etc/passwd is not a plain file name"},
        {{{"name", ".."}}, "the settings file name .. is not a plain file name"},
        {{{"name", ""}}, "the settings file name  is not a plain file name"},
        {nlohmann::json::object(), "invalid args `name` for command `plugin:store|settings_open`: missing required key `name`"},
    };
    for (const auto& [args, text] : opens) EXPECT_EQ(rig.json("plugin:store|settings_open", args)->text, text);
    EXPECT_EQ(rig.json("plugin:store|settings_get", {{"handle", 7}, {"key", "a"}})->text,
              "no settings file is open with handle 7");
    EXPECT_EQ(rig.json("plugin:store|settings_get", {{"handle", 1.5}, {"key", "a"}})->text,
              "no settings file is open with handle 1.5");
    const auto h = value_of(*rig.json("plugin:store|settings_open", {{"name", "settings.json"}}));
    EXPECT_EQ(rig.json("plugin:store|settings_set", {{"handle", h}, {"key", "a"}})->text,
              "invalid args `value` for command `plugin:store|settings_set`: missing required key `value`");
    EXPECT_EQ(rig.json("plugin:store|settings_get", {{"handle", "1"}, {"key", "a"}})->text,
              "invalid args `handle` for command `plugin:store|settings_get`: expected a number, got a string");
    EXPECT_EQ(rig.json("plugin:store|settings_clear", {{"handle", h}})->text, "Command plugin:store|settings_clear not found");
}

TEST_F(StoreFamilyTest, ADamagedFileIsSetAsideAndTheFirstOpenerHearsOfIt) {
    scratch.write("home/.local/share/com.drobnic.quorvane.desktop/settings.json", nested_file(300000));
    const auto first = value_of(*rig.json("plugin:store|settings_open", {{"name", "settings.json"}}));
    ASSERT_TRUE(first.is_object()) << first;
    EXPECT_EQ(first["reason"], "it is nested deeper than 256 levels");
    const fs::path kept = first["setAside"].get<std::string>();
    EXPECT_EQ(kept.parent_path(), file.parent_path());
    EXPECT_EQ(ScratchFolder::read_path(kept), nested_file(300000));
    // Later openers get the handle alone; the store is empty and works.
    EXPECT_EQ(value_of(*rig.json("plugin:store|settings_open", {{"name", "settings.json"}})), first["handle"]);
    EXPECT_EQ(rig.json("plugin:store|settings_get", {{"handle", first["handle"]}, {"key", "recentFiles"}})->text, "{}");
}

TEST_F(StoreFamilyTest, OnlyTheProgramsSettingsFileOpensAndNoValueMakesItUnreadable) {
    // The snapshot is the file service's, behind its own scopes.
    const std::string snapshot = "home/.local/share/com.drobnic.quorvane.desktop/autosave.json";
    scratch.write(snapshot, "{\"junk\":" + std::string(300000, '[') + std::string(300000, ']') + "}");
    EXPECT_EQ(rig.json("plugin:store|settings_open", {{"name", "autosave.json"}})->text,
              "the settings file name autosave.json is not one of the program's settings files");
    EXPECT_EQ(scratch.read(snapshot).size(), 300000u * 2 + 9);
    const auto h = value_of(*rig.json("plugin:store|settings_open", {{"name", "settings.json"}}));
    EXPECT_EQ(rig.json("plugin:store|settings_set",
                       {{"handle", h}, {"key", "big"}, {"value", std::string(services::kMaxSettingsBytes, 'x')}})
                  ->text,
              "the value of big is not stored: it would make the settings file larger than 16 MiB");
    EXPECT_EQ(rig.json("plugin:store|settings_get", {{"handle", h}, {"key", "big"}})->text, "{}");
}

TEST_F(StoreFamilyTest, FlushingAtTheEndWritesWhatIsPending) {
    ScratchFolder other;
    auto folders = std::make_shared<access::FixedFolders>(user_folders(other));
    const fs::path f = other.root() / "home/.local/share/com.drobnic.quorvane.desktop/settings.json";
    {
        HostRig r(user_folders(other));
        auto& fam = r.add(std::make_unique<services::StoreFamily>(folders, std::chrono::hours(1)));
        (void)fam;
        const auto h = value_of(*r.json("plugin:store|settings_open", {{"name", "settings.json"}}));
        r.json("plugin:store|settings_set", {{"handle", h}, {"key", "k"}, {"value", "v"}});
        EXPECT_FALSE(fs::exists(f));
    }
    EXPECT_EQ(nlohmann::json::parse(ScratchFolder::read_path(f)), (nlohmann::json{{"k", "v"}}));
}
