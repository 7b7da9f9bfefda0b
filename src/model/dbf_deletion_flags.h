#pragma once
// The dBASE deletion flag of a layer's rows, kept in step with its features. A feature deleted here
// stays in the layer (a null shape with its row and its number), so that it can be undeleted; other
// programs that read the files (GDAL, pyshp) skip a row marked '*', which keeps them from showing a
// deleted feature as a ghost with attributes. Every other row keeps the byte it was read with: a
// null record of another program stays live, and a row another program marked deleted without
// packing the files stays marked (ShpFeature::Row). This program reads every row alike: row r - 1
// still belongs to feature r, deleted or not.
#include <cstdint>

namespace model {

// The deletion byte the row of feature r is saved with, given the byte it holds now: '*' for a
// feature deleted here, ' ' for one made or undeleted here, else the byte as it stands.
char DeletionByteOf(long i, long feature, char current);

// Sets the deletion byte of count rows (RecordLength bytes each) that hold rows first..first +
// count - 1 of layer i; rows past the last feature are left alone. True when a byte changed.
// A layer without a table (or an image layer) has no flags to keep.
bool ApplyDeletionFlags(long i, long first, long count, std::uint8_t* rows);

// True when removing the deleted features keeps feature r: every feature that is not deleted, and a
// null record read from a file whose row is not marked deleted (another program's feature without
// geometry).
bool IsFeatureKeptByPack(long i, long feature);

// Holds every feature whose row another program marked deleted (and left in the files) as a deleted
// feature: not drawn, not edited, brought back by Undelete, dropped by Remove Deleted Features; its
// shape is written back as the file holds it. Returns how many there are.
long HideFeaturesDeletedElsewhere(long i);

} // namespace model
