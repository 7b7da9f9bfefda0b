// A folder others may write in while the program saves there: the work files are made under names
// nobody can take beforehand, a link planted under a work name the moment it appears (by another
// user, in another process) is never written through, a link of another user in a shared folder is
// never followed, every writer of a set checks it is still the set it read, and the folder lock is
// one only this user's processes hold, waited for a bounded time. On copies of real layers.
#include "layer_set_save_fixture.h"

#include "model/file_kinds.h"
#include "model/file_services.h"
#include "model/folder_lock.h"
#include "model/set_stamps.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>

namespace {

class SharedFolderTest : public LayerSetSaveTest {
protected:
    // A copy of a real set outside the layer's folder: the file a planted link would have the
    // save overwrite.
    fs::path victimSet() {
        const fs::path home = dir.path() / "home";
        fs::create_directories(home);
        for (const auto& e : fs::directory_iterator(testing_support::testDataDir() / "shp" / "nc"))
            fs::copy_file(e.path(), home / e.path().filename(), fs::copy_options::overwrite_existing);
        return home / "nc.shp";
    }
    static std::string textOf(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Runs body as another user (nobody) in a child process that runs until it is killed.
    static pid_t asStranger(const std::function<void()>& body) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
            body();
            ::_exit(0);
        }
        return pid;
    }
    static void stop(pid_t pid) {
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
};

// Every name a save works under, the moment it appears (and every placeholder name beforehand), gets
// links to the user's other set as .shp, .shx and .dbf from another user polling the folder: a
// sticky folder everybody writes (1777), as /tmp is. Twenty saves later the other set is as it was,
// the layer's files are regular files of the user's, and the layer is whole.
TEST_F(SharedFolderTest, LinksPlantedUnderEveryWorkNameAreNeverWrittenThrough) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user's process needs root to start";
    const fs::path shared = dir.path() / "shared";
    fs::create_directories(shared);
    ::chmod(shared.c_str(), 01777);
    const fs::path victim = victimSet();
    // The stranger reads the victim's files through links, as any user may read them.
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(victim.parent_path().c_str(), 0755);
    const auto victimSums = checksums(victim.parent_path());
    const long l = addCopy("naturalearth_cities", shared);
    const std::string folder = shared.string(), target = ChangeFileExt(victim.string(), "");
    const pid_t stranger = asStranger([folder, target] {
        for (;;) {
            DIR* d = ::opendir(folder.c_str());
            if (!d) continue;
            while (const dirent* e = ::readdir(d)) {
                const std::string name = e->d_name;
                if (name.rfind("qvx", 0) != 0 || name.size() < 5) continue;
                const std::string stem = folder + "/" + name.substr(0, name.find('.'));
                for (const char* ext : {"shp", "shx", "dbf", "prj"})
                    (void)::symlink((target + "." + ext).c_str(), (stem + "." + ext).c_str());
            }
            ::closedir(d);
        }
    });
    int saved = 0;
    for (int k = 0; k < 20; ++k) {
        addPointFeature(l, 6.5 + k * 0.01, 46.5, "Added");
        ClearSaveFailure();
        SaveLayerCmd(l);
        saved += log().back() == "Save Layer naturalearth_cities.shp";
    }
    stop(stranger);
    EXPECT_GT(saved, 0) << testing::PrintToString(log());
    // What a save refused (a planted name it could not take over) the next one writes.
    ClearSaveFailure();
    SaveLayerCmd(l);
    EXPECT_EQ(checksums(victim.parent_path()), victimSums) << "nothing outside the set changed";
    for (const char* ext : {"shp", "shx", "dbf"}) {
        struct stat st {};
        ASSERT_EQ(::lstat(ChangeFileExt(shp, ext).c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << ext;
        EXPECT_EQ(st.st_uid, ::geteuid()) << ext;
    }
    EXPECT_EQ(ogrFeatures(), 263);
    EXPECT_EQ(pyshp("len(r.shapes()) == len(r.records())"), "True\n");
}

// A link that another user made beside the layer, in a folder others may write, leads to the user's
// own private table of the same kind: the save is refused with the reason and writes nothing there.
TEST_F(SharedFolderTest, AnotherUsersLinkInASharedFolderIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user's link needs root to make";
    const fs::path shared = dir.path() / "shared";
    fs::create_directories(shared);
    ::chmod(shared.c_str(), 01777);
    // The user's own private copy of the table elsewhere, which the stranger's link leads to.
    const fs::path home = dir.path() / "home";
    fs::create_directories(home);
    const fs::path own = home / "naturalearth_cities.dbf";
    fs::copy_file(testing_support::testDataDir() / "shp" / "naturalearth_cities" / "naturalearth_cities.dbf",
                  own);
    ::chmod(own.c_str(), 0600);
    const std::string before = textOf(own);
    addCopy("naturalearth_cities", shared);
    CloseAllLayers();
    const fs::path dbf = ChangeFileExt(shp, "dbf");
    fs::remove(dbf);
    fs::create_symlink(own, dbf);
    ASSERT_EQ(::lchown(dbf.c_str(), 65534, 65534), 0);
    const long l = reopen();
    editShapesAndTable(l);
    ClearSaveFailure();
    SaveLayerCmd(l);
    EXPECT_TRUE(logged("is a link that another user made in the folder")) << testing::PrintToString(log());
    EXPECT_EQ(textOf(own), before);
    EXPECT_TRUE(fs::is_symlink(dbf));
}

// A link under a work set's own name (planted after the placeholder appeared) gives way to the new
// file: the shapefile it leads to keeps its bytes.
TEST_F(SharedFolderTest, AWorkFileIsWrittenByItsNameNotThroughALink) {
    const fs::path victim = victimSet();
    const std::string before = textOf(victim);
    TemporaryFileSet set;
    ASSERT_TRUE(ReserveTemporaryFileSet(dir.path().string(), set));
    fs::create_symlink(victim, set.shp);
    BinaryWriter out;
    ASSERT_TRUE(out.open(set.shp));
    out.bytes("the new work file");
    ASSERT_TRUE(out.commit());
    EXPECT_EQ(textOf(victim), before);
    EXPECT_FALSE(fs::is_symlink(set.shp));
    EXPECT_EQ(textOf(set.shp), "the new work file");
    set.discard();
}

// Side files travel into a new set only when they read as their kind: a .prj link to a private key
// and a .cpg that names no page are not copied; a real .prj is.
TEST_F(SharedFolderTest, SaveAsCopiesOnlySideFilesThatReadAsTheirKind) {
    const fs::path home = dir.path() / "home";
    fs::create_directories(home);
    testing_support::writeFileText(home / "id_ed25519", "-----BEGIN OPENSSH PRIVATE KEY-----\nb3Blbn\n");
    const fs::path from = dir.path() / "from", to = dir.path() / "to";
    fs::create_directories(from);
    fs::create_directories(to);
    testing_support::writeFileText(from / "a.shp", "");
    fs::create_symlink(home / "id_ed25519", from / "a.prj");
    testing_support::writeFileText(from / "a.cpg", "\x1b[2J not a page\n");
    ReplaceSideFiles((from / "a.shp").string(), (to / "b.shp").string());
    EXPECT_FALSE(fs::exists(to / "b.prj"));
    EXPECT_TRUE(logged("does not read as a .prj")) << testing::PrintToString(log());

    const std::string wgs84 =
        "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,"
        "298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";
    fs::remove(from / "a.prj");
    testing_support::writeFileText(from / "a.prj", wgs84);
    testing_support::writeFileText(from / "a.cpg", "UTF-8");
    ReplaceSideFiles((from / "a.shp").string(), (to / "c.shp").string());
    EXPECT_EQ(textOf(to / "c.prj"), wgs84);
    EXPECT_EQ(textOf(to / "c.cpg"), "UTF-8");
    EXPECT_TRUE(ReadsAsPrj(wgs84));
    for (const char* text : {"", "ssh-ed25519 AAAA key", "PROJCS[\"x\"", "GEOGCS]x[", "[x]"})
        EXPECT_FALSE(ReadsAsPrj(text)) << text;
}

// Another run of the program (another process of this user) holds the folder's lock: a save waits the
// bounded time and is refused with the reason. Anybody's flock on the folder itself (a backup script)
// holds up nothing.
TEST_F(SharedFolderTest, TheFolderLockIsThisUsersAndWaitedForABoundedTime) {
    const long l = addCopy("naturalearth_cities", dir.path());
    const std::string folder = dir.path().string();
    const auto sums = checksums(dir.path());
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        FolderLocks locks({folder});
        (void)::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    FolderLockWaitSeconds = 0.5;
    editShapesAndTable(l);
    ClearSaveFailure();
    const auto started = std::chrono::steady_clock::now();
    SaveLayerCmd(l);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_TRUE(logged("is being written by another run of this program")) << testing::PrintToString(log());
    EXPECT_LT(waited, 30.0);
    EXPECT_EQ(checksums(dir.path()), sums);

    // A backup script's flock on the folder.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    const pid_t backup = ::fork();
    if (backup == 0) {
        (void)::flock(folderFd, LOCK_EX);
        (void)::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ClearSaveFailure();
    SaveLayerCmd(l);
    ::kill(backup, SIGKILL);
    ::waitpid(backup, nullptr, 0);
    ::close(folderFd);
    FolderLockWaitSeconds = 10;
    EXPECT_EQ(log().back(), "Save Layer naturalearth_cities.shp") << testing::PrintToString(log());
    expectAdded();
}

// A folder is read for interrupted saves once a run: a save of set B killed there is still put back
// when B is opened after set A of the same folder, and A's open does not act on B's journal.
TEST_F(SharedFolderTest, ASecondSetOfAFolderReadOnceIsStillRecovered) {
    const fs::path folder = dir.path() / "both";
    fs::create_directories(folder);
    addCopy("nc", folder);
    const std::string a = shp;
    const long b = addCopy("naturalearth_cities", folder);
    const auto sums = checksums(folder);
    editShapesAndTable(b);
    const int status = inChild([b] {
        AfterFileReplacedHook = [](std::size_t k) {
            if (k == 1) std::raise(SIGKILL);
        };
        SaveLayerCmd(b);
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::string citiesShp = shp;
    shp = a;
    reopen();
    EXPECT_FALSE(logged("An interrupted save was undone")) << testing::PrintToString(log());
    lhost.messages.clear();
    AddLayerFromFile(citiesShp);
    EXPECT_EQ(LayerLoadResult, 0);
    EXPECT_TRUE(logged("An interrupted save was undone")) << testing::PrintToString(log());
    EXPECT_EQ(checksums(folder), sums);
}

// Another program rewrites the table while the layer is being read (between the stamps taken before
// the read and after it): the open says so, and a save is refused instead of writing over what that
// program wrote.
TEST_F(SharedFolderTest, ASetWrittenWhileItWasReadIsNotSavedOver) {
    const long l = addCopy("naturalearth_cities", dir.path());
    const std::vector<FileStamp> beforeRead = ShapeSetStamps(shp);
    const std::string dbf = ChangeFileExt(shp, "dbf");
    std::string theirs = textOf(dbf);
    theirs[theirs.size() - 2] = theirs[theirs.size() - 2] == 'x' ? 'y' : 'x';
    testing_support::writeFileText(dbf + ".new", theirs);
    fs::rename(dbf + ".new", dbf);
    StampLayerFilesReadSince(l, beforeRead);
    EXPECT_TRUE(logged("was changed by another program while it was read")) << testing::PrintToString(log());
    editShapesAndTable(l);
    ClearSaveFailure();
    SaveLayerCmd(l);
    EXPECT_TRUE(logged("was changed by another program since it was opened"))
        << testing::PrintToString(log());
    EXPECT_EQ(textOf(dbf), theirs);
}

// Another program rewrites the table in place, keeping its size, and puts its modification time
// back (touch -r): the save is refused and their bytes stay. A chmod, which moves the same status
// time, changes nothing the layer read: the save before it goes on. (The kernel keeps file times to
// a clock tick, so the test lets one pass before each change.)
TEST_F(SharedFolderTest, ARewriteWithItsTimePutBackIsSeenAndAChmodIsNot) {
    const long l = addCopy("naturalearth_cities", dir.path());
    const std::string dbf = ChangeFileExt(shp, "dbf");
    const auto tick = [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); };
    tick();
    ASSERT_EQ(::chmod(dbf.c_str(), 0640), 0);
    editShapesAndTable(l);
    ClearSaveFailure();
    SaveLayerCmd(l);
    EXPECT_FALSE(logged("was changed by another program")) << testing::PrintToString(log());
    EXPECT_TRUE(SaveFailureLine().empty()) << SaveFailureLine();

    tick();
    struct stat before {};
    ASSERT_EQ(::stat(dbf.c_str(), &before), 0);
    std::string theirs = textOf(dbf);
    const std::size_t at = theirs.size() - 2;
    theirs[at] = theirs[at] == 'x' ? 'y' : 'x';
    {
        std::fstream f(dbf, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(at));
        f.put(theirs[at]);
    }
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, dbf.c_str(), times, 0), 0);
    editShapesAndTable(l);
    ClearSaveFailure();
    SaveLayerCmd(l);
    EXPECT_TRUE(logged("was changed by another program since it was opened"))
        << testing::PrintToString(log());
    EXPECT_EQ(textOf(dbf), theirs);
}

// The lock folder is this user's alone; a name another user made first in /tmp is not taken for it.
TEST(UserLockFolderTest, IsAPrivateFolderOfThisUser) {
    const std::string folder = UserLockFolder();
    ASSERT_FALSE(folder.empty());
    struct stat st {};
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 077, 0u);
}

} // namespace
