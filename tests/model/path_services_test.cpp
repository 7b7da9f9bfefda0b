/*
 * Checks how paths are split, joined and given new extensions, and how a layer's companion files
 * are found on disk. The early tests work on strings alone and accept both slash kinds as
 * separators, whatever the platform. The last one creates real files in a temporary folder,
 * because its lookup depends on which spellings exist there.
 */
#include "model/path_services.h"

#include "../support/test_support.h"

#include <gtest/gtest.h>

using namespace model;
using testing_support::TempDir;
using testing_support::writeFileText;

namespace {

// One path with the answer expected from each function. The rows are filled by position and all
// members are strings, so a swapped pair still compiles and shows up only as a failing check.
struct PathCase {
    std::string path;
    std::string title, dir, base, ext, dbf, world;
};

TEST(PathServices, SplitsPathsAndExtensions) {
    const PathCase cases[] = {
        // path                     title          dir               base     ext     ChangeFileExt(dbf)
        // GetWorldFilePath
        {"/data/roads.shp", "roads.shp", "/data/", "roads", "shp", "/data/roads.dbf", "/data/roads.spw"},
        {"/data/Roads.SHP", "Roads.SHP", "/data/", "Roads", "shp", "/data/Roads.dbf", "/data/Roads.spw"},
        {"/data/roads", "roads", "/data/", "roads", "", "/data/roads.dbf", "/data/roads.  w"},
        {"/my.data/roads", "roads", "/my.data/", "roads", "", "/my.data/roads.dbf", "/my.data/roads.  w"},
        {"/my.data/a.b.shp", "a.b.shp", "/my.data/", "a", "shp", "/my.data/a.b.dbf", "/my.data/a.b.spw"},
        {"C:\\my.data\\roads", "roads", "C:\\my.data\\", "roads", "", "C:\\my.data\\roads.dbf",
         "C:\\my.data\\roads.  w"},
        {"C:\\img\\photo.jpg", "photo.jpg", "C:\\img\\", "photo", "jpg", "C:\\img\\photo.dbf",
         "C:\\img\\photo.jgw"},
        {"/img\\mixed/photo.tif", "photo.tif", "/img\\mixed/", "photo", "tif", "/img\\mixed/photo.dbf",
         "/img\\mixed/photo.tfw"},
        {"/img/photo.jgw", "photo.jgw", "/img/", "photo", "jgw", "/img/photo.dbf", "/img/photo.jgw"},
        {"/img/PHOTO.TFW", "PHOTO.TFW", "/img/", "PHOTO", "tfw", "/img/PHOTO.dbf", "/img/PHOTO.TFW"},
        {"/img/p.bmp", "p.bmp", "/img/", "p", "bmp", "/img/p.dbf", "/img/p.bpw"},
        {"/img/p.png", "p.png", "/img/", "p", "png", "/img/p.dbf", "/img/p.pgw"},
        {"/img/p.gif", "p.gif", "/img/", "p", "gif", "/img/p.dbf", "/img/p.gfw"},
        {"/img/p.tiff", "p.tiff", "/img/", "p", "tiff", "/img/p.dbf", "/img/p.tfw"},
        {"roads.shp", "roads.shp", "", "roads", "shp", "roads.dbf", "roads.spw"},
        {"/data/", "", "/data/", "", "", "/data/.dbf", "/data/.  w"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetFileTitle(c.path), c.title);
        EXPECT_EQ(GetFileDir(c.path), c.dir);
        // The base name ends at the first dot of the file name but the extension begins after the
        // last: a.b.shp has base a, yet changing its extension gives a.b.dbf. Dots in folder names
        // count for neither.
        EXPECT_EQ(GetFileBaseName(c.path), c.base);
        // The extension comes back in lower case, while the title and base name keep the letters
        // as written.
        EXPECT_EQ(GetFileExt(c.path), c.ext);
        EXPECT_EQ(ChangeFileExt(c.path, "dbf"), c.dbf);
        // The world extension is the first and last letter of the extension plus w, so tiff gives
        // tfw. A path that already names a world file, such as PHOTO.TFW, is returned unchanged,
        // and a missing extension leaves two blanks before the w.
        EXPECT_EQ(GetWorldFilePath(c.path), c.world);
    }
}

TEST(PathServices, LayerFileKindsFollowTheDialogFilter) {
    // Kind 7 takes whatever is not one of the six listed extensions, including an empty one and
    // jpeg, which is not treated as jpg.
    const std::pair<const char*, int> cases[] = {{"shp", 1}, {"SHP", 1}, {"bmp", 2}, {"jpg", 3}, {"gif", 4},
                                                 {"tif", 5}, {"png", 6}, {"prj", 7}, {"", 7},    {"jpeg", 7}};
    for (const auto& [ext, kind] : cases)
        EXPECT_EQ(GetLayerFileKind(ext), kind) << ext;
}

TEST(PathServices, JoinsFolderAndName) {
    EXPECT_EQ(joinPath("/out", "a.shp"), "/out/a.shp");
    EXPECT_EQ(joinPath("/out/", "a.shp"), "/out/a.shp");
    EXPECT_EQ(joinPath("C:\\out\\", "a.shp"), "C:\\out\\a.shp");
    // An empty folder adds no slash, since "/a.shp" would point at the root instead of the current
    // folder.
    EXPECT_EQ(joinPath("", "a.shp"), "a.shp");
}

TEST(PathServices, FindsSiblingsWithoutRegardToLetterCase) {
    TempDir dir;
    // The two spellings of rivers.dbf are separate files only where the file system distinguishes
    // case; the check that the exact name wins relies on that.
    for (const char* name : {"ROADS.SHP", "ROADS.DBF", "roads.shx", "Photo.JPG", "PHOTO.JGW", "rivers.shp",
                             "rivers.dbf", "RIVERS.DBF"})
        writeFileText(dir.file(name), "x");
    const std::string roads = dir.file("ROADS.SHP");
    EXPECT_EQ(findSiblingFile(roads, "dbf"), dir.file("ROADS.DBF"));
    // The base name may differ in case as well as the extension: ROADS.SHP finds roads.shx.
    EXPECT_EQ(findSiblingFile(roads, "shx"), dir.file("roads.shx"));
    // Missing: the exact name, so a writer creates it there.
    EXPECT_EQ(findSiblingFile(roads, "prj"), dir.file("ROADS.prj"));
    // The exact name wins over another spelling.
    EXPECT_EQ(findSiblingFile(dir.file("rivers.shp"), "dbf"), dir.file("rivers.dbf"));
    // The name worked out from Photo.JPG is Photo.jgw, which does not exist in that spelling, so
    // the search settles on PHOTO.JGW.
    EXPECT_EQ(findWorldFile(dir.file("Photo.JPG")), dir.file("PHOTO.JGW"));
    // Folders are never matched by letter case, only the file name.
    EXPECT_EQ(findFileIgnoringCase(dir.path().string() + "/NoSuch/roads.shx"),
              dir.path().string() + "/NoSuch/roads.shx");
}

} // namespace
