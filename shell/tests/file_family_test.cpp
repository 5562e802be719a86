// The file-access family behind the channel: arguments, raw bytes, the
// scopes of each command and what each operation does to the disk.

#include "host_fixture.hpp"
#include "services/file_family.hpp"
#include "services/file_ops.hpp"

#include <gtest/gtest.h>

using namespace qvn;
using namespace qvn::testing;
namespace fs = std::filesystem;

namespace {

// Sends file commands through a host rig that works on a scratch folder, then checks both the
// answer and what the disk holds. A test lays out its files with scratch and calls rig.json for
// commands that answer in JSON or rig.raw for those that carry bytes. A refusal or failure comes
// back as an Answer whose text is compared word for word. Googletest builds a new fixture for each
// test, so files and allowances do not pass from one test to the next. Ranged reads have a binary
// head of their own, which a small decoder below unpacks.
class FileFamilyTest : public ::testing::Test {
protected:
    FileFamilyTest() : rig(user_folders(scratch)) {
        // The family gets the rig's own access object, so an allowance a test makes later through
        // rig.access counts for the commands that follow.
        rig.add(std::make_unique<services::FileFamily>(rig.access));
        docs = scratch.at("home/Documents");
        // This builds the path and creates nothing: the autosave test starts from the folder being
        // absent.
        app_data = scratch.at("home/.local/share/com.drobnic.quorvane.desktop");
    }
    // Declared before rig on purpose: members are built in this order, and rig's initializer
    // already uses scratch. They are destroyed in reverse, so the rig is gone before its folder
    // is.
    ScratchFolder scratch;
    HostRig rig;
    std::string docs, app_data;
};

} // namespace

TEST_F(FileFamilyTest, BytesTravelRawBothWays) {
    std::string bytes;
    // 7 is odd, so 256 bytes in a row take all 256 values, zero and those above 0x7F included. i /
    // 256 shifts each block by one: byte 0 is 0, byte 256 is 1792 + 1 = 1793, which leaves 1. A
    // lost or swapped block therefore shows.
    for (int i = 0; i < 70000; ++i) bytes.push_back(static_cast<char>((i * 7 + i / 256) & 0xFF));
    const std::string path = docs + "/show.tessary";
    auto w = rig.raw("plugin:fs|file_write", {{"path", path}}, bytes);
    ASSERT_EQ(w->kind, Answer::bytes) << w->text;
    EXPECT_EQ(w->text, "");
    EXPECT_EQ(scratch.read("home/Documents/show.tessary"), bytes);
    auto r = rig.raw("plugin:fs|file_read", {{"path", path}});
    ASSERT_EQ(r->kind, Answer::bytes) << r->text;
    EXPECT_EQ(r->text, bytes);
    // An empty body writes an empty file.
    rig.raw("plugin:fs|file_write", {{"path", path}}, "");
    // The file held 70000 bytes before, so size 0 shows that an empty body was written and not
    // taken for a missing one.
    EXPECT_EQ(fs::file_size(path), 0u);
}

TEST_F(FileFamilyTest, RawCommandsRefuseTheJsonChannelAndTouchNothing) {
    scratch.write("home/Documents/show.tessary", "kept");
    for (const char* cmd : {"plugin:fs|file_read", "plugin:fs|file_write"}) {
        auto a = rig.json(cmd, {{"path", docs + "/show.tessary"}});
        EXPECT_EQ(a->kind, Answer::error);
        EXPECT_EQ(a->text, std::string("command ") + cmd + " carries raw bytes: call it through invokeBinary");
    }
    // A write let through without a body could have emptied the file, so the error texts alone
    // would not be enough.
    EXPECT_EQ(scratch.read("home/Documents/show.tessary"), "kept");
}

