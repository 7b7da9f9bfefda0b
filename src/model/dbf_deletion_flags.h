#pragma once
// The dBASE deletion flag of a layer's rows, kept in step with its features. A deleted feature stays
// in the layer (a null shape with its row and its number), so that it can be undeleted; other
// programs that read the files (GDAL, pyshp) skip a row marked '*', which keeps them from showing a
// deleted feature as a ghost with attributes. This program reads every row alike: row r - 1 still
// belongs to feature r, deleted or not.
namespace model {

// The deletion byte a row of feature r is saved with: '*' for a deleted feature, else ' '.
char DeletionByteOf(long i, long feature);

// Writes the deletion byte of every row that has a feature where it differs from DeletionByteOf
// (rows past the last feature are left alone); false when the table could not be read or written.
// A layer without a table (or an image layer) has nothing to do.
bool SyncDbfDeletionFlags(long i);

} // namespace model
