// A folder others may write in while the program saves there: the work files are made under names
// nobody can take beforehand, a link planted under a work name the moment it appears (by another
// user, in another process) is never written through, a link of another user in a shared folder is
// never followed, every writer of a set checks it is still the set it read, and the set's lock is one
// only a writer of the set can hold, waited for a bounded time. On copies of real layers.
#include "layer_set_save_fixture.h"

#include "model/content_witness.h"
#include "model/file_kinds.h"
#include "model/file_services.h"
#include "model/image_placement.h"
#include "model/set_lock.h"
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

// A link that another user made beside the layer leads to the user's own private table of the same
// kind, in a folder others may write, and in a folder that user owns (mode 0755), where only the
// administrator, whose writes no mode stops, could follow it: the save is refused with the reason
// and writes nothing there.
TEST_F(SharedFolderTest, AnotherUsersLinkInASharedFolderIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user's link needs root to make";
    const struct {
        const char* folder;
        mode_t mode;
        uid_t owner;
        const char* reason;
    } cases[] = {
        {"shared", 01777, 0, "is a link that another user made in the folder"},
        {"theirs", 0755, 65534, "is a link that another user (nobody) made: run as the administrator"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const fs::path folder = dir.path() / c.folder;
        fs::create_directories(folder);
        // The user's own private copy of the table elsewhere, which the stranger's link leads to.
        const fs::path home = dir.path() / ("home-" + std::string(c.folder));
        fs::create_directories(home);
        const fs::path own = home / "naturalearth_cities.dbf";
        fs::copy_file(
            testing_support::testDataDir() / "shp" / "naturalearth_cities" / "naturalearth_cities.dbf", own);
        ::chmod(own.c_str(), 0600);
        const std::string before = textOf(own);
        addCopy("naturalearth_cities", folder);
        CloseAllLayers();
        const fs::path dbf = ChangeFileExt(shp, "dbf");
        fs::remove(dbf);
        fs::create_symlink(own, dbf);
        ASSERT_EQ(::lchown(dbf.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown(folder.c_str(), c.owner, c.owner), 0);
        ::chmod(folder.c_str(), c.mode);
        const long l = reopen();
        editShapesAndTable(l);
        ClearSaveFailure();
        SaveLayerCmd(l);
        EXPECT_TRUE(logged(c.reason)) << testing::PrintToString(log());
        EXPECT_EQ(textOf(own), before);
        EXPECT_TRUE(fs::is_symlink(dbf));
        CloseAllLayers();
    }
}

// Another user in a sticky folder everybody writes makes the second name of every fresh work file
// (its name and ".old") the moment the work file appears: a save then either goes through or is
// refused naming that name and its owner, and a refused save leaves the layer's spatial index
// beside the records it describes. Once the stranger stops, the next save writes the layer whole.
TEST_F(SharedFolderTest, SecondNamesTakenFirstRefuseNamingTheirOwnerAndKeepTheIndex) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user's process needs root to start";
    const fs::path shared = dir.path() / "shared";
    fs::create_directories(shared);
    ::chmod(shared.c_str(), 01777);
    const long l = addCopy("naturalearth_cities", shared);
    const fs::path sbn = ChangeFileExt(shp, "sbn");
    testing_support::writeFileText(sbn.string(), "index of the records as they were read");
    const std::string folder = shared.string();
    const pid_t stranger = asStranger([folder] {
        for (;;) {
            DIR* d = ::opendir(folder.c_str());
            if (!d) continue;
            while (const dirent* e = ::readdir(d)) {
                const std::string name = e->d_name;
                if (name.rfind("qvx", 0) != 0 || name.size() < 8 || name.substr(name.size() - 4) == ".old")
                    continue;
                const int fd =
                    ::open((folder + "/" + name + ".old").c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
                if (fd >= 0) ::close(fd);
            }
            ::closedir(d);
        }
    });
    int saved = 0, refused = 0;
    for (int k = 0; k < 10; ++k) {
        addPointFeature(l, 6.5 + k * 0.01, 46.5, "Added");
        ClearSaveFailure();
        SaveLayerCmd(l);
        if (log().back() == "Save Layer naturalearth_cities.shp") {
            ++saved;
            continue;
        }
        ++refused;
        EXPECT_TRUE(logged(", was taken first by nobody: nothing was written (save again)"))
            << testing::PrintToString(log());
        if (saved == 0)
            EXPECT_TRUE(fs::exists(sbn)) << "a refused save keeps the index" << testing::PrintToString(log());
    }
    stop(stranger);
    EXPECT_GT(refused, 0);
    addPointFeature(l, 6.4, 46.5, "Added");
    ClearSaveFailure();
    SaveLayerCmd(l);
    EXPECT_EQ(log().back(), "Save Layer naturalearth_cities.shp");
    EXPECT_FALSE(fs::exists(sbn));
    EXPECT_EQ(ogrFeatures(), 243 + 11);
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
    for (const char* text :
         {"", "ssh-ed25519 AAAA key", "PROJCS[\"x\"", "GEOGCS]x[", "[x]", "todo[ call bank ]"})
        EXPECT_FALSE(ReadsAsPrj(text)) << text;
}

// The set's lock lives on its own files: another process that holds it (this user's other window or
// batch, or another user who may write the set) has a save wait the bounded time and refuse it with the
// reason. Another user who may only read the set holds nothing, whatever he takes: a read-only open and
// flock of every file of the set and of the folder (a backup script) delay no save by more than a
// second.
TEST_F(SharedFolderTest, OnlyAWriterOfTheSetHoldsItsLock) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user's process needs root to start";
    const long l = addCopy("naturalearth_cities", dir.path());
    const std::string folder = dir.path().string();
    ::chmod(folder.c_str(), 0777); // a folder two users share
    const fs::path shp = dir.path() / "naturalearth_cities.shp";
    const auto setFiles = [&] {
        std::vector<std::string> files;
        for (const char* ext : {".shp", ".shx", ".dbf"})
            files.push_back((dir.path() / ("naturalearth_cities" + std::string(ext))).string());
        return files;
    };
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    SetLockWaitSeconds = 0.5;
    struct Holder {
        const char* what;
        bool stranger;
        mode_t mode; // of the set's files
    };
    const Holder writers[] = {{"another process of this user", false, 0644},
                              {"another user who may write the set", true, 0666}};
    editShapesAndTable(l);
    for (const Holder& h : writers) {
        SCOPED_TRACE(h.what);
        for (const std::string& f : setFiles())
            ::chmod(f.c_str(), h.mode);
        const auto body = [&] {
            SetLocks locks(setFiles());
            (void)::write(ready[1], locks.held() ? "y" : "n", 1);
            ::pause();
        };
        pid_t pid = -1;
        if (h.stranger) {
            pid = asStranger(body);
        } else if ((pid = ::fork()) == 0) {
            body();
            ::_exit(0);
        }
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ASSERT_EQ(byte, 'y');
        const auto sums = checksums(dir.path());
        ClearSaveFailure();
        const auto started = std::chrono::steady_clock::now();
        SaveLayerCmd(l);
        const double waited =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        stop(pid);
        EXPECT_TRUE(logged("is being saved by")) << testing::PrintToString(log());
        EXPECT_GE(waited, 0.4);
        EXPECT_LT(waited, 30.0);
        EXPECT_EQ(checksums(dir.path()), sums);
    }
    for (const std::string& f : setFiles())
        ::chmod(f.c_str(), 0644);

    // A reader: every file of the set and the folder opened read-only and flocked, and a write lock
    // tried through them.
    const pid_t reader = asStranger([&] {
        std::vector<std::string> names = setFiles();
        names.push_back(folder);
        for (const std::string& n : names) {
            const int fd = ::open(n.c_str(), O_RDONLY);
            (void)::flock(fd, LOCK_EX);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            (void)::fcntl(fd, F_OFD_SETLK, &lock);
        }
        (void)::write(ready[1], "r", 1);
        ::pause();
    });
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    SetLockWaitSeconds = 10;
    ClearSaveFailure();
    const auto started = std::chrono::steady_clock::now();
    SaveLayerCmd(l);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    stop(reader);
    EXPECT_LT(waited, 1.0);
    EXPECT_EQ(log().back(), "Save Layer naturalearth_cities.shp") << testing::PrintToString(log());
    expectAdded();
}

// A name another user made first in a shared sticky folder stops no save: the name of the lock file an
// earlier version kept in the folder, taken as a link to a file of the user's, a folder, a pipe or a
// regular file, is ignored, and the linked file stays as it was. A save into a folder the user may
// write and enter but not list (a drop folder) goes through too.
TEST_F(SharedFolderTest, ANameAnotherUserMadeFirstStopsNoSave) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user's process needs root to start";
    ::chmod(dir.path().c_str(), 0755);
    const fs::path shared = dir.path() / "shared";
    fs::create_directories(shared);
    ::chmod(shared.c_str(), 01777);
    const fs::path lock = shared / ".vexil-folder.lock";
    const fs::path mine = dir.path() / "mine.txt";
    std::ofstream(mine) << "private";
    ::chmod(mine.c_str(), 0600);
    const long l = addCopy("naturalearth_cities", shared);
    struct Planted {
        const char* what;
        std::function<void()> make;
    } planted[] = {
        {"a link", [&] { fs::create_symlink(mine, lock); }},
        {"a folder", [&] { fs::create_directory(lock); }},
        {"a pipe", [&] { ::mkfifo(lock.c_str(), 0666); }},
        {"a regular file", [&] { std::ofstream{lock}; }},
    };
    for (const Planted& p : planted) {
        SCOPED_TRACE(p.what);
        std::error_code ec;
        fs::remove(lock, ec);
        addPointFeature(l, 6.5, 46.5, "Added");
        const pid_t pid = asStranger([&] {
            p.make();
            ::_exit(0);
        });
        ::waitpid(pid, nullptr, 0);
        ASSERT_TRUE(fs::exists(fs::symlink_status(lock)));
        ClearSaveFailure();
        SaveLayerCmd(l);
        EXPECT_EQ(log().back(), "Save Layer naturalearth_cities.shp") << testing::PrintToString(log());
        EXPECT_EQ(textOf(mine), "private");
    }
    ::chmod(shared.c_str(), 01733);
    addPointFeature(l, 6.5, 46.5, "Added");
    SaveLayerCmd(l);
    ::chmod(shared.c_str(), 01777);
    EXPECT_EQ(log().back(), "Save Layer naturalearth_cities.shp") << testing::PrintToString(log());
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
    ReadWitnesses reads;
    StampLayerFilesReadSince(l, beforeRead, reads);
    EXPECT_TRUE(logged(" *** Layer naturalearth_cities.shp : ")) << testing::PrintToString(log());
    EXPECT_TRUE(logged("was changed by another program while it was read")) << testing::PrintToString(log());
    editShapesAndTable(l);
    ClearSaveFailure();
    SaveLayerCmd(l);
    EXPECT_TRUE(logged("was changed by another program since it was opened"))
        << testing::PrintToString(log());
    EXPECT_EQ(textOf(dbf), theirs);
}

