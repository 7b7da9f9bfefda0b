// A layer's save writes its .shp, .shx and .dbf together or changes no file: on real layers in a
// folder whose .shp cannot be replaced (chattr +i), in a folder where nothing can be created and on
// a disk that fills up, every file is byte-identical to before and the log says "canceled"; once
// the fault is gone the same save writes the whole set, which pyshp and GDAL read. Shapes that did
// not change are not rewritten, a null record read from another program's file stays a live row,
// and a save under another name never writes into the layer's own files. A replaced file keeps its
// mode, owner and group, a read-only one is refused with the reason, a layer behind symbolic links
// is written where they point, and a save killed between its renames is undone at the next open.
#include "layer_set_save_fixture.h"

namespace {

// An added feature whose save fails leaves every file as it was and the layer unsaved; the next
// save writes shapes and table together.
TEST_F(LayerSetSaveTest, AFailedSaveChangesNoFileAndTheNextSaveWritesTheWholeSet) {
    testing_support::FullDisk disk;
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Immutable>()> fault; // null for the full disk
        bool fullDisk;
        const char* reason; // in the line after "canceled"
    };
    const Case cases[] = {
        {"unreplaceable .shp", [this] { return std::make_unique<Immutable>(shp); }, false,
         "naturalearth_cities.shp is locked against changes"},
        {"folder where nothing can be made",
         [this] { return std::make_unique<Immutable>(fs::path(shp).parent_path().string()); }, false,
         "is read-only: no file can be made in it"},
        {"disk with room for the rows, not for a new .shp", nullptr, true, " is full"},
    };
    const struct {
        const char* name;
        std::function<void(long)> save;
    } saves[] = {{"SaveLayerCmd", SaveLayerCmd},
                 {"SaveLayerIfModified", [](long i) { SaveLayerIfModified(i); }}};
    for (const Case& c : cases)
        for (const auto& save : saves) {
            SCOPED_TRACE(std::string(c.name) + ", " + save.name);
            CloseAllLayers();
            ClearLayerTable();
            InitLayerModule();
            const fs::path folder = c.fullDisk ? disk.path() / save.name : dir.path() / c.name / save.name;
            fs::create_directories(folder);
            const long l = addCopy("naturalearth_cities", folder);
            const long before = LayerTable[l].Shape.FeatureCount;
            addPointFeature(l, 6.5, 46.5, "Added");
            const auto sums = checksums(folder);
            lhost.messages.clear();
            {
                std::unique_ptr<Immutable> fault;
                if (c.fault) {
                    fault = c.fault();
                    ASSERT_TRUE(fault->ok());
                } else {
                    if (!disk.realDisk()) GTEST_SKIP() << "no tmpfs can be mounted here";
                    disk.fill(fs::file_size(ChangeFileExt(shp, "dbf")) + 4096);
                }
                save.save(l);
                disk.release();
            }
            ASSERT_GE(log().size(), 2u);
            EXPECT_EQ(log()[log().size() - 2],
                      " *** Save Layer naturalearth_cities.shp has been canceled *** ");
            EXPECT_NE(log().back().find(c.reason), std::string::npos) << log().back();
            EXPECT_EQ(checksums(folder), sums) << "no file changed, no file left behind";
            EXPECT_TRUE(LayerTable[l].Shape.ShapesModified);
            EXPECT_TRUE(LayerTable[l].Table.TableModified);

            save.save(l);
            EXPECT_EQ(log().back(), "Save Layer naturalearth_cities.shp");
            EXPECT_FALSE(LayerTable[l].Shape.ShapesModified);
            EXPECT_FALSE(LayerTable[l].Table.TableModified);
            const std::string n = std::to_string(before + 1);
            EXPECT_EQ(pyshp("len(r.shapes()), len(r.records()), r.record(" + std::to_string(before) + ")[0]"),
                      n + " " + n + " Added\n");
            EXPECT_EQ(ogrFeatures(), before + 1);
        }
}

