// Where the fill goes on a file system without files that have no name
// (FAT, exFAT, NTFS): one folder of the program's own, whose name and whose
// files' names follow one marked pattern, so that what a killed job left is
// known for the program's own and nothing else is ever taken for it.
//
// Between MakeFillFolder and its removal, a signal that ends the process
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT) first removes the fill's files and the
// folder (SignalGuard); only a kill, a crash or a power cut leaves them, for
// the next job on that file system.
#pragma once

#include <cstdint>
#include <string>

#include "engine/sys/file_system.h"

namespace purgix {

// The folder's name, and the name of its fill file `index` (from 0).
inline constexpr char kFillFolderName[] = ".purgix-free-space-fill";
std::string FillFileName(std::uint32_t index);
// Whether `name` is one FillFileName gives.
bool IsFillFileName(const std::string& name);

// The fill files a killed job left in the fill folder of the held folder
// `parent`, removed with the folder when nothing else is in it: how many
// were removed. Only names of the pattern, only regular files; anything
// else keeps the folder.
std::uint64_t RemoveLeftFill(FileSystem& fs, int parent, std::uint64_t* found = nullptr);
// How many such files are there, and the bytes their blocks take, touching nothing.
std::uint64_t CountLeftFill(FileSystem& fs, int parent, std::uint64_t& bytes);

// While it lives, a signal that ends the process removes the fill files
// 0..count-1 of the fill folder (held in `parent`) and the folder before
// the process ends as the signal says; from before the folder is made, so
// that an empty one goes too. One at a time.
class SignalGuard {
public:
    explicit SignalGuard(int parent);
    // The fill folder, made and held as `folder`.
    void Folder(int folder);
    ~SignalGuard();
    SignalGuard(const SignalGuard&) = delete;
    SignalGuard& operator=(const SignalGuard&) = delete;
    // The fill files 0..count-1 may exist from now on. False once a signal
    // is being handled: then no file may be made.
    bool Files(std::uint32_t count);
    // As Files, for the file about to be made: the handler waits until
    // FileMade says its making returned, made or not.
    bool BeginFile(std::uint32_t count);
    void FileMade();
    // Fill file `index` is open as `fd` (-1: closed): the handler closes it
    // before the deletion, which a FUSE server would otherwise keep under a
    // hidden name while it is open.
    void Opened(std::uint32_t index, int fd);
};

}  // namespace purgix
