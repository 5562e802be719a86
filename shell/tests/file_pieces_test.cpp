// A file_write that assembles its file from the bytes it carries and ranges
// of another file, each range checked against its CRC-32: what it writes,
// what it refuses, and that a refusal leaves the target as it was.

#include "host_fixture.hpp"
#include "services/file_family.hpp"
#include "services/file_ops.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

using namespace qvn;
using namespace qvn::testing;
namespace fs = std::filesystem;

namespace {

// 0 is the value zlib starts a CRC-32 from, and crc32_z takes the length as a size_t. An empty
// string gives 0.
std::uint32_t crc_of(const std::string& s) {
    return static_cast<std::uint32_t>(crc32_z(0L, reinterpret_cast<const Bytef*>(s.data()), s.size()));
}

using BodyInto = std::function<void(int, std::function<void(std::optional<std::string>)>)>;

// Holds a source document of known bytes and the path of a temporary beside it, which does not
// exist until a test writes it. scratch has to be declared before rig, which is built from its
// folders.
class FilePiecesTest : public ::testing::Test {
protected:
    FilePiecesTest() : rig(user_folders(scratch)) {
        rig.add(std::make_unique<services::FileFamily>(rig.access));
        docs = scratch.at("home/Documents");
        source = docs + "/show.tessary";
        // i * 31 alone repeats every 256 bytes; i / 97 breaks that, so bytes taken from a wrong
        // offset show up. old[0] is 0 and old[256] is 2, where without the second term both would
        // be 0.
        for (int i = 0; i < 5000; ++i) old.push_back(static_cast<char>((i * 31 + i / 97) & 0xFF));
        scratch.write("home/Documents/show.tessary", old);
        tmp = source + ".tmp-1712345678901";
    }

    // Describes a range as [at, length, crc] with the checksum of the bytes in old. substr cuts a
    // range that runs past the end while the array keeps the length asked for, so callers stay
    // within the 5000 bytes.
    nlohmann::json range(std::size_t at, std::size_t length) const {
        return nlohmann::json::array({at, length, crc_of(old.substr(at, length))});
    }

    // Through the scheme (body in the request) or the page's staged body (fetched into a descriptor).
    std::shared_ptr<Answer> write(const nlohmann::json& args, const std::string& body, bool staged) {
        if (!staged) return rig.raw("plugin:fs|file_write", args, body);
        // Plays the page's part: it puts the body into the descriptor it is given, closes it, and
        // only then reports the end, with nullopt for no failure. The body is captured by value,
        // so the callback does not depend on the caller's string.
        BodyInto into = [body](int fd, std::function<void(std::optional<std::string>)> done) {
            EXPECT_EQ(::write(fd, body.data(), body.size()), static_cast<ssize_t>(body.size()));
            ::close(fd);
            done(std::nullopt);
        };
        auto [sk, a] = qvn::testing::sink();
        // The message carries the arguments only; the body travels through the callback handed
        // over beside it.
        rig.router().on_message(
            nlohmann::json{{"k", kRigKey}, {"c", "plugin:fs|file_write"}, {"a", args}, {"t", "main:7"}, {"s", true}}.dump(),
            {"main", "main", "qvn://app/index.html"}, std::move(sk), std::move(into));
        // The router answers through the sink, so the answer is waited for here and both ways of
        // sending look alike to the tests.
        return rig.wait(a);
    }

    // Nothing but the source and what the test wrote itself lies in the folder.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(docs)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    ScratchFolder scratch;
    HostRig rig;
    std::string docs, source, tmp, old;
};

} // namespace

TEST_F(FilePiecesTest, TheFileIsTheBodysBytesBetweenRangesOfTheSource) {
    for (const bool staged : {false, true}) {
        // The lengths 3, 0 and 2 use up the five bytes of the body in turn, as "abc", nothing and
        // "de". The last range ends exactly at byte 5000, the end of the source. Together the
        // pieces make 2022 bytes.
        const nlohmann::json pieces = {{3}, range(100, 2000), {0}, range(0, 7), {2}, range(4990, 10)};
        auto a = write({{"path", tmp}, {"from", source}, {"pieces", pieces}}, "abcde", staged);
        ASSERT_EQ(a->kind, Answer::bytes) << a->text;
        EXPECT_EQ(scratch.read("home/Documents/show.tessary.tmp-1712345678901"),
                  "abc" + old.substr(100, 2000) + old.substr(0, 7) + "de" + old.substr(4990, 10));
        // Replacing the temporary file leaves no other name behind.
        EXPECT_EQ(names(), (std::vector<std::string>{"show.tessary", "show.tessary.tmp-1712345678901"}));
        // The second round must create the file anew and not find the first round's result.
        fs::remove(tmp);
    }
}