// Another process changes the mode of the set's files over and over (0640, 0644) while the layer is
// opened and saved again and again: a chmod during the read, right after it or before a save changes
// nothing the layer read, and every save goes through. What proves the files unchanged is the digest
// of the bytes the read took, which a mode change never alters.
TEST_F(SharedFolderTest, AChmodAtAnyMomentOfOrAfterTheOpenLetsEverySaveThrough) {
    addCopy("naturalearth_cities", dir.path());
    std::vector<std::string> files;
    for (const char* ext : {"shp", "shx", "dbf"})
        files.push_back(ChangeFileExt(shp, ext));
    const pid_t modes = ::fork();
    if (modes == 0) {
        for (unsigned k = 0;; ++k) {
            for (const std::string& f : files)
                (void)::chmod(f.c_str(), k % 2 ? 0640 : 0644);
            ::usleep(200);
        }
    }
    int saved = 0;
    const int rounds = 12;
    for (int k = 0; k < rounds; ++k) {
        const long l = reopen();
        addPointFeature(l, 6.5 + k * 0.01, 46.5, "Added");
        ClearSaveFailure();
        SaveLayerCmd(l);
        saved += log().back() == "Save Layer naturalearth_cities.shp";
        EXPECT_FALSE(logged("changed by another program")) << testing::PrintToString(log());
    }
    ::kill(modes, SIGKILL);
    ::waitpid(modes, nullptr, 0);
    EXPECT_EQ(saved, rounds) << testing::PrintToString(log());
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

} // namespace

