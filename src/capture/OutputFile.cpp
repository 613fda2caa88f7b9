/*
 * Writes go to "<target>.<pid>.part": create() makes it empty, commit() fsyncs it and renames it
 * over the target. `created` tracks whether that temporary file is ours to remove, so discard()
 * and the destructor unlink it at most once.
 */
#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

OutputFile::OutputFile(const std::string& target)
    : target(target)
    , temporary(target + "." + std::to_string(getpid()) + ".part")
    , created(false)
{
}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::create(std::string* error)
{
    struct stat info;
    // Checked up front because a rename onto a folder would fail only at the end, after the whole
    // capture.
    if (stat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        *error = "Unable to write " + target + ": it is a folder";
        return false;
    }
    // O_EXCL fails on an existing file of that name instead of truncating it; the process id keeps
    // concurrent runs apart.
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = "Unable to write " + target + ": " + std::strerror(errno);
        return false;
    }
    close(fd);
    created = true;
    return true;
}

bool OutputFile::commit(std::string* error)
{
    const int fd = open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
    const bool flushed = fd >= 0 && fsync(fd) == 0;
    // Saved before close(), which may change errno.
    const int flushError = errno;
    if (fd >= 0)
        close(fd);
    if (!flushed) {
        *error = "Unable to write " + target + ": " + std::strerror(flushError);
        discard();
        return false;
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        *error = "Unable to write " + target + ": " + std::strerror(errno);
        discard();
        return false;
    }
    // After the rename the data is the target's, so discard() must not unlink anything.
    created = false;
    return true;
}

void OutputFile::discard()
{
    if (created)
        unlink(temporary.c_str());
    created = false;
}