TEST_F(FileFamilyTest, ArgumentErrorsNameTheArgumentAndTheCommand) {
    // The path "/a" lies outside the scratch folder, yet the answers name the argument: arguments
    // are checked before scopes. A null path counts as a value of the wrong type, not as a missing
    // key.
    const std::tuple<const char*, nlohmann::json, const char*> cases[] = {
        {"plugin:fs|file_exists", nlohmann::json::object(),
         "invalid args `path` for command `plugin:fs|file_exists`: missing required key `path`"},
        {"plugin:fs|file_exists", {{"path", 5}},
         "invalid args `path` for command `plugin:fs|file_exists`: expected a string, got a number"},
        {"plugin:fs|file_copy", {{"from", "/a"}},
         "invalid args `to` for command `plugin:fs|file_copy`: missing required key `to`"},
        {"plugin:fs|dir_create", {{"path", "/a"}, {"recursive", "yes"}},
         "invalid args `recursive` for command `plugin:fs|dir_create`: expected a boolean, got a string"},
        {"plugin:fs|file_read_text", {{"path", nullptr}},
         "invalid args `path` for command `plugin:fs|file_read_text`: expected a string, got null"},
    };
    for (const auto& [cmd, args, text] : cases) {
        auto a = rig.json(cmd, args);
        EXPECT_EQ(a->kind, Answer::error) << cmd;
        EXPECT_EQ(a->text, text);
    }
    // file_read takes no JSON call, so its argument error has to be provoked on the raw channel;
    // the wording is the same.
    auto raw = rig.raw("plugin:fs|file_read", nlohmann::json::object());
    EXPECT_EQ(raw->text, "invalid args `path` for command `plugin:fs|file_read`: missing required key `path`");
}

TEST_F(FileFamilyTest, EachCommandMeetsItsOwnScope) {
    scratch.write("home/Documents/show.tessary", "doc");
    scratch.write("home/.local/share/com.drobnic.quorvane.desktop/settings.json", "{}");
    scratch.write("outside/pic.jpg", "pic");
    const std::string show = docs + "/show.tessary";
    const std::string outside = scratch.at("outside/pic.jpg");
    const std::string settings = app_data + "/settings.json";
    struct Case {
        const char* cmd;
        nlohmann::json args;
        std::string refused; // the refused path, "" when admitted
    };
    // The same path can pass one command and fail another: app_data may be asked about with
    // file_exists, while settings.json inside it may be neither read as text nor removed. For
    // commands with two paths the answer names the one refused: the target in the copy, the source
    // in the rename.
    const Case cases[] = {
        {"plugin:fs|file_exists", {{"path", docs + "/QUORVANE"}}, ""},
        {"plugin:fs|file_exists", {{"path", scratch.at("home")}}, scratch.at("home")}, // ** covers only what lies below
        {"plugin:fs|file_exists", {{"path", app_data}}, ""},
        {"plugin:fs|file_exists", {{"path", outside}}, outside},
        {"plugin:fs|file_read_text", {{"path", show}}, show},
        {"plugin:fs|file_read_text", {{"path", settings}}, settings},
        {"plugin:fs|dir_create", {{"path", app_data + "/inner"}, {"recursive", true}}, app_data + "/inner"},
        {"plugin:fs|file_remove", {{"path", show}}, show},
        {"plugin:fs|file_remove", {{"path", settings}}, settings},
        {"plugin:fs|file_copy", {{"from", show}, {"to", scratch.at("outside/show.bak")}}, scratch.at("outside/show.bak")},
        {"plugin:fs|file_rename", {{"from", outside}, {"to", docs + "/pic.jpg"}}, outside},
    };
    for (const Case& c : cases) {
        auto a = rig.json(c.cmd, c.args);
        // Admitted means no error, not that something was found: docs/QUORVANE does not exist, and
        // file_exists still answers with a value.
        if (c.refused.empty()) EXPECT_NE(a->kind, Answer::error) << c.cmd << " " << c.args.dump() << ": " << a->text;
        else EXPECT_EQ(a->text, "forbidden path: " + c.refused) << c.cmd << " " << c.args.dump();
    }
    // Refusals changed nothing.
    EXPECT_EQ(scratch.read("home/Documents/show.tessary"), "doc");
    // The refused rename had this file as its source, so it must still be in its old place.
    EXPECT_EQ(scratch.read("outside/pic.jpg"), "pic");
    EXPECT_FALSE(fs::exists(scratch.at("outside/show.bak")));
    EXPECT_FALSE(fs::exists(app_data + "/inner"));
    auto raw = rig.raw("plugin:fs|file_read", {{"path", outside}});
    EXPECT_EQ(raw->text, "forbidden path: " + outside);
}

TEST_F(FileFamilyTest, ARefusedWindowGetsNoFileCommandAtAll) {
    scratch.write("home/Documents/show.tessary", "doc");
    // Labels are compared whole and with case, so neither "Main" nor "main2" passes for "main".
    // The path is one the main window may read; the refusal therefore concerns the command and not
    // the path.
    for (const char* label : {"Main", "main2", "other", ""}) {
        auto a = rig.raw("plugin:fs|file_read", {{"path", docs + "/show.tessary"}}, {}, label);
        EXPECT_EQ(a->text, "command plugin:fs|file_read not allowed") << label;
    }
    auto print = rig.raw("plugin:fs|file_read", {{"path", docs + "/show.tessary"}}, {}, "print");
    EXPECT_EQ(print->text, "doc");
}

