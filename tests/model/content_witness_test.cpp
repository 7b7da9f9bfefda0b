// The digest of a file's content: gathered from the pieces readers take (in any order, overlapping,
// cut inside words, on several threads) it is the digest of the whole file; it tells a file from
// itself with one byte changed or two coordinates negated; a file its readers took only scattered
// bytes of gets no digest rather than a read of all of it; and a layer's open gathers it from the
// very bytes the reader used.
#include "../support/test_support.h"
#include "model/binary_io.h"
#include "model/content_witness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using testing_support::TempDir;

std::string bytesOfSize(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(random() & 0xFF);
    return s;
}

TEST(ContentWitnessTest, PiecesInAnyOrderAddUpToTheDigestOfTheWholeFile) {
    const TempDir dir;
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{5}, std::size_t{8}, std::size_t{1003}, std::size_t{3} << 20}) {
        SCOPED_TRACE(size);
        const std::string path = dir.file("f.bin");
        const std::string bytes = bytesOfSize(size, static_cast<unsigned>(size));
        testing_support::writeFileText(path, bytes);
        const std::optional<std::uint64_t> whole = model::FileDigest(path);
        ASSERT_TRUE(whole.has_value());
        // Random pieces, overlapping and cut inside words, fed from four threads at once; what they
        // miss is read through the descriptor.
        model::ReadDigest digest(size);
        std::vector<std::thread> threads;
        for (unsigned t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                std::mt19937 random(t);
                for (int k = 0; k < 200 && size > 0; ++k) {
                    const std::size_t at = random() % size;
                    const std::size_t n = std::min<std::size_t>(size - at, 1 + random() % 70000);
                    digest.add(at, bytes.data() + at, n);
                }
            });
        for (std::thread& t : threads)
            t.join();
        const int fd = ::open(path.c_str(), O_RDONLY);
        EXPECT_EQ(digest.complete(fd), whole);
        ::close(fd);
    }
}

TEST(ContentWitnessTest, ADigestTellsAFileFromItselfChangedAnywhere) {
    const TempDir dir;
    const std::string path = dir.file("f.bin");
    const std::string bytes = bytesOfSize(std::size_t{1} << 16, 7);
    testing_support::writeFileText(path, bytes);
    const std::optional<std::uint64_t> before = model::FileDigest(path);
    struct Change {
        const char* what;
        std::function<void(std::string&)> apply;
    } changes[] = {
        {"one byte", [](std::string& s) { s[40000] ^= 1; }},
        {"the last byte", [](std::string& s) { s.back() ^= 0x80; }},
        // The sign bits of two doubles: a sum of products with the words would not see it.
        {"two coordinates negated",
         [](std::string& s) { s[7] ^= static_cast<char>(0x80), s[15] ^= static_cast<char>(0x80); }},
        {"two words swapped",
         [](std::string& s) { std::swap_ranges(s.begin() + 800, s.begin() + 808, s.begin() + 1600); }},
        {"a byte added", [](std::string& s) { s += '\0'; }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        std::string changed = bytes;
        c.apply(changed);
        testing_support::writeFileText(path, changed);
        EXPECT_NE(model::FileDigest(path), before);
    }
}

// A reader that took a byte of each long row of a large table leaves the rest unread: the digest is
// not completed by reading the whole file at the open.
TEST(ContentWitnessTest, AFileTakenOnlyInScatteredBytesGetsNoDigest) {
    const std::uint64_t size = std::uint64_t{64} << 20;
    model::ReadDigest digest(size);
    const unsigned char byte = ' ';
    for (std::uint64_t at = 0; at < size; at += 4096)
        digest.add(at, &byte, 1);
    EXPECT_FALSE(digest.complete(-1).has_value());
}

// What readers joined to a gathering take, from one file opened by each of them, is that file's
// digest; a reader not joined adds nothing, and without a gathering nothing is gathered.
TEST(ContentWitnessTest, ReadersOfOneFileFeedOneDigestWhileALayerOpens) {
    const TempDir dir;
    const std::string path = dir.file("f.bin");
    const std::string bytes = bytesOfSize(std::size_t{2} << 20, 3);
    testing_support::writeFileText(path, bytes);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    {
        model::ReadWitnesses reads;
        model::BinaryReader a, b;
        ASSERT_TRUE(a.open(path) && b.open(path));
        a.joinWitness();
        b.joinWitness();
        // A large read from an odd place to the end: it comes in pieces, and each lands where it
        // belongs.
        const std::size_t from = (std::size_t{1} << 20) - 1001;
        std::vector<unsigned char> buffer(bytes.size() - from);
        a.seek(from);
        EXPECT_EQ(a.read(buffer.data(), buffer.size()), buffer.size());
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(),
                               bytes.begin() + static_cast<std::ptrdiff_t>(from),
                               [](unsigned char x, char y) { return x == static_cast<unsigned char>(y); }));
        b.read(buffer.data(), 4000);
        EXPECT_EQ(reads.digestOf(st.st_dev, st.st_ino), model::FileDigest(path));
        EXPECT_FALSE(reads.digestOf(st.st_dev, st.st_ino + 1).has_value());
    }
    model::BinaryReader c;
    ASSERT_TRUE(c.open(path));
    c.joinWitness(); // no gathering: nothing to join
    unsigned char one = 0;
    EXPECT_EQ(c.read(&one, 1), 1u);
}