// Table edits alone rewrite only the .dbf: the .shp, its index and a spatial index stay as they were.
TEST_F(LayerSetSaveTest, ATableEditLeavesTheUnchangedShapesAndTheirIndexAlone) {
    const long l = addCopy("world", dir.path());
    testing_support::writeFileText(ChangeFileExt(shp, "sbn"), "index");
    const auto sums = checksums(dir.path());
    ReadDbfRecord(l, 2);
    SetFieldValue(l, 2, "Renamed");
    CommitDbfRecord(l, 2);
    {
        // The .shp cannot be replaced, and need not be.
        Immutable fixed(shp);
        ASSERT_TRUE(fixed.ok());
        SaveLayerCmd(l);
    }
    EXPECT_EQ(log().back(), "Save Layer world.shp");
    auto after = checksums(dir.path());
    EXPECT_NE(after["world.dbf"], sums.at("world.dbf"));
    after["world.dbf"] = sums.at("world.dbf");
    EXPECT_EQ(after, sums);
    EXPECT_EQ(testing_support::readFileBytes(ChangeFileExt(shp, "dbf")).back(), 0x1A) << "end mark kept";
    EXPECT_EQ(pyshp("r.record(2)[1]"), "Renamed\n");

    // Saving the unchanged layer again writes nothing at all, and says so.
    const auto saved = checksums(dir.path());
    SaveLayerCmd(l);
    EXPECT_EQ(log().back(), "Layer world.shp has no changes to save");
    EXPECT_EQ(checksums(dir.path()), saved);
}

// A null record of another program is a feature without geometry, not a deletion.
TEST_F(LayerSetSaveTest, ANullRecordFromAFileStaysALiveRowThroughAnUnrelatedEdit) {
    const long l = addCopy("trin_inca_pl03", dir.path());
    ASSERT_EQ(LayerTable[l].Shape.FeatureCount, 3);
    ASSERT_TRUE(IsFeatureDeleted(l, 3));
    ReadDbfRecord(l, 1);
    SetFieldValue(l, 5, "9");
    CommitDbfRecord(l, 1);
    SaveLayerCmd(l);
    EXPECT_EQ(log().back(), "Save Layer trin_inca_pl03.shp");
    EXPECT_EQ(pyshp("len(r.records()), [s.shapeType for s in r.shapes()], r.record(1)[4]"),
              "3 [5, 5, 0] 9\n");
    EXPECT_EQ(ogrFeatures(), 3);

    // The same record once the shapes are saved too, and a feature deleted here is flagged.
    DeleteFeature(l, 1, true);
    SaveLayerCmd(l);
    EXPECT_EQ(pyshp("len(r), len(r.records()), r.record(0) is None, r.shape(2).shapeType"), "3 2 True 0\n");
    EXPECT_EQ(ogrFeatures(), 2);
}

// SAVE LAYER x AS X.SHP: another name, even one that differs only in letter case, is another set.
TEST_F(LayerSetSaveTest, ASaveUnderAnotherNameNeverWritesTheLayersOwnFiles) {
    const long l = addCopy("world", dir.path());
    const auto sums = checksums(dir.path());
    DeleteFeature(l, 1, true);
    const std::string copy = dir.file("WORLD.SHP");
    EXPECT_EQ(SaveAsTarget(l, copy, "dbf"), dir.file("WORLD.DBF"));
    ASSERT_TRUE(SaveLayerFileSetAs(l, copy));
    auto after = checksums(dir.path());
    for (const char* name : {"WORLD.SHP", "WORLD.SHX", "WORLD.DBF"})
        EXPECT_EQ(after.erase(name), 1U) << name;
    EXPECT_EQ(after, sums) << "the original stays as it was";
    const std::string original = shp;
    shp = copy;
    EXPECT_EQ(ogrFeatures(), 176);
    shp = original;
    EXPECT_EQ(ogrFeatures(), 177);
}