namespace {

// New files take the mode the user's own tools give (0666 less the umask), set on the descriptor that
// made them: a user of umask 077 keeps a copy private, a team of umask 002 shares it; a file replaced
// keeps its own mode.
TEST_F(SharedFolderTest, NewFilesFollowTheUmask) {
    const fs::path layer = dir.path() / "layer";
    fs::create_directories(layer);
    const long l = addCopy("nc", layer);
    const struct {
        mode_t umask;
        fs::perms expected;
    } cases[] = {{077, fs::perms::owner_read | fs::perms::owner_write},
                 {002, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                           fs::perms::group_write | fs::perms::others_read},
                 {022, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                           fs::perms::others_read}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.umask);
        const mode_t before = ::umask(c.umask);
        const fs::path copy = layer / ("copy" + std::to_string(c.umask) + ".shp");
        const bool saved = SaveLayerFileSetAs(l, copy.string());
        ::umask(before);
        ASSERT_TRUE(saved) << SaveFailureLine();
        for (const char* ext : {".shp", ".shx", ".dbf"}) {
            fs::path file = copy;
            file.replace_extension(ext);
            EXPECT_EQ(fs::status(file).permissions(), c.expected) << file;
        }
    }
}

} // namespace

namespace {

// A folder link on the way to a set: one another user made in a folder others may write (1777) is
// not written through (the save would go into whatever folder he points it at, the user's private
// set included), and a link of the user's own pointed elsewhere between open and save has the save
// refused, for the set there is not the one the layer read. Both other sets keep their bytes.
TEST_F(SharedFolderTest, AFolderLinkIsWrittenThroughOnlyToTheSetTheLayerRead) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user's process needs root to start";
    ::chmod(dir.path().c_str(), 0755);
    const fs::path shared = dir.path() / "shared", priv = dir.path() / "private",
                   other = dir.path() / "other";
    for (const fs::path& p : {shared, priv, other})
        fs::create_directories(p);
    ::chmod(shared.c_str(), 01777);
    for (const fs::path& p : {priv, other})
        for (const char* ext : {".shp", ".shx", ".dbf"})
            fs::copy_file(testing_support::testDataDir() / "shp" / "naturalearth_cities" /
                              ("naturalearth_cities" + std::string(ext)),
                          p / ("naturalearth_cities" + std::string(ext)));
    const pid_t pid =
        asStranger([&] { ::_exit(::symlink(priv.c_str(), (shared / "sub").c_str()) == 0 ? 0 : 1); });
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto privateSums = checksums(priv), otherSums = checksums(other);