// A record read in consecutive large pieces that start and end inside the digest's blocks: the
// blocks split between two pieces are hashed from the reads themselves, so the digest is of the bytes
// the reader took even where the file is rewritten in place before the digest is asked for.
TEST(ContentWitnessTest, ConsecutiveReadsCutInsideBlocksLeaveNothingToReadAgain) {
    const TempDir dir;
    const std::string path = dir.file("f.bin");
    const std::string bytes = bytesOfSize((std::size_t{1} << 20) + 777, 5);
    testing_support::writeFileText(path, bytes);
    const std::optional<std::uint64_t> asRead = model::FileDigest(path);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    model::ReadWitnesses reads;
    model::BinaryReader in;
    ASSERT_TRUE(in.open(path));
    in.joinWitness();
    std::vector<unsigned char> buffer(bytes.size());
    std::size_t at = 0;
    for (std::size_t piece = 70001; at < bytes.size(); piece = piece * 7 % 131071 + 65536) {
        const std::size_t n = std::min(piece, bytes.size() - at);
        ASSERT_EQ(in.readDirect(at, buffer.data() + at, n), n);
        at += n;
    }
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), bytes.begin(),
                           [](unsigned char x, char y) { return x == static_cast<unsigned char>(y); }));
    // Another program's rewrite of every byte, in place (same file, same size).
    std::string other = bytes;
    for (char& c : other)
        c = static_cast<char>(~c);
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, other.data(), other.size(), 0), static_cast<ssize_t>(other.size()));
    ::close(fd);
    EXPECT_EQ(reads.digestOf(st.st_dev, st.st_ino), asRead);
}

// A reader that leaves blocks unread and closes before the digest is asked for (a parse thread's
// own reader): the digest is completed from the file it read, whatever its name leads to by then.
TEST(ContentWitnessTest, AReaderClosedEarlyLeavesItsFileToTheDigest) {
    const TempDir dir;
    const std::string path = dir.file("f.bin");
    const std::string bytes = bytesOfSize(std::size_t{1} << 20, 9);
    testing_support::writeFileText(path, bytes);
    const std::optional<std::uint64_t> asRead = model::FileDigest(path);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    model::ReadWitnesses reads;
    {
        model::BinaryReader in;
        ASSERT_TRUE(in.open(path));
        in.joinWitness();
        std::vector<unsigned char> head(300000);
        ASSERT_EQ(in.read(head.data(), head.size()), head.size());
    }
    testing_support::writeFileText(path + ".new", bytesOfSize(bytes.size(), 10));
    ASSERT_EQ(::rename((path + ".new").c_str(), path.c_str()), 0);
    EXPECT_EQ(reads.digestOf(st.st_dev, st.st_ino), asRead);
}

} // namespace
