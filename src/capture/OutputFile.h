#pragma once
// OutputFile: a file that appears complete or not at all. Everything is
// written to a temporary file beside the target (same folder, so that the
// final rename stays on one file system); commit() flushes it to disk and
// renames it to the target. Until then the target is untouched, and a
// temporary file that was not committed is removed (discard(), or the
// destructor on every way out of the program but a kill).
//
// Owns: the temporary file. Render thread (the program's main thread).

#include <string>

class OutputFile {
public:
    explicit OutputFile(const std::string& target);
    // Removes the temporary file unless it was committed.
    ~OutputFile();

    // Creates the empty temporary file, "<target>.<process id>.part". False
    // with the reason in *error: the folder is missing or not writable, or the
    // target is a folder.
    bool create(std::string* error);
    const std::string& temporaryPath() const { return temporary; }

    // Flushes the temporary file to disk and renames it to the target,
    // replacing a file of that name. False with the reason in *error (the
    // temporary file is then removed).
    bool commit(std::string* error);
    // Removes the temporary file.
    void discard();

private:
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::string target;
    std::string temporary;
    bool created;
};
