#pragma once
// The dBASE deletion flag of a layer's rows, kept in step with its features. A feature deleted here
// stays in the layer (a null shape with its row and its number), so that it can be undeleted; other
// programs that read the files (GDAL, pyshp) skip a row marked '*', which keeps them from showing a
// deleted feature as a ghost with attributes. A null record read from a file (NullRecord) is no
// deletion: another program's feature without geometry keeps its row as it was read. This program
// reads every row alike: row r - 1 still belongs to feature r, deleted or not.
#include <cstdint>

namespace model {

// The deletion byte the row of feature r is saved with, given the byte it holds now: '*' for a
// feature deleted here, the byte as it stands for a null record read from a file, else ' '.
char DeletionByteOf(long i, long feature, char current);
// The same for a row whose byte is not at hand: a null record read from a file counts as live.
inline char DeletionByteOf(long i, long feature) {
    return DeletionByteOf(i, feature, ' ');
}

// Sets the deletion byte of count rows (RecordLength bytes each) that hold rows first..first +
// count - 1 of layer i; rows past the last feature are left alone. True when a byte changed.
// A layer without a table (or an image layer) has no flags to keep.
bool ApplyDeletionFlags(long i, long first, long count, std::uint8_t* rows);

} // namespace model
