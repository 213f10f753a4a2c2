#!/usr/bin/python3
"""A pass-through FUSE file system for tests that loses the writes of some files.

    losing_writes_fs.py ROOT MOUNTPOINT PREFIX

Mounts ROOT at MOUNTPOINT (in the foreground, until unmounted). Every call is
carried out on ROOT, except that writes to files whose names start with
PREFIX report every byte written and write nothing, and committing them
succeeds: such a file keeps its old bytes, as on a device that loses writes
while saying they are done. Such a file reports the size the writes gave
it and keeps its time, so that the kernel keeps the letters it cached as
written: only a read that goes past the page cache reaches ROOT's old bytes.
"""
import errno
import os
import sys

from fusepy import FUSE, FuseOSError, Operations


class LosingWrites(Operations):
    use_ns = True

    def __init__(self, root, prefix):
        self.root = root
        self.prefix = prefix
        self.sizes = {}  # the size each file that loses writes says it has

    def __call__(self, op, *args):
        try:
            return super().__call__(op, *args)
        except OSError as e:
            raise FuseOSError(e.errno or errno.EIO)

    def _full(self, path):
        return os.path.join(self.root, path.lstrip("/"))

    def _loses(self, path):
        return os.path.basename(path).startswith(self.prefix)

    def getattr(self, path, fh=None):
        st = os.lstat(self._full(path))
        names = ("st_mode", "st_ino", "st_nlink", "st_uid", "st_gid", "st_size", "st_blocks",
                 "st_atime_ns", "st_mtime_ns", "st_ctime_ns")
        attrs = {name.replace("_ns", ""): getattr(st, name) for name in names}
        attrs["st_size"] = max(attrs["st_size"], self.sizes.get(path, 0))
        return attrs

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._full(path))

    def statfs(self, path):
        st = os.statvfs(self._full(path))
        return {key: getattr(st, key) for key in ("f_bsize", "f_frsize", "f_blocks", "f_bfree", "f_bavail",
                                                   "f_files", "f_ffree", "f_favail", "f_flag", "f_namemax")}

    def access(self, path, amode):
        if not os.access(self._full(path), amode):
            raise FuseOSError(errno.EACCES)

    def chmod(self, path, mode):
        os.chmod(self._full(path), mode)

    def chown(self, path, uid, gid):
        os.lchown(self._full(path), uid, gid)

    def utimens(self, path, times=None):
        os.utime(self._full(path), ns=times, follow_symlinks=False)

    def truncate(self, path, length, fh=None):
        if not self._loses(path):
            os.truncate(self._full(path), length)

    def readlink(self, path):
        return os.readlink(self._full(path))

    def mkdir(self, path, mode):
        os.mkdir(self._full(path), mode)

    def rmdir(self, path):
        os.rmdir(self._full(path))

    def unlink(self, path):
        os.unlink(self._full(path))
        self.sizes.pop(path, None)

    def symlink(self, target, source):
        os.symlink(source, self._full(target))

    def link(self, target, source):
        os.link(self._full(source), self._full(target))
        if source in self.sizes:
            self.sizes[target] = self.sizes[source]

    def rename(self, old, new):
        os.rename(self._full(old), self._full(new))
        if old in self.sizes:
            self.sizes[new] = self.sizes.pop(old)

    def create(self, path, mode, fi=None):
        return os.open(self._full(path), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, mode)

    def open(self, path, flags):
        return os.open(self._full(path), flags & ~(os.O_DIRECT | os.O_NOFOLLOW))

    def read(self, path, size, offset, fh):
        return os.pread(fh, size, offset)

    def write(self, path, data, offset, fh):
        if self._loses(path):
            self.sizes[path] = max(self.sizes.get(path, 0), offset + len(data))
            return len(data)
        return os.pwrite(fh, data, offset)

    def flush(self, path, fh):
        return 0

    def fsync(self, path, datasync, fh):
        if not self._loses(path):
            os.fdatasync(fh) if datasync else os.fsync(fh)

    def fsyncdir(self, path, datasync, fh):
        return 0

    def release(self, path, fh):
        os.close(fh)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    # use_ino: the inode numbers of ROOT, so that a file keeps its number under
    # every name it is given. Long attribute timeouts: the kernel drops a
    # file's cached pages when it sees the file's time change, which would
    # give the old bytes to any read.
    FUSE(LosingWrites(sys.argv[1], sys.argv[3]), sys.argv[2], foreground=True, nothreads=True, default_permissions=True,
         use_ino=True, attr_timeout=3600, entry_timeout=3600)
