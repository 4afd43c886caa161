// The set of columns a read asks for: bit n is the column of number n
// (0 to 67). SELECT lists are written in ascending bit order, so a column's
// position among the set bits is its place in a fetched row.
#pragma once

#include <bitset>
#include <cstddef>

namespace zqdba {

template <size_t N>
class CZQDBFlag : public std::bitset<N> {
public:
    CZQDBFlag() = default;
    CZQDBFlag(const std::bitset<N>& bits) : std::bitset<N>(bits) {}
    static CZQDBFlag Bit(size_t number) { return CZQDBFlag(std::bitset<N>().set(number)); }

    // The number of the lowest set bit; 0 for the empty set.
    size_t Hash() const
    {
        for (size_t bit = 0; bit < N; ++bit)
            if (this->test(bit))
                return bit;
        return 0;
    }

    // The 1-based place of the flag's bit among the set's bits; -1 when the
    // set does not hold it.
    int PositionOf(const CZQDBFlag& flag) const
    {
        int count = 0;
        for (size_t bit = 0; bit < N; ++bit) {
            if (!this->test(bit))
                continue;
            ++count;
            if (flag.test(bit))
                return count;
        }
        return -1;
    }
};

constexpr size_t kColumnBits = 68;
using CZQDBCol = CZQDBFlag<kColumnBits>;

// The column constants; bit 8 has none.
inline const CZQDBCol zqdbcolNone;
#define ZQDB_COLUMN(name, bit) inline const CZQDBCol name = CZQDBCol::Bit(bit)
ZQDB_COLUMN(zqdbcolFileID, 0);
ZQDB_COLUMN(zqdbcolFilename, 1);
ZQDB_COLUMN(zqdbcolDirectory, 2);
ZQDB_COLUMN(zqdbcolDrive, 3);
ZQDB_COLUMN(zqdbcolVolumeName, 4);
ZQDB_COLUMN(zqdbcolVolumeSerial, 5);
ZQDB_COLUMN(zqdbcolFilesystemName, 6);
ZQDB_COLUMN(zqdbcolExtension, 7);
ZQDB_COLUMN(zqdbcolFilesize, 9);
ZQDB_COLUMN(zqdbcolTitle, 10);
ZQDB_COLUMN(zqdbcolGenre, 11);
ZQDB_COLUMN(zqdbcolArtist, 12);
ZQDB_COLUMN(zqdbcolAlbum, 13);
ZQDB_COLUMN(zqdbcolMediaCreationTm, 14);
ZQDB_COLUMN(zqdbcolComment, 15);
ZQDB_COLUMN(zqdbcolTempo, 16);
ZQDB_COLUMN(zqdbcolInMarker, 17);
ZQDB_COLUMN(zqdbcolOutMarker, 18);
ZQDB_COLUMN(zqdbcolBitrate, 19);
ZQDB_COLUMN(zqdbcolBitrateType, 20);
ZQDB_COLUMN(zqdbcolLastWriteTime, 21);
ZQDB_COLUMN(zqdbcolCreationTime, 22);
ZQDB_COLUMN(zqdbcolStreamStart, 23);
ZQDB_COLUMN(zqdbcolStreamEnd, 24);
ZQDB_COLUMN(zqdbcolAutoLoudness, 25);
ZQDB_COLUMN(zqdbcolStreamlen, 26);
ZQDB_COLUMN(zqdbcolTrackNr, 27);
ZQDB_COLUMN(zqdbcolUsageCounter, 28);
ZQDB_COLUMN(zqdbcolDirectoryType, 29);
ZQDB_COLUMN(zqdbcolHRes, 30);
ZQDB_COLUMN(zqdbcolVRes, 31);
ZQDB_COLUMN(zqdbcolAspectRatio, 32);
ZQDB_COLUMN(zqdbcolRefFilenameID, 33);
ZQDB_COLUMN(zqdbcolRefDirectoryID, 34);
ZQDB_COLUMN(zqdbcolRefVolumeID, 35);
ZQDB_COLUMN(zqdbcolYear, 36);
ZQDB_COLUMN(zqdbcolFileFlags, 37);
ZQDB_COLUMN(zqdbcolFACFlags, 38);
ZQDB_COLUMN(zqdbcolRefArtistID, 39);
ZQDB_COLUMN(zqdbcolRefGenreID, 40);
ZQDB_COLUMN(zqdbcolRefAlbumID, 41);
ZQDB_COLUMN(zqdbcolRefExtensionID, 42);
ZQDB_COLUMN(zqdbcolLastDBWriteTime, 43);
ZQDB_COLUMN(zqdbcolUserSort, 44);
ZQDB_COLUMN(zqdbcolDirectoryFlags, 45);
ZQDB_COLUMN(zqdbcolCategoryName, 46);
ZQDB_COLUMN(zqdbcolBackupTime, 47);
ZQDB_COLUMN(zqdbcolLocation, 48);
ZQDB_COLUMN(zqdbcolJpxLastWrite, 49);
ZQDB_COLUMN(zqdbcolRefUserID, 50);
ZQDB_COLUMN(zqdbcolUser, 51);
ZQDB_COLUMN(zqdbcolMediatypeFlags, 52);
ZQDB_COLUMN(zqdbcolCatAssignCount, 53);
ZQDB_COLUMN(zqdbcolUserRating, 54);
ZQDB_COLUMN(zqdbcolMetaDataSource, 55);
ZQDB_COLUMN(zqdbcolSPInstr, 56);
ZQDB_COLUMN(zqdbcolSPInstrGroup, 57);
ZQDB_COLUMN(zqdbcolSPStyle, 58);
ZQDB_COLUMN(zqdbcolSPStyleGroup, 59);
ZQDB_COLUMN(zqdbcolRefSPInstrID, 60);
ZQDB_COLUMN(zqdbcolRefSPInstrGroupID, 61);
ZQDB_COLUMN(zqdbcolRefSPStyleID, 62);
ZQDB_COLUMN(zqdbcolRefSPStyleGroupID, 63);
ZQDB_COLUMN(zqdbcolTempoInt, 64);
ZQDB_COLUMN(zqdbcolCount, 65);
ZQDB_COLUMN(zqdbcolFolderCreationTm, 66);
ZQDB_COLUMN(zqdbcolLocAudioID, 67);
#undef ZQDB_COLUMN

inline const CZQDBCol zqdbcolResolution = zqdbcolHRes | zqdbcolVRes;
inline const CZQDBCol zqdbcolFullPath = zqdbcolFilename | zqdbcolDirectory | zqdbcolDrive | zqdbcolVolumeSerial |
                                        zqdbcolLocation;

} // namespace zqdba