TEST_F(FileFamilyTest, TheSaveRoadOfADocument) {
    const std::string show = docs + "/show.tessary";
    scratch.write("home/Documents/show.tessary", "old");
    const std::string tmp = show + ".tmp-1712345678901";
    EXPECT_EQ(rig.raw("plugin:fs|file_write", {{"path", tmp}}, "new")->kind, Answer::bytes);
    // The copy has to come before the rename. At this point show holds "old" and tmp holds "new";
    // the copy puts "old" into the backup, then the rename puts "new" in show's place. The other
    // way round, the backup would get "new" and the old document would be lost.
    EXPECT_EQ(rig.json("plugin:fs|file_copy", {{"from", show}, {"to", show + ".bak"}})->text, "null");
    EXPECT_EQ(rig.json("plugin:fs|file_rename", {{"from", tmp}, {"to", show}})->text, "null");
    EXPECT_EQ(scratch.read("home/Documents/show.tessary"), "new");
    EXPECT_EQ(scratch.read("home/Documents/show.tessary.bak"), "old");
    // The rename moved the name, it did not copy the file, so the temporary one is gone.
    EXPECT_EQ(rig.json("plugin:fs|file_exists", {{"path", tmp}})->text, "false");
    // A copy replaces an older backup.
    EXPECT_EQ(rig.json("plugin:fs|file_copy", {{"from", show}, {"to", show + ".bak"}})->text, "null");
    EXPECT_EQ(scratch.read("home/Documents/show.tessary.bak"), "new");
    // Only temporary names may be removed below the user folders.
    scratch.write("home/Documents/show.tessary.tmp-5", "x");
    EXPECT_EQ(rig.json("plugin:fs|file_remove", {{"path", show + ".tmp-5"}})->text, "null");
    EXPECT_FALSE(fs::exists(show + ".tmp-5"));
}

TEST_F(FileFamilyTest, TheAutosaveSnapshotInTheApplicationDataFolder) {
    // A missing folder is an ordinary "false" here, not an error, so a caller can ask first and
    // create afterwards.
    EXPECT_EQ(rig.json("plugin:fs|file_exists", {{"path", app_data}})->text, "false");
    EXPECT_EQ(rig.json("plugin:fs|dir_create", {{"path", app_data}, {"recursive", true}})->text, "null");
    EXPECT_TRUE(fs::is_directory(app_data));
    // Creating it again is no failure with parents, a failure without.
    EXPECT_EQ(rig.json("plugin:fs|dir_create", {{"path", app_data}, {"recursive", true}})->text, "null");
    // Without recursive, the existing folder is reported as a failure and the system's reason ends
    // the text.
    auto flat = rig.json("plugin:fs|dir_create", {{"path", app_data}, {"recursive", false}});
    EXPECT_EQ(flat->kind, Answer::error);
    EXPECT_EQ(flat->text, "cannot create the folder " + app_data + ": File exists");
    const std::string tmp = app_data + "/autosave.json.tmp-99";
    rig.raw("plugin:fs|file_write", {{"path", tmp}}, "{\"a\":\"Шоу\"}");
    EXPECT_EQ(rig.json("plugin:fs|file_rename", {{"from", tmp}, {"to", app_data + "/autosave.json"}})->text, "null");
    // The snapshot went out as raw UTF-8 bytes and comes back as a JSON string. value_of has to
    // yield the same quotes and Cyrillic letters, so escaping on the way must lose nothing.
    EXPECT_EQ(value_of(*rig.json("plugin:fs|file_read_text", {{"path", app_data + "/autosave.json"}})), "{\"a\":\"Шоу\"}");
    EXPECT_EQ(rig.json("plugin:fs|file_remove", {{"path", app_data + "/autosave.json"}})->text, "null");
}