    AddLayerFromFile((shared / "sub" / "naturalearth_cities.shp").string());
    ASSERT_EQ(LayerLoadResult, 0);
    long l = LayerCount;
    addPointFeature(l, 6.5, 46.5, "Added");
    ClearSaveFailure();
    SaveLayerCmd(l);
    EXPECT_TRUE(logged("is a link that another user (nobody) made")) << testing::PrintToString(log());
    EXPECT_EQ(checksums(priv), privateSums);
    CloseAllLayers();

    // The user's own link, pointed at another set between open and save.
    const fs::path mine = dir.path() / "mine";
    fs::create_directory_symlink(priv, mine);
    AddLayerFromFile((mine / "naturalearth_cities.shp").string());
    ASSERT_EQ(LayerLoadResult, 0);
    l = LayerCount;
    addPointFeature(l, 6.5, 46.5, "Added");
    fs::remove(mine);
    fs::create_directory_symlink(other, mine);
    ClearSaveFailure();
    SaveLayerCmd(l);
    EXPECT_EQ(SaveFailureLine(), "");
    EXPECT_EQ(checksums(other), otherSums);
    // The save went to the set the layer read, through the folder its open holds.
    shp = (priv / "naturalearth_cities.shp").string();
    expectAdded();
}

// Whatever the names on the way lead to while a save runs, it works in the folder its open read: a
// folder link pointed elsewhere between open and save, or between two of the save's renames (the
// first of .shp, .shx and .dbf in place, the next two would land in the other set), or the folder
// itself moved away and another put under its name. The set read gets the whole save; the other
// set keeps its bytes, and no work file is left in either folder.
TEST_F(SharedFolderTest, ASaveWorksInTheFolderItsOpenReadWhateverItsNameLeadsToMeanwhile) {
    struct Case {
        const char* name;
        bool link;        // opened through a link of the user's, else through the folder's own name
        int repointAfter; // the rename after which the name is turned (0: before the save)
    } cases[] = {{"link turned before the save", true, 0},
                 {"link turned after the first rename", true, 1},
                 {"link turned after the second rename", true, 2},
                 {"folder moved away and replaced before the save", false, 0},
                 {"folder moved away and replaced after the first rename", false, 1}};
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path base = dir.path() / ("round" + std::to_string(round++));
        const fs::path read = base / "read", other = base / "other", named = base / "named";
        for (const fs::path& p : {read, other})
            fs::create_directories(p);
        for (const fs::path& p : {read, other})
            for (const char* ext : {".shp", ".shx", ".dbf"})
                fs::copy_file(testing_support::testDataDir() / "shp" / "naturalearth_cities" /
                                  ("naturalearth_cities" + std::string(ext)),
                              p / ("naturalearth_cities" + std::string(ext)));
        if (c.link)
            fs::create_directory_symlink(read, named);
        else
            fs::rename(read, named);
        const fs::path moved = c.link ? read : base / "moved";
        const auto turn = [&] {
            if (c.link) {
                fs::remove(named);
                fs::create_directory_symlink(other, named);
            } else {
                fs::rename(named, moved);
                fs::rename(other, named);
            }
        };
        const auto otherSums = checksums(other);
        AddLayerFromFile((named / "naturalearth_cities.shp").string());
        ASSERT_EQ(LayerLoadResult, 0);
        const long l = LayerCount;
        addPointFeature(l, 6.5, 46.5, "Added");
        static std::function<void(std::size_t)> afterRename;
        afterRename = [&](std::size_t k) {
            if (static_cast<int>(k) == c.repointAfter) turn();
        };
        AfterFileReplacedHook = [](std::size_t k) { afterRename(k); };
        if (c.repointAfter == 0) turn();
        ClearSaveFailure();
        SaveLayerCmd(l);
        AfterFileReplacedHook = nullptr;
        EXPECT_EQ(SaveFailureLine(), "");
        EXPECT_FALSE(LayerTable[l].Shape.ShapesModified);
        // The other set is wherever the turn left it: under the name, or still beside it.
        const fs::path otherNow = c.link ? other : named;
        EXPECT_EQ(checksums(otherNow), otherSums);
        shp = (moved / "naturalearth_cities.shp").string();
        expectAdded();
        EXPECT_TRUE(workFiles(moved).empty()) << testing::PrintToString(workFiles(moved));
        EXPECT_TRUE(workFiles(otherNow).empty()) << testing::PrintToString(workFiles(otherNow));
        CloseAllLayers();
    }
}

