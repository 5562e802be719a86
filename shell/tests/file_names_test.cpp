// Names the file operations make and meet: temporaries that fit beside a
// target of any legal name, a disk that refuses a name's characters, and
// the stamps that tell a changed file from one whose status alone changed.

#include "host_fixture.hpp"
#include "services/file_family.hpp"
#include "services/file_names.hpp"
#include "services/file_ops.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <algorithm>
#include <cstring>
#include <functional>
#include <regex>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace qvn;
using namespace qvn::testing;
namespace fs = std::filesystem;

namespace {

// The folder fixture shared by the tests that touch a disk. Members are built in the order they
// are declared, so scratch has to stay above rig, whose constructor reads the folders out of it.
class FileNamesTest : public ::testing::Test {
protected:
    FileNamesTest() : rig(user_folders(scratch)) {
        rig.add(std::make_unique<services::FileFamily>(rig.access));
        docs = scratch.at("home/Documents");
    }
    // Sorted because directory_iterator gives no fixed order; a caller has to sort its expected
    // list the same way before comparing.
    std::vector<std::string> names_in(const std::string& folder) const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    ScratchFolder scratch;
    HostRig rig;
    std::string docs;
};

// A document name of exactly `bytes` bytes ending in ".tessary", of `unit` repeated (and ASCII to fill).
std::string name_of(std::size_t bytes, const std::string& unit) {
    const std::string ext = ".tessary";
    // Sizes are counted in bytes. The extension takes 8, so 221 bytes of "ж" (2 bytes each) leave
    // 213 for the stem: 106 letters make 212 and one 'x' fills the odd byte. Below 8 bytes the
    // extension alone comes back, longer than asked.
    std::string stem;
    while (stem.size() + unit.size() + ext.size() <= bytes) stem += unit;
    while (stem.size() + ext.size() < bytes) stem += 'x';
    return stem + ext;
}

// Both stamps out of a single read, so that a test compares values belonging to the same moment of
// the file.
struct Stamps {
    std::uint64_t stamp = 0, change = 0;
};

// Asks for an empty range at offset 0, since only the stamps that come with a range are wanted and
// not its bytes.
Stamps stamps_of(const std::string& path) {
    const services::FileRange r = services::read_file_range(path, 0, 0);
    return {r.stamp, r.change_stamp};
}

} // namespace

TEST(TemporaryName, KeepsTheNameBesideTheTargetWhereItFitsAndIsShortAndHiddenWhereItDoesNot) {
    // The added part has a fixed width, as the second number is padded to 16 hex digits: 5 for
    // ".tmp-", 13 for the time, 1 for the dash and 16 make 35 bytes. The group catches what stands
    // before it, which must be the whole target name.
    const std::regex beside(R"((.*)\.tmp-1700000000000-00000000deadbeef)");
    // This form holds nothing of the target's name, so it is 39 bytes long whatever the target's
    // length.
    const std::regex hidden(R"(\.qvn-00000000deadbeef\.tmp-1700000000000)");
    // The edge lies between 220 and 221: 220 + 35 is 255, the longest name Linux file systems
    // commonly take, and 221 + 35 is one too many.
    const std::tuple<std::size_t, bool> cases[] = {{10, true}, {200, true}, {220, true}, {221, false}, {255, false}};
    for (const auto& [bytes, fits] : cases) {
        // A two-byte letter shows that bytes are counted and not characters: the name of 220 bytes
        // has only 114 characters.
        const std::string name = name_of(bytes, "ж");
        const std::string tmp = services::temporary_name(name, 1700000000000, 0xdeadbeef);
        EXPECT_LE(tmp.size(), services::kNameMaxBytes) << bytes;
        std::smatch m;
        if (fits) {
            // An assertion and not an expectation, because the group read on the next line exists
            // only after a match.
            ASSERT_TRUE(std::regex_match(tmp, m, beside)) << tmp;
            EXPECT_EQ(m[1].str(), name);
        } else {
            EXPECT_TRUE(std::regex_match(tmp, hidden)) << tmp;
        }
    }
}