TEST_F(FileFamilyTest, ADamagedSnapshotIsSetAsideBesideItselfNeverOverAnotherFile) {
    fs::create_directories(app_data);
    const std::string snapshot = app_data + "/autosave-2.json";
    scratch.write("home/.local/share/com.drobnic.quorvane.desktop/autosave-2.json", "{cut");
    const auto first = rig.json("plugin:fs|file_set_aside", {{"path", snapshot}});
    ASSERT_EQ(first->kind, Answer::value) << first->text;
    // The command answers with the path the file was moved to. The end of that name is not known
    // beforehand, so the test checks the beginning and uses the answered path from here on.
    const std::string kept = value_of(*first).get<std::string>();
    EXPECT_TRUE(kept.starts_with(snapshot + ".damaged-")) << kept;
    EXPECT_FALSE(fs::exists(snapshot));
    EXPECT_TRUE(fs::exists(kept));
    // A second damaged one never takes the first one's place.
    scratch.write("home/.local/share/com.drobnic.quorvane.desktop/autosave-2.json", "");
    // The snapshot has the same name as before, so the new name must differ from the first even
    // when both calls come right after each other. Otherwise the rename would replace the first
    // damaged file.
    const std::string second = value_of(*rig.json("plugin:fs|file_set_aside", {{"path", snapshot}})).get<std::string>();
    EXPECT_NE(second, kept);
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_TRUE(fs::exists(second));
    // Both earlier calls moved the snapshot away and nothing wrote it again, so there is nothing
    // left to set aside.
    EXPECT_EQ(rig.json("plugin:fs|file_set_aside", {{"path", snapshot}})->text,
              "cannot set aside " + snapshot + ": No such file or directory");
    EXPECT_EQ(rig.json("plugin:fs|file_set_aside", {{"path", docs + "/show.tessary"}})->kind, Answer::error);
}

TEST_F(FileFamilyTest, SystemFailuresComeBackAsTexts) {
    scratch.write("home/Documents/bad.json.tmp-1", "\xFF\xFE");
    // The name carries .tmp- so that the remove scope lets it through; the failure then comes from
    // the system and not as a forbidden path.
    fs::create_directories(docs + "/folder.tmp-1");
    const std::string missing = docs + "/missing.tessary";
    EXPECT_EQ(rig.raw("plugin:fs|file_read", {{"path", missing}})->text,
              "cannot read " + missing + ": No such file or directory");
    EXPECT_EQ(rig.raw("plugin:fs|file_read", {{"path", docs}})->text, "cannot read " + docs + ": Is a directory");
    // Writing does not create missing parent folders; dir_create with recursive is there for that.
    EXPECT_EQ(rig.raw("plugin:fs|file_write", {{"path", docs + "/no/such/x"}}, "x")->text,
              "cannot write " + docs + "/no/such/x: No such file or directory");
    EXPECT_EQ(rig.json("plugin:fs|file_remove", {{"path", docs + "/folder.tmp-1"}})->text,
              "cannot remove " + docs + "/folder.tmp-1: Is a directory");
    EXPECT_TRUE(fs::is_directory(docs + "/folder.tmp-1"));
    EXPECT_EQ(rig.json("plugin:fs|file_rename", {{"from", missing}, {"to", docs + "/x"}})->text,
              "cannot rename " + missing + ": No such file or directory");
}

TEST_F(FileFamilyTest, RunAllowancesOpenAFileOutsideTheFoldersToEveryCommand) {
    // Read as a glob pattern, "[1]" matches the single character 1, so "show [1].tessary" would
    // stand for "show 1.tessary". The second file has exactly that name and would be admitted by
    // mistake if the brackets were not taken literally.
    scratch.write("usb/show [1].tessary", "usb");
    scratch.write("usb/show 1.tessary", "other");
    const std::string picked = scratch.at("usb/show [1].tessary");
    EXPECT_EQ(rig.raw("plugin:fs|file_read", {{"path", picked}})->text, "forbidden path: " + picked);
    // One allowance for the picked file serves reading, writing and copying below; no command
    // needs its own.
    rig.access->control().allow_file(picked);
    EXPECT_EQ(rig.raw("plugin:fs|file_read", {{"path", picked}})->text, "usb");
    EXPECT_EQ(rig.raw("plugin:fs|file_write", {{"path", picked}}, "saved")->kind, Answer::bytes);
    EXPECT_EQ(scratch.read("usb/show [1].tessary"), "saved");
    // The brackets stand for themselves; the backup beside it is admitted with it.
    const std::string other = scratch.at("usb/show 1.tessary");
    EXPECT_EQ(rig.raw("plugin:fs|file_read", {{"path", other}})->text, "forbidden path: " + other);
    EXPECT_EQ(rig.json("plugin:fs|file_copy", {{"from", picked}, {"to", picked + ".bak"}})->text, "null");
    EXPECT_EQ(rig.json("plugin:fs|file_copy", {{"from", picked}, {"to", other + ".bak"}})->text,
              "forbidden path: " + other + ".bak");
    // A dropped folder opens everything below it, removal included.
    rig.access->admit_dropped({scratch.at("usb")});
    EXPECT_EQ(rig.raw("plugin:fs|file_read", {{"path", other}})->text, "other");
    // This name has no .tmp- part. Below the user folders such a file may not be removed, so it is
    // the dropped folder that allows it.
    EXPECT_EQ(rig.json("plugin:fs|file_remove", {{"path", other}})->text, "null");
}