// A .shp cut short: the records it no longer holds would become null shapes in a copy, so Save As is
// refused as the save is, and no part of the new set is made.
TEST_F(LayerSetSaveTest, ASaveUnderAnotherNameOfRecordsThatCouldNotBeReadIsRefused) {
    addCopy("world", dir.path());
    fs::resize_file(shp, fs::file_size(shp) / 2);
    const long l = reopen();
    const std::string copy = dir.file("copy.shp");
    ClearSaveFailure();
    EXPECT_FALSE(SaveLayerFileSetAs(l, copy));
    EXPECT_TRUE(logged("could not be read")) << testing::PrintToString(log());
    EXPECT_TRUE(logged("its shapes are not written")) << testing::PrintToString(log());
    for (const char* ext : {"shp", "shx", "dbf"})
        EXPECT_FALSE(fs::exists(ChangeFileExt(copy, ext))) << ext;
}

// A save under another name that fails leaves no part of the new set.
TEST_F(LayerSetSaveTest, AFailedSaveUnderAnotherNameLeavesNoPartialSet) {
    testing_support::FullDisk disk;
    if (!disk.realDisk()) GTEST_SKIP() << "no tmpfs can be mounted here";
    const long l = addCopy("world", disk.path());
    const auto sums = checksums(disk.path());
    disk.fill(fs::file_size(shp) + 8192); // room for the new .shp and .shx, not the table
    EXPECT_FALSE(SaveLayerFileSetAs(l, (disk.path() / "copy.shp").string()));
    disk.release();
    EXPECT_EQ(checksums(disk.path()), sums);
}

// The new files take the mode, owner and group of those they replace, another user's included.
TEST_F(LayerSetSaveTest, ASaveKeepsTheModeOwnerAndGroupOfTheReplacedFiles) {
    const long l = addCopy("naturalearth_cities", dir.path());
    ASSERT_EQ(::chown(ChangeFileExt(shp, "dbf").c_str(), 12345, 23456), 0);
    fs::permissions(ChangeFileExt(shp, "dbf"), fs::perms(0640));
    fs::permissions(shp, fs::perms(0600));
    editShapesAndTable(l);
    SaveLayerCmd(l);
    ASSERT_EQ(log().back(), "Save Layer naturalearth_cities.shp");
    expectAdded();
    struct stat dbf {
    }, shpStat{};
    ASSERT_EQ(::stat(ChangeFileExt(shp, "dbf").c_str(), &dbf), 0);
    ASSERT_EQ(::stat(shp.c_str(), &shpStat), 0);
    EXPECT_EQ(dbf.st_mode & 07777, 0640u);
    EXPECT_EQ(dbf.st_uid, 12345u);
    EXPECT_EQ(dbf.st_gid, 23456u);
    EXPECT_EQ(shpStat.st_mode & 07777, 0600u);
    EXPECT_TRUE(workFiles(dir.path()).empty());
}