TEST_F(FileNamesTest, LegalNamesOfAnyLengthAreWrittenCopiedAndLinkedLeavingNoTemporary) {
    for (const std::string unit : {"a", "ж", "名"}) {
        // With the 35 bytes of the longer temporary form, 200 and 220 still fit into 255 while 236
        // and 255 do not, so targets on both sides of that edge are written.
        for (const std::size_t bytes : {200u, 220u, 236u, 255u}) {
            const std::string name = name_of(bytes, unit);
            ASSERT_EQ(name.size(), bytes);
            const std::string path = docs + "/" + name;
            const std::string other = docs + "/copy-" + std::to_string(bytes) + ".tessary";
            SCOPED_TRACE(name);
            // Written whole through a temporary beside it, twice (the second over the first).
            for (const std::string content : {"first", "second"}) {
                auto w = rig.raw("plugin:fs|file_write", {{"path", path}}, content);
                ASSERT_EQ(w->kind, Answer::bytes) << w->text;
                EXPECT_EQ(ScratchFolder::read_path(path), content);
            }
            // Copied over it and linked over it, as a backup is made over an older one.
            scratch.write("home/Documents/copy-" + std::to_string(bytes) + ".tessary", "third");
            // The target exists in both rounds, so the plain copy and the link each have to
            // replace a file and not merely create one.
            for (const bool link : {false, true}) {
                auto c = rig.json("plugin:fs|file_copy", {{"from", other}, {"to", path}, {"link", link}});
                ASSERT_EQ(c->kind, Answer::value) << c->text;
                EXPECT_EQ(ScratchFolder::read_path(path), "third");
            }
            // Which name sorts first depends on the unit: "aaa" comes before "copy-", while the
            // UTF-8 bytes of "ж" and "名" come after it.
            std::vector<std::string> both{"copy-" + std::to_string(bytes) + ".tessary", name};
            std::sort(both.begin(), both.end());
            EXPECT_EQ(names_in(docs), both);
            // names_in lists the whole folder, so files left from one length would fail the
            // comparison of the next.
            fs::remove(path);
            fs::remove(other);
        }
    }
}

// The order belongs to the function and not to the name: the second name has its colons last, yet
// ":" leads the result, and the doubled colon appears once.
TEST(RefusedCharacters, AreNamedEachOnceInOneOrder) {
    const std::tuple<const char*, const char*> cases[] = {
        {"Act 1: Focus? \"final\" *.tessary", ": ? \" *"},
        {"a<b>c|d\\e::.tessary", ": < > | \\"},
        {"Plain name (2).tessary", ""},
        {"Спектакль.tessary", ""},
    };
    for (const auto& [name, chars] : cases) EXPECT_EQ(services::refused_characters(name), chars) << name;
}

