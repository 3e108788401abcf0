// The names of the reader's data files, all in one place. They are matched
// whatever their case; the bookmark file may live away from the others.
#pragma once

namespace rtaf {

inline constexpr const char* kBookFileName = "taftxt.dat";
inline constexpr const char* kTitleFileName = "taftitle.ovl";
inline constexpr const char* kHelpFileName = "tafhelp.txt";
inline constexpr const char* kInfoFileName = "tafinfo.txt";
inline constexpr const char* kBookmarkFileName = "TAFINI.DAT";

inline constexpr const char* kDataFileNames[] = {kBookFileName, kTitleFileName, kHelpFileName,
                                                 kInfoFileName, kBookmarkFileName};

}  // namespace rtaf