TEST_F(FileFamilyTest, ACommandThatNoServiceOffersFailsNamingIt) {
    // These three pass the permission check and then find no service to handle them, which gives
    // "not found". file_truncate below is stopped at the permission check and gives "not allowed".
    for (const char* cmd : {"plugin:fs|dir_read", "plugin:fs|file_read_lines", "plugin:fs|file_open"}) {
        auto a = rig.json(cmd, {{"path", docs}});
        EXPECT_EQ(a->text, std::string("Command ") + cmd + " not found");
    }
    EXPECT_EQ(rig.json("plugin:fs|file_truncate", {{"path", docs}})->text, "command plugin:fs|file_truncate not allowed");
}

namespace {

struct Ranged {
    std::uint64_t size = 0, stamp = 0, change_stamp = 0;
    std::string bytes;
};

// A ranged file_read answer: size, stamp and change stamp, 8 little-endian bytes each, then the stretch.
Ranged ranged(const Answer& a) {
    Ranged r;
    EXPECT_EQ(a.kind, Answer::bytes) << a.text;
    // EXPECT_EQ above does not end the function, so an error text can get this far. The loop reads
    // up to index 16 + 7 = 23; a shorter answer must return here with zeros.
    if (a.text.size() < services::kRangedHeadBytes) return r;
    // Runs from the highest byte down, shifting what it has by 8 each time. For size 300000
    // (0x0493E0) the file sends E0 93 04 and five zeros: the zeros come first, then 0x04, 0x0493,
    // 0x0493E0. The cast to uint8_t matters where char is signed: E0 would otherwise be negative
    // and set all the upper bits.
    for (int i = 7; i >= 0; --i) {
        r.size = (r.size << 8) | static_cast<std::uint8_t>(a.text[static_cast<std::size_t>(i)]);
        r.stamp = (r.stamp << 8) | static_cast<std::uint8_t>(a.text[static_cast<std::size_t>(8 + i)]);
        r.change_stamp = (r.change_stamp << 8) | static_cast<std::uint8_t>(a.text[static_cast<std::size_t>(16 + i)]);
    }
    r.bytes = a.text.substr(services::kRangedHeadBytes);
    return r;
}

} // namespace

TEST_F(FileFamilyTest, ARangedReadAnswersTheStretchWithTheFilesSizeAndStamp) {
    std::string bytes;
    for (int i = 0; i < 300000; ++i) bytes.push_back(static_cast<char>((i * 31) & 0xFF));
    scratch.write("home/Documents/big.csv", bytes);
    const std::string path = docs + "/big.csv";
    // Each case holds the extra arguments, then the start and length of the expected stretch. For
    // offset 900000 the expected start is 300000, because substr throws for a start beyond the end
    // but gives an empty string exactly at it. A null offset counts as 0.
    const std::tuple<nlohmann::json, std::size_t, std::size_t> cases[] = {
        {{{"offset", 0}, {"length", 65536}}, 0, 65536},
        {{{"offset", 65536}, {"length", 100000}}, 65536, 100000},
        {{{"offset", 299990}, {"length", 100}}, 299990, 10}, // cut at the end
        {{{"offset", 300000}, {"length", 100}}, 300000, 0},
        {{{"offset", 900000}, {"length", 1}}, 300000, 0},
        {{{"offset", 5}}, 5, 299995}, // to the end
        {{{"length", 3}, {"offset", nullptr}}, 0, 3},
        {{{"offset", 0}, {"length", 0}}, 0, 0},
    };
    std::uint64_t stamp = 0;
    for (const auto& [extra, from, count] : cases) {
        nlohmann::json args = extra;
        args["path"] = path;
        const Ranged r = ranged(*rig.raw("plugin:fs|file_read", args));
        // The size is that of the whole file, even when the stretch is cut short or empty.
        EXPECT_EQ(r.size, bytes.size()) << args.dump();
        EXPECT_EQ(r.bytes, bytes.substr(from, count)) << args.dump();
        // 0 means no answer seen yet: the first case sets the stamp and the others must repeat it.
        if (stamp == 0) stamp = r.stamp;
        EXPECT_EQ(r.stamp, stamp) << "the same file, the same stamp";
    }
    // Without offset and length the answer is the file itself, as before.
    EXPECT_EQ(rig.raw("plugin:fs|file_read", {{"path", path}, {"offset", nullptr}})->text, bytes);

    // Written (even to the same size), or replaced by another file: another stamp.
    scratch.write("home/Documents/big.csv", std::string(bytes.size(), 'x'));
    const Ranged rewritten = ranged(*rig.raw("plugin:fs|file_read", {{"path", path}, {"offset", 0}, {"length", 4}}));
    EXPECT_EQ(rewritten.bytes, "xxxx");
    EXPECT_NE(rewritten.stamp, stamp);
    scratch.write("home/Documents/other.csv", std::string(bytes.size(), 'x'));
    // The file moved in has the same size and the same bytes as the one it replaces, so neither
    // can tell them apart; the stamp has to.
    fs::rename(docs + "/other.csv", path);
    EXPECT_NE(ranged(*rig.raw("plugin:fs|file_read", {{"path", path}, {"length", 4}})).stamp, rewritten.stamp);
}