// The error numbers are handed in directly, so the wording can be checked without a FAT disk being
// mounted.
TEST_F(FileNamesTest, ANameTheDiskRefusesIsSaidToBeRefusedForItsCharactersOnlyWhereThatIsTheCause) {
    const std::string refused = "Act 1: Focus? \"final\" *.tessary";
    const int dir = ::open(docs.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dir, 0);
    const std::string path = docs + "/" + refused;
    // The first list holds just the characters found in this name, the one in brackets is the full
    // set.
    const std::string said = "cannot write " + path +
                             ": this disk does not allow the characters : ? \" * in file names (exFAT and FAT disks, as "
                             "most USB sticks and memory cards are, refuse : ? \" * < > | \\); choose a name without them";
    EXPECT_EQ(services::refused_name_failure("write", path, refused, dir, ENOENT), said);
    EXPECT_EQ(services::refused_name_failure("write", path, refused, dir, EINVAL), said);
    // Any other cause keeps its own text, and so does a plain name.
    EXPECT_EQ(services::refused_name_failure("write", path, refused, dir, ENOSPC), std::nullopt);
    EXPECT_EQ(services::refused_name_failure("write", docs + "/plain.tessary", "plain.tessary", dir, ENOENT), std::nullopt);
    // A folder removed meanwhile: "no such file" is what it says.
    fs::create_directories(docs + "/gone");
    // Opened before the folder is removed, since a descriptor outlives the removal and opening
    // afterwards would fail. Path, name and error number are the same as in the first check, so
    // only the descriptor can change the answer.
    const int gone = ::open((docs + "/gone").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(gone, 0);
    fs::remove(docs + "/gone");
    EXPECT_EQ(services::refused_name_failure("write", path, refused, gone, ENOENT), std::nullopt);
    ::close(gone);
    ::close(dir);
}

TEST_F(FileNamesTest, TheStampChangesWithTheContentAndTheChangeStampAlsoWithTheStatusAlone) {
    scratch.write("home/Documents/show.tessary", "content");
    const std::string path = docs + "/show.tessary";
    Stamps before = stamps_of(path);
    // The file's status alone: its mode, an extended attribute (a sync tool's mark).
    const std::function<void()> status_only[] = {
        [&] { fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read); },
        [&] { ASSERT_EQ(::setxattr(path.c_str(), "user.sync", "1", 1, 0), 0) << std::strerror(errno); },
    };
    for (const auto& change : status_only) {
        change();
        const Stamps now = stamps_of(path);
        EXPECT_EQ(now.stamp, before.stamp);
        EXPECT_NE(now.change, before.change);
        // The baseline moves on after each step. Otherwise the change stamp moved by the mode
        // would also satisfy the check for the attribute.
        before = now;
    }
    // The content: its modification time moved (same bytes), rewritten to the same size, replaced by another file.
    const std::function<void()> content[] = {
        [&] {
            // UTIME_OMIT leaves the access time alone; the modification time becomes 1000000
            // seconds after the epoch. The kernel updates the status change time by itself, so
            // both stamps have to move.
            const struct timespec times[2] = {{0, UTIME_OMIT}, {1000000, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        },
        [&] { scratch.write("home/Documents/show.tessary", "CONTENT"); },
        [&] {
            // Same bytes and same size as the file it replaces, so the size cannot give the
            // replacement away.
            scratch.write("home/Documents/other.tessary", "CONTENT");
            fs::rename(docs + "/other.tessary", path);
        },
    };
    for (const auto& change : content) {
        change();
        const Stamps now = stamps_of(path);
        EXPECT_NE(now.stamp, before.stamp);
        EXPECT_NE(now.change, before.change);
        before = now;
    }
}

namespace {

// The one stamp of earlier builds, as they made it: snapshots they wrote carry it, and it must read the same.
std::uint64_t earlier_builds_stamp(const struct stat& st) {
    // Each value is stirred into the hash so far, which makes the result depend on the order of
    // the values. The arithmetic is unsigned and wraps at 64 bits by definition.
    auto mixed = [](std::uint64_t h, std::uint64_t v) {
        std::uint64_t z = h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    };
    std::uint64_t h = 0;
    // Order and casts are part of the stored format: swapping two fields would give another number
    // for an unchanged file. The status change time is among them, which is why a new mode alone
    // alters this stamp.
    for (const std::uint64_t v : {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                                  static_cast<std::uint64_t>(st.st_size), static_cast<std::uint64_t>(st.st_mtim.tv_sec),
                                  static_cast<std::uint64_t>(st.st_mtim.tv_nsec), static_cast<std::uint64_t>(st.st_ctim.tv_sec),
                                  static_cast<std::uint64_t>(st.st_ctim.tv_nsec)})
        h = mixed(h, v);
    return h;
}

} // namespace

TEST_F(FileNamesTest, TheChangeStampIsTheStampEarlierBuildsWroteIntoSnapshots) {
    scratch.write("home/Documents/show.tessary", "content");
    const std::string path = docs + "/show.tessary";
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // A length of 0 brings back the head without content. Reading may move the access time, but
    // that is not part of the stamp, so the stat taken before still holds.
    auto a = rig.raw("plugin:fs|file_read", {{"path", path}, {"offset", 0}, {"length", 0}});
    ASSERT_EQ(a->kind, Answer::bytes) << a->text;
    ASSERT_EQ(a->text.size(), services::kRangedHeadBytes);
    std::uint64_t change = 0;
    // The stamp lies in bytes 16 to 23, lowest byte first, so the loop starts at byte 23 and
    // shifts down to 16: 01 02 followed by zeros reads as 0x0201. The cast to an unsigned byte
    // keeps a value above 0x7F from spreading its sign over the higher bits.
    for (int i = 7; i >= 0; --i) change = (change << 8) | static_cast<std::uint8_t>(a->text[static_cast<std::size_t>(16 + i)]);
    EXPECT_EQ(change, earlier_builds_stamp(st));
}
