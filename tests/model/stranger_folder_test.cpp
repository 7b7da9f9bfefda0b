// A folder holds what other people put there: a save journal, a link or a side file planted in it is
// never obeyed. On copies of real layers: a planted journal naming files outside its folder (or
// files of no layer) is left alone and named in the log, and every file outside stays; a journal
// copied with its folder restores the copy; a file written after an interrupted save is not undone;
// a link to a file of another kind, a pipe or a device is not written through; a set that another
// process saved since it was read is not written over; a save on a disk without hard links works.
#include "layer_set_save_fixture.h"

#include "model/private_work_folder.h"
#include "model/save_journal.h"
#include "model/set_lock.h"

#include <cstdlib>

namespace {

class StrangerFolderTest : public LayerSetSaveTest {
protected:
    // A file outside the layer's folder that nothing may touch, with its text.
    fs::path outsideFile(const std::string& name, const std::string& text) {
        const fs::path outside = dir.path() / "home";
        fs::create_directories(outside);
        testing_support::writeFileText(outside / name, text);
        return outside / name;
    }
    static std::string textOf(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // A journal in folder with the given head and fields, as a stranger would write it.
    static void plantJournal(const fs::path& folder, const std::string& head,
                             const std::vector<std::string>& fields, bool done) {
        std::string text = head;
        for (const std::string& f : fields)
            text += f + '\0';
        if (done) text += "done\n";
        std::ofstream(folder / "qvx1F.tmp", std::ios::binary) << text;
    }
};

// Journals naming what is not the set's own, in either form, change nothing anywhere; each is left
// in place and named once in the log.
TEST_F(StrangerFolderTest, APlantedJournalIsNeverObeyed) {
    const fs::path layer = dir.path() / "download";
    fs::create_directories(layer);
    addCopy("naturalearth_cities", layer);
    CloseAllLayers();
    const fs::path target = outsideFile("target.txt", "the user's own file");
    const fs::path victim = outsideFile("deleteme.txt", "not to be deleted");
    testing_support::writeFileText(layer / "payload.old", "the stranger's payload");
    testing_support::writeFileText(layer / "qvxAB.tmp", "the stranger's new file");
    const std::string v1 = "vexil file replacement 1\n", v2 = "vexil file replacement 2\n";
    struct Case {
        const char* name;
        std::string head;
        std::vector<std::string> fields;
        bool done;
    };
    const std::vector<Case> cases = {
        {"absolute paths out of the folder",
         v1,
         {victim.string(), target.string(), (layer / "payload.old").string()},
         false},
        {"absolute paths, marked done",
         v1,
         {victim.string(), target.string(), (layer / "payload.old").string()},
         true},
        {"a relative name out of the folder",
         v2,
         {"qvxAB.tmp", "../home/target.txt", "qvxAB.tmp.old", "1 2 3 4 5"},
         false},
        {"a file of no layer of this set", v2, {"qvxAB.tmp", "payload.old", "", "1 2 3 4 5"}, false},
        {"a backup that is not the program's own name",
         v2,
         {"qvxAB.tmp", "naturalearth_cities.dbf", "payload.old", "1 2 3 4 5"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plantJournal(layer, c.head, c.fields, c.done);
        const auto sums = checksums(layer);
        reopen();
        EXPECT_EQ(textOf(target), "the user's own file");
        EXPECT_EQ(textOf(victim), "not to be deleted");
        EXPECT_EQ(checksums(layer), sums);
        EXPECT_TRUE(fs::exists(layer / "qvx1F.tmp"));
        EXPECT_EQ(
            std::count_if(log().begin(), log().end(),
                          [](const std::string& m) { return m.find("was left alone") != std::string::npos; }),
            1)
            << testing::PrintToString(log());
        EXPECT_FALSE(logged("An interrupted save was undone"));
        EXPECT_EQ(ogrFeatures(), 243);
        CloseAllLayers();
    }
}

// The user's own journal of a save to a name no layer has (a Save As killed before its first rename):
// while an old file it kept is there it is left alone and named; once nothing it names is there, the
// next open in the folder removes it and says nothing, instead of naming it at every open for good.
TEST_F(StrangerFolderTest, AJournalThatReplacedNothingGoesAtTheNextOpen) {
    const fs::path layer = dir.path() / "maps";
    fs::create_directories(layer);
    addCopy("naturalearth_cities", layer);
    CloseAllLayers();
    const auto leftAlone = [this] {
        return std::count_if(log().begin(), log().end(), [](const std::string& m) {
            return m.find("was left alone") != std::string::npos;
        });
    };
    testing_support::writeFileText(layer / "qvxAB.shp.old", "the old file it kept");
    plantJournal(layer, "vexil file replacement 2\n", {"qvxAB.shp", "new.shp", "qvxAB.shp.old", "1 2 3"},
                 false);
    reopen();
    EXPECT_TRUE(fs::exists(layer / "qvx1F.tmp")) << "an old file it kept is still there";
    EXPECT_EQ(leftAlone(), 1) << testing::PrintToString(log());
    CloseAllLayers();
    fs::remove(layer / "qvxAB.shp.old");
    reopen();
    EXPECT_FALSE(fs::exists(layer / "qvx1F.tmp"));
    EXPECT_EQ(leftAlone(), 0) << testing::PrintToString(log());
    EXPECT_EQ(ogrFeatures(), 243);
}

// A journal in a shared folder that another user owns is not this user's: left alone.
TEST_F(StrangerFolderTest, AnotherUsersJournalIsLeftAlone) {
    const long l = addCopy("naturalearth_cities", dir.path());
    const auto sums = checksums(dir.path());
    editShapesAndTable(l);
    const int status = inChild([l] {
        AfterFileReplacedHook = [](std::size_t k) {
            if (k == 1) std::raise(SIGKILL);
        };
        SaveLayerCmd(l);
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    const auto mixed = checksums(dir.path());
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().extension() == ".tmp") {
            ASSERT_EQ(::chown(e.path().c_str(), 65534, 65534), 0);
        }
    reopen();
    EXPECT_TRUE(logged("it belongs to another user")) << testing::PrintToString(log());
    EXPECT_EQ(checksums(dir.path()), mixed) << "nothing was put back on another user's word";
    EXPECT_NE(mixed, sums);
}

// A killed save's folder copied elsewhere: the journal there restores the copy, whole, and leaves
// the original for its own next open.
TEST_F(StrangerFolderTest, AJournalCopiedWithItsFolderActsOnTheCopy) {
    const fs::path original = dir.path() / "original", copy = dir.path() / "copy";
    fs::create_directories(original);
    const long l = addCopy("naturalearth_cities", original);
    const auto sums = checksums(original);
    editShapesAndTable(l);
    const int status = inChild([l] {
        AfterFileReplacedHook = [](std::size_t k) {
            if (k == 2) std::raise(SIGKILL);
        };
        SaveLayerCmd(l);
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    CloseAllLayers();
    const auto mixed = checksums(original);
    ASSERT_NE(mixed, sums);
    // As a user copies a folder: its files' times kept (cp -a).
    ASSERT_EQ(std::system(("cp -a '" + original.string() + "' '" + copy.string() + "'").c_str()), 0);
    shp = (copy / "naturalearth_cities.shp").string();
    reopen();
    EXPECT_TRUE(logged("An interrupted save was undone")) << testing::PrintToString(log());
    EXPECT_EQ(checksums(copy), sums);
    EXPECT_TRUE(workFiles(copy).empty());
    EXPECT_EQ(checksums(original), mixed) << "the original is its own journal's";
    CloseAllLayers();
    shp = (original / "naturalearth_cities.shp").string();
    reopen();
    EXPECT_EQ(checksums(original), sums);
}

// After a kill between the renames, another program rewrites the file the save had put in place: the
// next open keeps that file, keeps the old copy beside it and says which file differs.
TEST_F(StrangerFolderTest, ARecoveryNeverUndoesAFileWrittenSince) {
    const long l = addCopy("naturalearth_cities", dir.path());
    editShapesAndTable(l);
    const int status = inChild([l] {
        AfterFileReplacedHook = [](std::size_t k) {
            if (k == 1) std::raise(SIGKILL);
        };
        SaveLayerCmd(l);
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    CloseAllLayers();
    // Which of the set the killed save replaced first: the file a later program rewrites.
    std::string replaced;
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().extension() == ".old") replaced = e.path().string();
    ASSERT_FALSE(replaced.empty());
    const std::string later = "a later program's file";
    std::string newest;
    for (const char* ext : {"shp", "shx", "dbf"}) {
        const fs::path p = ChangeFileExt(shp, ext);
        if (fs::hard_link_count(p) == 1) newest = p.string(); // the new file has no second name
    }
    ASSERT_FALSE(newest.empty());
    testing_support::writeFileText(newest + ".later", later);
    fs::rename(newest + ".later", newest);
    lhost.messages.clear();
    RecoverInterruptedSaves(shp);
    EXPECT_TRUE(logged("written since the interrupted save")) << testing::PrintToString(log());
    EXPECT_EQ(textOf(newest), later);
    bool kept = false;
    for (const auto& e : fs::directory_iterator(dir.path()))
        kept = kept || e.path().extension() == ".old";
    EXPECT_TRUE(kept) << "the old copy stays beside it";
}

// A layer's .shx planted as a link to a user's file: the save writes nothing through it and says
// why. (Links to pipes and devices beside an image are tried with the built program.)
TEST_F(StrangerFolderTest, ALinkIsWrittenThroughOnlyToAFileOfItsKind) {
    const fs::path layer = dir.path() / "layer";
    fs::create_directories(layer);
    const fs::path keys = outsideFile("authorized_keys", "ssh-ed25519 AAAA the user's key\n");
    addCopy("naturalearth_cities", layer);
    CloseAllLayers();
    fs::remove(layer / "naturalearth_cities.shx");
    fs::create_symlink(keys, layer / "naturalearth_cities.shx");
    lhost.messages.clear();
    AddLayerFromFile(shp);
    if (LayerLoadResult == 0) {
        const long l = LayerCount;
        editShapesAndTable(l);
        ClearSaveFailure();
        SaveLayerCmd(l);
        EXPECT_TRUE(logged("has been canceled")) << testing::PrintToString(log());
        EXPECT_TRUE(logged("which is not a shapefile")) << testing::PrintToString(log());
    }
    EXPECT_EQ(textOf(keys), "ssh-ed25519 AAAA the user's key\n");
    EXPECT_TRUE(fs::is_symlink(layer / "naturalearth_cities.shx"));
}

// The set was saved by another process after this one read it: the save is refused with the reason
// and every file stays as the other process left it. Two saves at once never mix two sets.
TEST_F(StrangerFolderTest, ASetSavedByAnotherProcessSinceItWasReadIsNotWrittenOver) {
    const long l = addCopy("naturalearth_cities", dir.path());
    const int status = inChild([this] {
        const long other = reopen();
        addPointFeature(other, 1, 2, "Other");
        SaveLayerCmd(other);
        ::_exit(log().back() == "Save Layer naturalearth_cities.shp" ? 0 : 3);
    });
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto theirs = checksums(dir.path());
    editShapesAndTable(l);
    ClearSaveFailure();
    SaveLayerCmd(l);
    EXPECT_TRUE(logged("was changed by another program since it was opened"))
        << testing::PrintToString(log());
    EXPECT_EQ(checksums(dir.path()), theirs);
    EXPECT_EQ(pyshp("len(r.shapes()), len(r.records()), r.record(243)[0]"), "244 244 Other\n");
}

// Our own saves move the set on: the next save of the same layer is not taken for another's.
TEST_F(StrangerFolderTest, TheLayersOwnSavesAreNotTakenForAnotherProgramsWrites) {
    const long l = addCopy("naturalearth_cities", dir.path());
    editShapesAndTable(l);
    SaveLayerCmd(l);
    ASSERT_EQ(log().back(), "Save Layer naturalearth_cities.shp");
    addPointFeature(l, 7, 47, "Second");
    SaveLayerCmd(l);
    EXPECT_EQ(log().back(), "Save Layer naturalearth_cities.shp") << testing::PrintToString(log());
    EXPECT_EQ(ogrFeatures(), 245);
}

// A second holder of a set's lock in the same process, by another spelling of the file's name, does
// not wait for itself.
TEST(SetLocksTest, AProcessTakesItsOwnLockAgain) {
    testing_support::TempDir d;
    testing_support::writeFileText(d.path() / "a.shp", "a");
    SetLocks outer({(d.path() / "a.shp").string()});
    SetLocks inner({(d.path() / "a.shp").string(), (d.path() / "." / "a.shp").string()});
    EXPECT_TRUE(outer.held());
    EXPECT_TRUE(inner.held());
}

TEST(SaveJournalTest, OwnWorkNames) {
    for (const char* name : {"qvx1.shp", "qvxABCDEF.dbf", "qvx1F2A.tmp.old", "qvxa1b2c3.png"})
        EXPECT_TRUE(IsOwnWorkName(name)) << name;
    for (const char* name :
         {"qvx.shp", "payload.old", "qvxABCDEFG.shp", "qvx1/..", "qvx1.", "qvx1-2.shp", "x.shp"})
        EXPECT_FALSE(IsOwnWorkName(name)) << name;
}

// A table edit copy left by a process that ended before it saved is removed at the next open; one a
// running edit holds (locked) stays, and so do other work files.
TEST_F(StrangerFolderTest, AnEditCopyLeftBehindGoesAndALiveOneStays) {
    const long l = addCopy("naturalearth_cities", dir.path());
    ReadDbfRecord(l, 0);
    SetFieldValue(l, 1, "Edited");
    CommitDbfRecord(l, 0);
    std::vector<fs::path> live;
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().extension() == ".edt") live.push_back(e.path());
    ASSERT_EQ(live.size(), 1u) << "the edit copy is a .edt file";
    const fs::path stale = dir.path() / "qvx2B.edt", other = dir.path() / "qvx2C.dat";
    testing_support::writeFileText(stale, std::string(65536, 'x'));
    testing_support::writeFileText(other, "someone's");
    RecoverInterruptedSaves(shp);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live[0])) << "held by the running edit";
    EXPECT_TRUE(fs::exists(other));
    EXPECT_TRUE(
        logged("Removed 65536 bytes of table edit copies that a program ended before saving left in "))
        << testing::PrintToString(log());
    SaveLayerCmd(l);
    EXPECT_FALSE(fs::exists(live[0])) << "the save takes the copy away";
}

} // namespace

namespace {

// The private work folder of a picture save killed meanwhile goes at the next open in its folder; one
// a running save holds stays, and so does a folder of the user's that only looks like one.
TEST_F(StrangerFolderTest, AnAbandonedPictureWorkFolderGoesAtTheNextOpen) {
    const fs::path layer = dir.path() / "images";
    fs::create_directories(layer);
    const fs::path abandoned = layer / "qvxAb12Cd";
    fs::create_directory(abandoned);
    ::chmod(abandoned.c_str(), 0700);
    testing_support::writeFileText(abandoned / "picture.png", "half a picture");
    const fs::path lookalike = layer / "qvxNotes1";
    fs::create_directory(lookalike);
    ::chmod(lookalike.c_str(), 0700);
    testing_support::writeFileText(lookalike / "notes.txt", "the user's notes");
    const PrivateWorkFolder running((layer / "x.png").string());
    ASSERT_TRUE(running.made());
    testing_support::writeFileText(running.file("picture.png"), "being written");
    addCopy("naturalearth_cities", layer);
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_EQ(textOf(lookalike / "notes.txt"), "the user's notes");
    EXPECT_EQ(testing_support::readFileText(running.file("picture.png")), "being written");
}

} // namespace
