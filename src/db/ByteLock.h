#pragma once
// A lock request on bytes of a file, for fcntl: the file watch's marks and the fair wait's.

#include <fcntl.h>

namespace db {

inline struct flock byteLock(short type, off_t offset, off_t length = 1)
{
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = length;
    return fl;
}

} // namespace db