// The same as another user (nobody) in drop folders of root's that he may write and enter but not
// list (0733): he opens his set through a link of his own, turns the link to his other set there,
// and saves. The save goes to the set he opened; the other keeps its bytes.
TEST_F(SharedFolderTest, AnotherUserSavesInAFolderHeMayNotListWhereHisOpenFoundIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user's process needs root to start";
    ::chmod(dir.path().c_str(), 0755);
    const fs::path read = dir.path() / "drop-a", other = dir.path() / "drop-b", home = dir.path() / "home";
    for (const fs::path& p : {read, other, home}) {
        fs::create_directories(p);
        for (const char* ext : {".shp", ".shx", ".dbf"}) {
            if (p == home) continue;
            const fs::path file = p / ("naturalearth_cities" + std::string(ext));
            fs::copy_file(testing_support::testDataDir() / "shp" / "naturalearth_cities" / file.filename(),
                          file);
            ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
        }
    }
    ASSERT_EQ(::chown(home.c_str(), 65534, 65534), 0);
    ::chmod(read.c_str(), 0733);
    ::chmod(other.c_str(), 0733);
    const auto otherSums = checksums(other);
    const fs::path link = home / "mine";
    const pid_t pid = asStranger([&] {
        if (::symlink(read.c_str(), link.c_str()) != 0) ::_exit(3);
        AddLayerFromFile((link / "naturalearth_cities.shp").string());
        if (LayerLoadResult != 0) ::_exit(4);
        const long l = LayerCount;
        addPointFeature(l, 6.5, 46.5, "Added");
        if (::unlink(link.c_str()) != 0 || ::symlink(other.c_str(), link.c_str()) != 0) ::_exit(5);
        ClearSaveFailure();
        SaveLayerCmd(l);
        ::_exit(SaveFailureLine().empty() && !LayerTable[l].Shape.ShapesModified ? 0 : 6);
    });
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(checksums(other), otherSums);
    shp = (read / "naturalearth_cities.shp").string();
    expectAdded();
    EXPECT_TRUE(workFiles(read).empty()) << testing::PrintToString(workFiles(read));
}

