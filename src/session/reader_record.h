// The reader: the name typed or given on the command line, and the state of
// the reader's bookmark in the bookmark file.
#pragma once

#include <cstdint>
#include <string>

#include "core/flag.h"

namespace rtaf {

struct ReaderRecord {
    std::string readerName;
    std::int16_t readerNameLength = 0;
    Flag bookmarkFound;
    Flag resumeAtBookmark;
    std::int32_t bookmarkRecord = 0;  // the reader's record number in the bookmark file
    // The reader asked for the bookmark to be saved and it is not on the disk
    // yet: an end now (a signal while the file is locked) must not pass for success.
    bool bookmarkPending = false;
    // What the save said about the bookmark, once it is on the disk: the
    // reader's screen goes with the end, so the end says it again.
    std::string bookmarkSaid;
};

}  // namespace rtaf