TEST_F(FileFamilyTest, ARangedReadKeepsTheChecksOfAWholeRead) {
    scratch.write("home/Documents/show.csv", "abc");
    scratch.write("outside/secret.csv", "secret");
    const std::string outside = scratch.at("outside/secret.csv");
    const nlohmann::json stretch = {{"offset", 0}, {"length", 2}};
    auto with = [&](const std::string& path) {
        nlohmann::json a = stretch;
        a["path"] = path;
        return a;
    };
    EXPECT_EQ(rig.raw("plugin:fs|file_read", with(outside))->text, "forbidden path: " + outside);
    EXPECT_EQ(rig.json("plugin:fs|file_read", with(docs + "/show.csv"))->text,
              "command plugin:fs|file_read carries raw bytes: call it through invokeBinary");
    EXPECT_EQ(rig.raw("plugin:fs|file_read", with(docs))->text, "cannot read " + docs + ": Is a directory");
    EXPECT_EQ(rig.raw("plugin:fs|file_read", with(docs + "/gone.csv"))->text,
              "cannot read " + docs + "/gone.csv: No such file or directory");
    // A link into the scopes is followed; one leading outside is refused.
    fs::create_symlink(docs + "/show.csv", docs + "/in.csv");
    // The link itself lies in an admitted folder, so judging its name would let it through. It is
    // judged by where it leads, while the refusal names the path that was asked for.
    fs::create_symlink(outside, docs + "/out.csv");
    EXPECT_EQ(ranged(*rig.raw("plugin:fs|file_read", with(docs + "/in.csv"))).bytes, "ab");
    EXPECT_EQ(rig.raw("plugin:fs|file_read", with(docs + "/out.csv"))->text, "forbidden path: " + docs + "/out.csv");
    EXPECT_EQ(rig.raw("plugin:fs|file_read", with(docs + "/show.csv"), {}, "other")->text,
              "command plugin:fs|file_read not allowed");

    // The file exists and is admitted, which leaves the number as the one thing to refuse. 1e300
    // is whole but far beyond what 64 bits can hold, so it must be caught before it is converted.
    const std::tuple<nlohmann::json, const char*> bad[] = {
        {{{"offset", -1}}, "offset"},
        {{{"offset", 1.5}}, "offset"},
        {{{"length", -4}}, "length"},
        {{{"length", 1e300}}, "length"},
    };
    for (const auto& [args, key] : bad) {
        nlohmann::json a = args;
        a["path"] = docs + "/show.csv";
        EXPECT_EQ(rig.raw("plugin:fs|file_read", a)->text,
                  std::string("invalid args `") + key + "` for command `plugin:fs|file_read`: expected a whole number of bytes from 0")
            << a.dump();
    }
    // A string of digits is not turned into a number; the wrong type has its own text, apart from
    // that for a bad value.
    EXPECT_EQ(rig.raw("plugin:fs|file_read", {{"path", docs + "/show.csv"}, {"length", "2"}})->text,
              "invalid args `length` for command `plugin:fs|file_read`: expected a number, got a string");
}