// A file its owner made read-only, or that is locked, is not replaced, though the super-user could:
// the save is canceled with the reason on a line of its own, and no file changes.
TEST_F(LayerSetSaveTest, AReadOnlyOrLockedFileIsRefusedWithTheReason) {
    const struct {
        const char* name;
        const char* file;
        std::function<std::unique_ptr<Immutable>(const std::string&)> lock;
        const char* reason;
    } cases[] = {
        {"table of mode 0444", "dbf",
         [](const std::string& f) {
             fs::permissions(f, fs::perms(0444));
             return nullptr;
         },
         "is read-only (mode 0444)"},
        {"immutable .shx", "shx", [](const std::string& f) { return std::make_unique<Immutable>(f); },
         "is locked against changes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir.path() / c.name;
        fs::create_directories(folder);
        const long l = addCopy("naturalearth_cities", folder);
        editShapesAndTable(l);
        const auto sums = checksums(folder);
        std::unique_ptr<Immutable> locked = c.lock(ChangeFileExt(shp, c.file));
        if (locked && !locked->ok()) GTEST_SKIP() << "chattr +i is not supported on this file system";
        SaveLayerCmd(l);
        ASSERT_GE(log().size(), 2u);
        EXPECT_EQ(log()[log().size() - 2], " *** Save Layer naturalearth_cities.shp has been canceled *** ");
        EXPECT_NE(log().back().find(ChangeFileExt(shp, c.file)), std::string::npos) << log().back();
        EXPECT_NE(log().back().find(c.reason), std::string::npos) << log().back();
        EXPECT_EQ(checksums(folder), sums);
        EXPECT_TRUE(workFiles(folder).empty());
        EXPECT_TRUE(LayerTable[l].Table.TableModified);
        CloseAllLayers();
    }
}

// A layer opened through symbolic links (one of them a link to a link) is written into the files
// they point to; the links stay links.
TEST_F(LayerSetSaveTest, ALayerBehindSymbolicLinksIsWrittenWhereTheLinksPoint) {
    const fs::path real = dir.path() / "real", links = dir.path() / "links";
    fs::create_directories(real);
    fs::create_directories(links);
    addCopy("naturalearth_cities", real);
    CloseAllLayers();
    const std::string target = shp;
    fs::create_symlink(real / "naturalearth_cities.dbf", dir.path() / "cities-table");
    for (const char* ext : {"shp", "shx", "prj"})
        fs::create_symlink(real / ("naturalearth_cities." + std::string(ext)),
                           links / ("naturalearth_cities." + std::string(ext)));
    fs::create_symlink(dir.path() / "cities-table", links / "naturalearth_cities.dbf");
    // Another program's spatial index of the real set: out of date once the shapes are written.
    testing_support::writeFileText(real / "naturalearth_cities.qix", "index");
    shp = (links / "naturalearth_cities.shp").string();
    const long l = reopen();
    editShapesAndTable(l);
    SaveLayerCmd(l);
    ASSERT_EQ(log().back(), "Save Layer naturalearth_cities.shp");
    EXPECT_FALSE(fs::exists(real / "naturalearth_cities.qix"));
    EXPECT_TRUE(std::find(log().begin(), log().end(),
                          "Removed the out-of-date spatial index " +
                              (real / "naturalearth_cities.qix").string()) != log().end());
    for (const char* ext : {"shp", "shx", "dbf"})
        EXPECT_TRUE(fs::is_symlink(links / ("naturalearth_cities." + std::string(ext)))) << ext;
    EXPECT_EQ(fs::read_symlink(links / "naturalearth_cities.dbf"), dir.path() / "cities-table");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "cities-table"));
    shp = target;
    expectAdded();
    EXPECT_TRUE(workFiles(real).empty());
    EXPECT_TRUE(workFiles(links).empty());
}

// Two saves of new sets under one name at once (two users' Save As to the same new name): the one
// that comes second finds a file of the other's already there when it claims its new names, and
// stops with the reason, writing nothing; the other's file keeps its bytes. Before the claims, it
// renamed its .shp, .shx and .dbf over whatever stood there by then and reported success.
TEST_F(LayerSetSaveTest, ASecondNewSetUnderOneNameStopsAndMixesNothing) {
    const long l = addCopy("naturalearth_cities", dir.path());
    const fs::path fresh = dir.path() / "fresh.shp", table = dir.path() / "fresh.dbf";
    static std::string tablePath;
    tablePath = table.string();
    BeforeNewFilesClaimedHook = [] { testing_support::writeFileText(tablePath, "another program's table"); };
    ClearSaveFailure();
    const bool saved = SaveLayerFileSetAs(l, fresh.string());
    BeforeNewFilesClaimedHook = nullptr;
    EXPECT_FALSE(saved);
    EXPECT_NE(SaveFailureLine().find("was made by another program while this save ran"), std::string::npos)
        << SaveFailureLine();
    EXPECT_EQ(testing_support::readFileText(table.string()), "another program's table");
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_FALSE(fs::exists(dir.path() / "fresh.shx"));
    EXPECT_TRUE(workFiles(dir.path()).empty()) << testing::PrintToString(workFiles(dir.path()));
}