TEST_F(FilePiecesTest, ManyLargeRangesCopiedSideBySideComeOutInOrder) {
    // Over 64 MiB copied: the copy runs on several threads.
    std::string big;
    big.reserve(70u << 20);
    // Each MiB gets a fill byte of its own: 7 is odd, so i * 7 + 1 does not repeat modulo 256
    // within 70 blocks. A block copied to the wrong place is therefore noticed.
    for (std::size_t i = 0; i < 70; ++i) big.append(std::string(1u << 20, static_cast<char>(i * 7 + 1)));
    // 4093 does not divide a MiB, so the marks fall at shifting offsets from block to block, and a
    // copy displaced within a block differs too.
    for (std::size_t i = 0; i < big.size(); i += 4093) big[i] = static_cast<char>(i >> 9);
    scratch.write("home/Documents/big.tessary", big);
    nlohmann::json pieces = nlohmann::json::array();
    std::string body, expected;
    for (std::size_t k = 0; k < 70; ++k) {
        const std::size_t at = (69 - k) << 20; // backwards, so order matters
        // Headers are 2 bytes long up to "H9" and 3 from "H10" on, 200 bytes in all. They push the
        // ranges off MiB boundaries in the target: the first lands at 2, the second at 1048580.
        const std::string header = "H" + std::to_string(k);
        pieces.push_back({header.size()});
        pieces.push_back({at, 1u << 20, crc_of(big.substr(at, 1u << 20))});
        body += header;
        expected += header + big.substr(at, 1u << 20);
    }
    auto a = write({{"path", tmp}, {"from", docs + "/big.tessary"}, {"pieces", pieces}}, body, true);
    ASSERT_EQ(a->kind, Answer::bytes) << a->text;
    // Compared inside EXPECT_TRUE so that a failure does not print two strings of 70 MiB.
    EXPECT_TRUE(scratch.read("home/Documents/show.tessary.tmp-1712345678901") == expected);
}

TEST_F(FilePiecesTest, ASourceThatChangedFailsAndTheTargetStaysWhole) {
    scratch.write("home/Documents/show.tessary.tmp-1712345678901", "the old temporary");
    const std::string changed = "cannot write " + tmp + ": the bytes of " + source + " are not the ones expected";
    nlohmann::json wrong_crc = range(10, 50);
    // Flipping one bit gives a checksum that is certain to differ from the right one, while
    // position and length stay valid.
    wrong_crc[2] = (wrong_crc[2].get<std::uint32_t>() ^ 1u);
    // In the second case only 10 bytes are left after 4990. The checksum given is that of those
    // 10, so the missing length is what must fail it.
    const nlohmann::json cases[] = {
        {{1}, wrong_crc},
        {{1}, {4990, 20, crc_of(old.substr(4990, 10))}}, // past the end: the file got shorter
    };
    for (const bool staged : {false, true}) {
        for (const nlohmann::json& pieces : cases) {
            auto a = write({{"path", tmp}, {"from", source}, {"pieces", pieces}}, "x", staged);
            EXPECT_EQ(a->kind, Answer::error);
            // A changed byte and a shortened file give the same text, so the sender has one
            // message to recognise.
            EXPECT_EQ(a->text, changed) << pieces.dump();
            EXPECT_EQ(scratch.read("home/Documents/show.tessary.tmp-1712345678901"), "the old temporary");
            EXPECT_EQ(names(), (std::vector<std::string>{"show.tessary", "show.tessary.tmp-1712345678901"}));
        }
    }
    EXPECT_EQ(scratch.read("home/Documents/show.tessary"), old);
}

TEST_F(FilePiecesTest, ASourceThatIsGoneFailsAsOneAndTheTargetIsNotTouched) {
    scratch.write("home/Documents/show.tessary.tmp-1712345678901", "the old temporary");
    const nlohmann::json pieces = {{1}, range(10, 50)};
    // The file deleted, then its whole folder renamed away.
    fs::create_directories(docs + "/Act 1");
    // This path is remembered from before the rename, so afterwards its folder is missing as well
    // as the file. The other source lacks only its last name; both must be reported alike.
    const std::string inside = docs + "/Act 1/show.tessary";
    fs::copy_file(source, inside);
    fs::remove(inside);
    fs::rename(docs + "/Act 1", docs + "/Act 2");
    for (const std::string& from : {source + ".gone", inside}) {
        for (const bool staged : {false, true}) {
            auto a = write({{"path", tmp}, {"from", from}, {"pieces", pieces}}, "x", staged);
            ASSERT_EQ(a->kind, Answer::error);
            // rfind from position 0 tests for a prefix. What follows it is looked for separately,
            // so the words between are left open.
            EXPECT_EQ(a->text.rfind("cannot write " + tmp + ": the bytes of " + from + " cannot be copied: ", 0), 0u) << a->text;
            EXPECT_NE(a->text.find("No such file or directory"), std::string::npos) << a->text;
            EXPECT_EQ(scratch.read("home/Documents/show.tessary.tmp-1712345678901"), "the old temporary");
        }
    }
}

