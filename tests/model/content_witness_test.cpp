// The witness of a file's content: a large file is read in the background and gives the digest of
// the file as stamped; a file written between the stamp and the reading gives none (a save then
// takes any later status change for a change); a child forked while the worker reads still gets an
// answer of its own.
#include "../support/test_support.h"
#include "model/content_witness.h"
#include "model/layer_record.h"
#include "model/set_stamps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using testing_support::TempDir;

// Larger than what a witness reads at once, so the worker thread reads it.
std::string largeFile(const TempDir& dir, char fill) {
    const std::string path = dir.file("large.bin");
    testing_support::writeFileText(path, std::string(std::size_t{5} << 20, fill));
    return path;
}

TEST(ContentWitnessTest, ALargeFileIsWitnessedAsStamped) {
    const TempDir dir;
    const std::string path = largeFile(dir, 'a');
    const model::FileStamp stamp = model::CurrentStamp(path);
    const model::ContentWitness witness(stamp);
    const std::optional<std::uint64_t> digest = witness.digest();
    ASSERT_TRUE(digest.has_value());
    EXPECT_EQ(digest, model::FileDigest(path));

    // The same size, one byte else: another digest.
    std::string other(std::size_t{5} << 20, 'a');
    other[std::size_t{3} << 20] = 'b';
    testing_support::writeFileText(path, other);
    EXPECT_NE(model::FileDigest(path), digest);
}

// The worker reads the file a while after the open: a rewrite after that is told by the digest it
// kept.
TEST(ContentWitnessTest, TheWorkerKeepsTheDigestOfTheFileAsItRead) {
    const TempDir dir;
    const std::string path = largeFile(dir, 'a');
    const std::optional<std::uint64_t> before = model::FileDigest(path);
    const auto asked = std::chrono::steady_clock::now();
    const model::ContentWitness witness(model::CurrentStamp(path));
    // Not read beside the open: taken at once only if this thread stood still for the worker's delay.
    EXPECT_TRUE(!witness.taken() || std::chrono::steady_clock::now() - asked >= std::chrono::seconds(1))
        << "read during the open";
    // The worker runs at the lowest priority: on a busy machine it may wait a while.
    for (int k = 0; k < 600 && !witness.taken(); ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(witness.taken());
    testing_support::writeFileText(path, std::string(std::size_t{5} << 20, 'b'));
    EXPECT_EQ(witness.digest(), before);
    EXPECT_NE(model::FileDigest(path), before);
}

TEST(ContentWitnessTest, AFileWrittenAfterItsStampHasNoWitness) {
    const TempDir dir;
    const std::string path = largeFile(dir, 'a');
    const model::FileStamp stamp = model::CurrentStamp(path);
    // A clock tick, so that the write moves the file's status-change time.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    testing_support::writeFileText(path, std::string(std::size_t{5} << 20, 'b'));
    const model::ContentWitness witness(stamp);
    EXPECT_FALSE(witness.digest().has_value());
}

TEST(ContentWitnessTest, AForkedChildGetsTheDigestItself) {
    const TempDir dir;
    const std::string path = largeFile(dir, 'c');
    const model::ContentWitness witness(model::CurrentStamp(path));
    const std::optional<std::uint64_t> expected = model::FileDigest(path);
    const pid_t child = ::fork();
    if (child == 0) {
        // A witness made in the child works too: the child starts a worker of its own.
        const model::ContentWitness own(model::CurrentStamp(path));
        ::_exit(witness.digest() == expected && own.digest() == expected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(witness.digest(), expected);
}

} // namespace