// A Save As to a new name killed after its first rename leaves the new .shp and the empty files that
// claimed the .shx and .dbf names; the next open of the new set finds its journal and removes all of
// them (none of them held anybody's data), and nothing of the save is left in the folder.
TEST_F(LayerSetSaveTest, ASaveAsKilledBetweenItsRenamesLeavesNoNewFile) {
    const long l = addCopy("naturalearth_cities", dir.path());
    const auto sums = checksums(dir.path());
    const fs::path fresh = dir.path() / "fresh.shp";
    const int status = inChild([l, fresh] {
        AfterFileReplacedHook = [](std::size_t k) {
            if (k == 1) std::raise(SIGKILL);
        };
        (void)SaveLayerFileSetAs(l, fresh.string());
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save reached no rename";
    std::size_t empty = 0;
    for (const char* ext : {".shx", ".dbf"})
        if (fs::exists(dir.path() / ("fresh" + std::string(ext))) &&
            fs::file_size(dir.path() / ("fresh" + std::string(ext))) == 0)
            ++empty;
    EXPECT_EQ(empty, 2u) << "the names of the files not yet renamed are claimed";
    CloseAllLayers();
    RecoverInterruptedSaves(fresh.string());
    for (const char* ext : {".shp", ".shx", ".dbf"})
        EXPECT_FALSE(fs::exists(dir.path() / ("fresh" + std::string(ext)))) << ext;
    EXPECT_TRUE(workFiles(dir.path()).empty()) << testing::PrintToString(workFiles(dir.path()));
    EXPECT_EQ(checksums(dir.path()), sums) << "the layer's own set untouched";
}

// A save killed (SIGKILL) after its first rename leaves a new .shp beside the old .shx and .dbf;
// the next open puts the old set back whole. When the old file cannot be put back, its only copy
// stays under its second name and the log names it, once a run and as no failure of the open; a
// later open finishes the job.
TEST_F(LayerSetSaveTest, ASaveKilledBetweenItsRenamesIsUndoneAtTheNextOpen) {
    const long l = addCopy("naturalearth_cities", dir.path());
    const auto sums = checksums(dir.path());
    editShapesAndTable(l);
    const int status = inChild([l] {
        AfterFileReplacedHook = [](std::size_t k) {
            if (k == 1) std::raise(SIGKILL);
        };
        SaveLayerCmd(l);
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save reached no rename";
    EXPECT_NE(checksums(dir.path()), sums) << "a mixed set on disk";
    EXPECT_FALSE(workFiles(dir.path()).empty()) << "the journal and the old files' second names";

    {
        // The replaced file is locked: the old one cannot go back, and is not lost.
        std::string replaced;
        for (const char* ext : {"shp", "shx", "dbf"})
            if (checksums(dir.path())[fs::path(ChangeFileExt(shp, ext)).filename().string()] !=
                sums.at(fs::path(ChangeFileExt(shp, ext)).filename().string()))
                replaced = ChangeFileExt(shp, ext);
        ASSERT_FALSE(replaced.empty());
        Immutable locked(replaced);
        if (!locked.ok()) GTEST_SKIP() << "chattr +i is not supported on this file system";
        CloseAllLayers();
        lhost.messages.clear();
        RecoverInterruptedSaves(shp);
        EXPECT_TRUE(logged("could not be undone")) << testing::PrintToString(log());
        EXPECT_TRUE(logged(replaced + " (kept as ")) << testing::PrintToString(log());
        bool kept = false;
        for (const std::string& name : workFiles(dir.path()))
            kept = kept || name.find(".old") != std::string::npos;
        EXPECT_TRUE(kept) << "the only copy of the old file stays";
        lhost.messages.clear();
        RecoverInterruptedSaves(shp);
        EXPECT_FALSE(logged("could not be undone")) << "said once a run";
    }
    reopen();
    EXPECT_TRUE(logged("An interrupted save was undone")) << testing::PrintToString(log());
    EXPECT_EQ(checksums(dir.path()), sums) << "the old set, whole";
    EXPECT_TRUE(workFiles(dir.path()).empty());
    EXPECT_EQ(ogrFeatures(), 243);
}

// A save killed between its renames, and another program that then wrote one of the new files: that
// file stays as the program wrote it and the old one is kept beside it, named in the log by the first
// run that opens the layer. That run finishes the journal: a later run (a process of its own) finds
// nothing left to do and says nothing, and the kept copy stays for the user to keep or remove.
TEST_F(LayerSetSaveTest, AFileWrittenSinceAKilledSaveIsNamedOnceAndTheJournalEnds) {
    const long l = addCopy("naturalearth_cities", dir.path());
    const auto sums = checksums(dir.path());
    editShapesAndTable(l);
    const int status = inChild([l] {
        AfterFileReplacedHook = [](std::size_t k) {
            if (k == 1) std::raise(SIGKILL);
        };
        SaveLayerCmd(l);
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save reached no rename";
    std::string replaced;
    for (const char* ext : {"shp", "shx", "dbf"}) {
        const std::string name = fs::path(ChangeFileExt(shp, ext)).filename().string();
        if (checksums(dir.path())[name] != sums.at(name)) replaced = ChangeFileExt(shp, ext);
    }
    ASSERT_FALSE(replaced.empty());
    CloseAllLayers();
    // Another program writes the file anew (a different size, a later time).
    testing_support::writeFileText(replaced, testing_support::readFileText(replaced) + "written since");
    const std::string written = checksums(dir.path())[fs::path(replaced).filename().string()];
    // Each run in a process of its own; its exit status says whether it named the kept file.
    const auto run = [this] {
        const int ended = inChild([this] {
            lhost.messages.clear();
            RecoverInterruptedSaves(shp);
            ::_exit(logged("could not be undone") ? 1 : 0);
        });
        return WIFEXITED(ended) ? WEXITSTATUS(ended) : -1;
    };
    EXPECT_EQ(run(), 1) << "the first run names the file written since and its old copy";
    EXPECT_EQ(run(), 0) << "a later run has nothing left to say";
    std::vector<std::string> left = workFiles(dir.path());
    ASSERT_EQ(left.size(), 1u) << testing::PrintToString(left);
    EXPECT_NE(left[0].find(".old"), std::string::npos) << "only the old copy stays, no journal";
    EXPECT_EQ(checksums(dir.path())[fs::path(replaced).filename().string()], written)
        << "the file written since stays as written";
    EXPECT_EQ(checksums(dir.path())[left[0]], sums.at(fs::path(replaced).filename().string()))
        << "the old copy is the file the save replaced";
}

// A process killed while it wrote a new set leaves its unfinished files; the next open removes
// them, but never the files of a save that is still running.
TEST_F(LayerSetSaveTest, UnfinishedFilesOfAKilledWriteAreRemovedAtTheNextOpen) {
    addCopy("world", dir.path());
    const auto sums = checksums(dir.path());
    TemporaryFileSet running;
    ASSERT_TRUE(ReserveTemporaryFileSet(dir.path().string(), running));
    const std::string folder = dir.path().string();
    const int status = inChild([folder] {
        TemporaryFileSet set;
        BinaryWriter big, shx;
        if (!ReserveTemporaryFileSet(folder, set) || !big.open(set.shp) || !shx.open(set.file("shx"))) return;
        big.fill(0, 3 << 20);
        shx.fill(0, 100);
        if (big.sync() && shx.commit()) std::raise(SIGKILL);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child did not reach its kill";
    EXPECT_EQ(workFiles(dir.path()).size(), 4u) << "two placeholders, a .shx and a writer's file";
    reopen();
    EXPECT_TRUE(logged("Removed 3145828 bytes of unfinished files")) << testing::PrintToString(log());
    EXPECT_EQ(workFiles(dir.path()),
              std::vector<std::string>{fs::path(running.placeholder).filename().string()})
        << "the running reservation stays";
    EXPECT_EQ(checksums(dir.path()), sums);
}

// In a shared folder with the sticky bit another user's files cannot be replaced; the refusal
// comes before anything is made, so no second name of their files is left that could not be removed.
TEST_F(LayerSetSaveTest, AnotherUsersFileInAStickyFolderIsRefusedWithoutASecondName) {
    const fs::path shared = dir.path() / "shared";
    fs::create_directories(shared);
    fs::permissions(dir.path(), fs::perms(0755));
    fs::permissions(shared, fs::perms(01777));
    for (const char* name : {"a.dat", "b.dat"}) {
        testing_support::writeFileText(shared / name, "old");
        ASSERT_EQ(::chown((shared / name).c_str(), 12345, 12345), 0);
        fs::permissions(shared / name, fs::perms(0666));
    }
    const int status = inChild([&shared] {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        std::vector<FileReplacement> moves;
        for (const char* name : {"a.dat", "b.dat"}) {
            const std::string from = (shared / (std::string("new-") + name)).string();
            std::ofstream(from) << "new";
            moves.push_back({from, (shared / name).string()});
        }
        ClearSaveFailure();
        const bool replaced = ReplaceFilesTogether(moves);
        ::_exit(!replaced && SaveFailureReason.find("belongs to another user") != std::string::npos ? 0 : 1);
    });
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 2) << "no other user to become";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "refused, with the reason";
    for (const auto& e : fs::directory_iterator(shared))
        EXPECT_EQ(e.path().extension(), ".dat") << e.path();
    EXPECT_EQ(testing_support::readFileText(shared / "a.dat"), "old");
}

// Shapes saved again exactly as the files hold them leave the .shp and its spatial index alone.
TEST_F(LayerSetSaveTest, ShapesSavedByteForByteKeepTheirSpatialIndex) {
    const long l = addCopy("world", dir.path());
    LayerTable[l].Shape.ShapesModified = true;
    SaveLayerCmd(l); // the shapes as this program writes them
    for (const char* ext : {"sbn", "sbx"})
        testing_support::writeFileText(ChangeFileExt(shp, ext), "index");
    const auto sums = checksums(dir.path());
    LayerTable[l].Shape.ShapesModified = true; // an edit undone by hand
    SaveLayerCmd(l);
    EXPECT_EQ(log().back(), "Layer world.shp has no changes to save") << "no file was written";
    EXPECT_EQ(checksums(dir.path()), sums);
    EXPECT_FALSE(LayerTable[l].Shape.ShapesModified);
}

} // namespace

// A save that meets a full disk at any point (the new files' first block, their last, the flush a
// seek makes) names the full disk on the line after "canceled", and changes no file.
TEST_F(LayerSetSaveTest, ASaveOnAFullDiskNamesTheFullDiskWhereverItFails) {
    testing_support::FullDisk disk;
    if (!disk.realDisk()) GTEST_SKIP() << "no tmpfs can be mounted here";
    for (const std::uint64_t room : {2048u, 8192u, 12288u, 24576u, 40960u, 81920u}) {
        SCOPED_TRACE(room);
        CloseAllLayers();
        ClearLayerTable();
        InitLayerModule();
        const fs::path folder = disk.path() / ("room" + std::to_string(room));
        fs::create_directories(folder);
        const long l = addCopy("naturalearth_cities", folder);
        addPointFeature(l, 6.5, 46.5, "Added");
        const auto sums = checksums(folder);
        lhost.messages.clear();
        ClearSaveFailure();
        disk.fill(room);
        SaveLayerCmd(l);
        disk.release();
        if (log().back() == "Save Layer naturalearth_cities.shp") continue; // there was room enough
        ASSERT_GE(log().size(), 2u);
        EXPECT_NE(log()[log().size() - 2].find("has been canceled"), std::string::npos)
            << testing::PrintToString(log());
        EXPECT_NE(log().back().find(" is full"), std::string::npos) << testing::PrintToString(log());
        EXPECT_EQ(checksums(folder), sums);
    }
}

// Rows another program marked deleted without packing, in a table of short rows and in one of long
// rows (read a byte at a time): a point whose row is marked is held as a deleted feature, a null
// record's marked row and a live row stay as they are, and a save writes the marks as they stood
// plus the one of a feature deleted here.
TEST_F(LayerSetSaveTest, RowsMarkedDeletedElsewhereAreHeldAndSavedWithTheirMarks) {
    for (const int fields : {1, 4}) {
        SCOPED_TRACE(fields);
        const fs::path folder = dir.path() / ("marks" + std::to_string(fields));
        fs::create_directories(folder);
        shp = (folder / "marks.shp").string();
        int code = 0;
        runCommand("/usr/bin/python3 -c \"import shapefile\n"
                   "w = shapefile.Writer('" +
                       (folder / "marks").string() +
                       "', shapeType=1)\n"
                       "for k in range(" +
                       std::to_string(fields) +
                       "): w.field('F%d' % k, 'C', 254)\n"
                       "for k in range(4):\n"
                       "    w.point(k, k) if k != 2 else w.null()\n"
                       "    w.record(*(['row%d' % k] * " +
                       std::to_string(fields) +
                       "))\n"
                       "w.close()\" 2>&1",
                   &code);
        ASSERT_EQ(code, 0);
        const std::string dbf = (folder / "marks.dbf").string();
        auto rowBytes = [&dbf]() {
            BinaryReader r;
            EXPECT_TRUE(r.open(dbf));
            r.seek(8);
            const std::uint16_t head = r.u16(), length = r.u16();
            std::string marks;
            for (int k = 0; k < 4; ++k) {
                r.seek(head + static_cast<std::uint64_t>(k) * length);
                marks += static_cast<char>(r.u8());
            }
            return marks;
        };
        {
            std::fstream patch(dbf, std::ios::in | std::ios::out | std::ios::binary);
            patch.seekg(8);
            std::uint16_t head = 0, length = 0;
            patch.read(reinterpret_cast<char*>(&head), 2);
            patch.read(reinterpret_cast<char*>(&length), 2);
            for (const int row : {1, 2}) {
                patch.seekp(head + row * length);
                patch.put('*');
            }
        }
        ASSERT_EQ(rowBytes(), " ** ");
        lhost.messages.clear();
        AddLayerFromFile(shp);
        ASSERT_EQ(LayerLoadResult, 0);
        const long l = LayerCount;
        EXPECT_TRUE(logged("1 features whose table rows are marked deleted are held as deleted features"));
        const auto& features = LayerTable[l].Shape.Features;
        EXPECT_EQ(features[1].ShapeType, 1);
        EXPECT_EQ(features[2].ShapeType, 0);
        EXPECT_EQ(features[2].HiddenType, 1);
        EXPECT_EQ(features[4].ShapeType, 1);
        DeleteFeature(l, 4, false);
        ASSERT_TRUE(SaveLayerIfModified(l));
        EXPECT_EQ(rowBytes(), " ***");
        EXPECT_EQ(ogrFeatures(), 1) << "GDAL passes over the marked rows";
    }
}