TEST_F(FilePiecesTest, PiecesThatDoNotFitTheBodyOrTheArgumentsAreRefused) {
    const std::string command = "invalid args `pieces` for command `plugin:fs|file_write`: ";
    struct Case {
        nlohmann::json args;
        std::string body, text;
    };
    // The first two cases send 3 bytes and ask for 5 or for 1, so a body has to be used up
    // exactly. 4294967296 is one more than a 32-bit checksum can hold. The last case has no pieces
    // at all and still fails, which shows that the source must be readable even when nothing is
    // taken from it.
    const Case cases[] = {
        {{{"path", tmp}, {"from", source}, {"pieces", {{5}}}}, "abc",
         "cannot write " + tmp + ": the pieces ask for more bytes than were sent"},
        {{{"path", tmp}, {"from", source}, {"pieces", {{1}}}}, "abc",
         "cannot write " + tmp + ": the pieces leave bytes that were sent unused"},
        {{{"path", tmp}, {"from", source}, {"pieces", {{1, 2}}}}, "", command + "each piece is [length] or [at, length, crc]"},
        {{{"path", tmp}, {"from", source}, {"pieces", {{-1}}}}, "", command + "each piece holds whole numbers"},
        {{{"path", tmp}, {"from", source}, {"pieces", {{0, 1, 4294967296.0}}}}, "", command + "each piece holds whole numbers"},
        {{{"path", tmp}, {"from", source}, {"pieces", {{0.5}}}}, "", command + "each piece holds whole numbers"},
        {{{"path", tmp}, {"from", source}, {"pieces", "all"}}, "", command + "expected an array"},
        {{{"path", tmp}, {"pieces", {{0}}}}, "",
         "invalid args `from` for command `plugin:fs|file_write`: missing required key `from`"},
        {{{"path", tmp}, {"from", source}}, "",
         "invalid args `pieces` for command `plugin:fs|file_write`: missing required key `pieces`"},
        {{{"path", tmp}, {"from", docs + "/missing.tessary"}, {"pieces", nlohmann::json::array()}}, "",
         "cannot write " + tmp + ": the bytes of " + docs + "/missing.tessary cannot be copied: cannot read " + docs +
             "/missing.tessary: No such file or directory"},
    };
    for (const Case& c : cases) {
        auto a = write(c.args, c.body, false);
        EXPECT_EQ(a->kind, Answer::error) << c.args.dump();
        EXPECT_EQ(a->text, c.text) << c.args.dump();
        // No temporary was there beforehand, so a refused call must not have created even an empty
        // one.
        EXPECT_EQ(names(), std::vector<std::string>{"show.tessary"}) << c.args.dump();
    }
}

TEST_F(FilePiecesTest, TheSourceMeetsTheScopesOfTheWrite) {
    // The file outside holds the same bytes as the source, so the checksum of the range is right
    // and only the place of the file can be the reason for refusing it.
    scratch.write("outside/secret.bin", old);
    const std::string outside = scratch.at("outside/secret.bin");
    auto a = write({{"path", tmp}, {"from", outside}, {"pieces", {range(0, 10)}}}, "", true);
    EXPECT_EQ(a->text, "forbidden path: " + outside);
    EXPECT_EQ(names(), std::vector<std::string>{"show.tessary"});
    // Nor can a refused target be reached this way.
    auto b = write({{"path", "/etc/qvn-test"}, {"from", source}, {"pieces", {range(0, 10)}}}, "", false);
    EXPECT_EQ(b->text, "forbidden path: /etc/qvn-test");
    EXPECT_FALSE(fs::exists("/etc/qvn-test"));
}