// An image in a folder the user may read but not write (a share, a disc: here root's 0755 folder,
// opened by another user) opens all the same: its control-point files are made in a folder of the
// user's own under $XDG_STATE_HOME, nothing is made beside the image, and a save says where they are
// and what to do instead of failing on the folder.
TEST_F(SharedFolderTest, AnImageInAFolderTheUserCannotWriteStillOpens) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user's process needs root to start";
    const fs::path share = dir.path() / "share";
    fs::create_directories(share);
    fs::copy_file(testing_support::testDataDir() / "raster" / "spData-grain.tif", share / "grain.tif");
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(share.c_str(), 0755);
    const fs::path state = dir.path() / "state";
    fs::create_directories(state);
    ::chown(state.c_str(), 65534, 65534);
    const pid_t child = asStranger([&] {
        ::setenv("XDG_STATE_HOME", state.c_str(), 1);
        model::LayerCount = 1;
        model::ResizeLayerTable();
        model::ClearLayerRecord(1);
        model::OpenImageShapeLayer(1, (share / "grain.tif").string());
        const model::LayerRecord& r = model::LayerTable[1];
        int code = 0;
        if (r.LoadState != model::LayerImageLoaded) code |= 1;
        if (r.Image.FootprintElsewhere.rfind(state.string(), 0) != 0) code |= 2;
        if (!fs::exists(fs::path(r.Image.FootprintElsewhere) / "grain.shp") ||
            !fs::exists(fs::path(r.Image.FootprintElsewhere) / "grain.dbf"))
            code |= 4;
        if (r.Path != (share / "grain.tif").string()) code |= 8;
        model::CloseShapeFiles(1);
        model::CloseDbf(1);
        ::_exit(code);
    });
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::vector<std::string> beside;
    for (const auto& e : fs::directory_iterator(share))
        beside.push_back(e.path().filename().string());
    EXPECT_EQ(beside, std::vector<std::string>{"grain.tif"});
}

} // namespace