TEST_F(FilePiecesTest, AFileIsNeverWrittenFromItself) {
    // As when the folder takes no new file and the document itself would be written while it is read.
    const int fd = ::open(source.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    // The checksum matches the bytes now in the file, so the refusal has to come from source and
    // target being the same file.
    const std::vector<services::Piece> pieces = {{true, 100, 50, crc_of(old.substr(100, 50))}};
    EXPECT_THROW(
        {
            try {
                services::write_pieces(fd, source, nullptr, 0, fd, source, pieces);
            } catch (const services::FileFailure& e) {
                EXPECT_EQ(std::string(e.what()),
                          "cannot write " + source + ": the bytes of " + source + " are not the ones expected");
                // Thrown on after its text is checked, because EXPECT_THROW fails if the exception
                // does not leave the block.
                throw;
            }
        },
        services::FileFailure);
    ::close(fd);
    EXPECT_EQ(scratch.read("home/Documents/show.tessary"), old);
}

TEST_F(FilePiecesTest, AFileWrittenInSeveralCallsGoesOnWhereTheLastOneEnded) {
    for (const bool staged : {false, true}) {
        // A first call that says more follows, then one with ranges of the source, then a plain last one.
        auto a = write({{"path", tmp}, {"more", true}}, "head:", staged);
        ASSERT_EQ(a->kind, Answer::bytes) << a->text;
        // `at` is the length reached so far: "head:" is 5 bytes. This call adds 1 + 300 + 1, which
        // makes the 307 that the next call has to name.
        auto b = write({{"path", tmp}, {"at", 5}, {"more", true}, {"from", source}, {"pieces", {{1}, range(40, 300), {1}}}}, "[]", staged);
        ASSERT_EQ(b->kind, Answer::bytes) << b->text;
        auto c = write({{"path", tmp}, {"at", 307}}, ":tail", staged);
        ASSERT_EQ(c->kind, Answer::bytes) << c->text;
        EXPECT_EQ(scratch.read("home/Documents/show.tessary.tmp-1712345678901"), "head:[" + old.substr(40, 300) + "]:tail");
        EXPECT_EQ(names(), (std::vector<std::string>{"show.tessary", "show.tessary.tmp-1712345678901"}));
        fs::remove(tmp);
    }
}

// Every case sends a body that would show in the file if it were written before the check, hence
// the comparison of content and names after each one.
TEST_F(FilePiecesTest, AGoingOnThatDoesNotMeetTheFilesEndIsRefusedAndTouchesNothing) {
    scratch.write("home/Documents/show.tessary.tmp-1712345678901", "twelve bytes");
    struct Case {
        nlohmann::json args;
        std::string text;
    };
    // The file is 12 bytes long, so 13 misses its end by one. An `at` of 0 still means going on
    // with a file that exists, so a missing one is an error and is not created. The case with
    // "yes" gives the right 12, leaving the type of `more` as its only mistake.
    const Case cases[] = {
        // Before the end would overwrite what is there, past it would leave a hole.
        {{{"path", tmp}, {"at", 4}}, "cannot write " + tmp + ": the file is not 4 bytes long"},
        {{{"path", tmp}, {"at", 13}}, "cannot write " + tmp + ": the file is not 13 bytes long"},
        {{{"path", docs + "/gone.tessary.tmp-1"}, {"at", 0}}, "cannot write " + docs + "/gone.tessary.tmp-1: No such file or directory"},
        {{{"path", docs}, {"at", 0}}, "cannot write " + docs + ": Is a directory"},
        {{{"path", tmp}, {"at", -1}}, "invalid args `at` for command `plugin:fs|file_write`: expected a whole number of bytes from 0"},
        {{{"path", tmp}, {"at", 12}, {"more", "yes"}}, "invalid args `more` for command `plugin:fs|file_write`: expected a boolean, got a string"},
        {{{"path", "/etc/passwd"}, {"at", 0}}, "forbidden path: /etc/passwd"},
    };
    for (const bool staged : {false, true}) {
        for (const Case& c : cases) {
            auto a = write(c.args, "more", staged);
            EXPECT_EQ(a->kind, Answer::error) << c.args.dump();
            EXPECT_EQ(a->text, c.text) << c.args.dump();
            EXPECT_EQ(scratch.read("home/Documents/show.tessary.tmp-1712345678901"), "twelve bytes");
            EXPECT_EQ(names(), (std::vector<std::string>{"show.tessary", "show.tessary.tmp-1712345678901"}));
        }
    }
}

TEST_F(FilePiecesTest, AGoingOnNeverFollowsALinkOutOfTheScopes) {
    scratch.write("outside/victim.txt", "kept");
    const std::string link = docs + "/link.tessary.tmp-5";
    ASSERT_EQ(::symlink(scratch.at("outside/victim.txt").c_str(), link.c_str()), 0);
    // 4 is the length of "kept", so the position fits the end of the file behind the link and a
    // check of the length alone would let the write through.
    auto a = write({{"path", link}, {"at", 4}}, "more", false);
    EXPECT_EQ(a->kind, Answer::error);
    EXPECT_EQ(scratch.read("outside/victim.txt"), "kept");
}
