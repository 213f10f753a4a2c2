#!/usr/bin/python3
"""What reaches the disk when a pass over small files is committed, inside a
guest of bench/flush-counts: the disk /dev/vda (a virtio disk with no cache
in between) is made each file system in turn, and a pass over FILES small
files is committed three ways: one syncfs, one syncfs then one fdatasync,
an fdatasync of each file. For each pass: the flush requests the disk
received (/sys/block/vda/stat), and, from the block tracepoints, whether
every data write of the pass had completed before a flush that was issued,
and completed, before the commit returned.

  flush_counts_guest.py [FILE SYSTEM...]"""

import ctypes
import os
import subprocess
import sys

FILES, PASSES, SIZE = 20, 3, 3000
DISK = "vda"
TRACE = "/sys/kernel/tracing"
MKFS = {
    "vfat": ["mkfs.vfat", "-F", "32"],
    "exfat": ["mkfs.exfat"],
    "ntfs3": ["mkfs.ntfs", "-Q", "-F", "-q"],
    "ext4": ["mkfs.ext4", "-q", "-F"],
    "xfs": ["mkfs.xfs", "-q", "-f"],
}
libc = ctypes.CDLL("libc.so.6", use_errno=True)


def flushes():
    with open(f"/sys/block/{DISK}/stat") as stat:
        fields = stat.read().split()
    return int(fields[15]) if len(fields) > 15 else -1


def trace_on():
    if not os.path.exists(TRACE + "/trace"):
        subprocess.run(["mount", "-t", "tracefs", "tracefs", TRACE], check=False)
    for event in ("block_rq_issue", "block_rq_complete"):
        with open(f"{TRACE}/events/block/{event}/enable", "w") as enable:
            enable.write("1")
    with open(TRACE + "/buffer_size_kb", "w") as size:
        size.write("8192")


def trace_clear():
    with open(TRACE + "/trace", "w") as trace:
        trace.write("")


def mark(text):
    with open(TRACE + "/trace_marker", "w") as marker:
        marker.write(text)


def events(device):
    """(time, kind, rwbs, sector, sectors) of the disk, and the markers."""
    out = []
    with open(TRACE + "/trace") as trace:
        for line in trace:
            if line.startswith("#"):
                continue
            head, _, rest = line.partition(": ")
            try:
                time = float(head.split()[-1])
            except ValueError:
                continue
            kind, _, body = rest.partition(": ")
            if kind == "tracing_mark_write":
                out.append((time, "mark", body.strip(), 0, 0))
                continue
            if kind not in ("block_rq_issue", "block_rq_complete"):
                continue
            words = body.split()
            if not words or words[0] != device:
                continue
            rwbs = words[1]
            sector, sectors = 0, 0
            if "+" in words:
                at = words.index("+")
                sector, sectors = int(words[at - 1]), int(words[at + 1])
            out.append((time, kind, rwbs, sector, sectors))
    return out


def file_sectors(paths):
    """The disk's sectors that hold the files' data, as filefrag tells them;
    None where some file has none of its own (its data inside the file
    system's records, as NTFS keeps small files): then every write counts."""
    ranges = []
    for path in paths:
        out = subprocess.run(["filefrag", "-b512", "-e", path], capture_output=True, text=True).stdout
        found = False
        for line in out.splitlines():
            fields = [f.strip() for f in line.split(":")]
            if len(fields) >= 4 and fields[0].isdigit() and ".." in fields[2]:
                first, last = (int(x) for x in fields[2].split(".."))
                if first > 0:
                    ranges.append((first, last + 1))
                    found = True
        if not found:
            return None
    return ranges


def is_data(sector, sectors, ranges):
    return ranges is None or any(sector < end and sector + sectors > begin for begin, end in ranges)


def ordered(trace, ranges):
    """Whether every data write of the pass completed before a flush issued,
    and completed, before the commit returned (a FUA write needs none)."""
    end = next(t for t, kind, text, _, _ in trace if kind == "mark" and text == "committed")
    writes, flushes_issued, flushes_done = [], [], []
    for time, kind, rwbs, sector, sectors in trace:
        if time > end:
            break
        if kind == "block_rq_issue" and rwbs.startswith("F"):
            flushes_issued.append(time)
        if kind == "block_rq_complete" and rwbs.startswith("F"):
            flushes_done.append(time)
        if (kind == "block_rq_complete" and "W" in rwbs and sectors > 0 and "F" not in rwbs[rwbs.index("W"):] and
                is_data(sector, sectors, ranges)):
            writes.append(time)
    if not writes:
        return True, 0
    last_write = max(writes)
    good = any(issued >= last_write and any(done >= issued for done in flushes_done) for issued in flushes_issued)
    return good, len(writes)


def one_pass(folder, files, ranges, mode, number):
    letters = bytes([65 + number % 26]) * (SIZE + 1)
    trace_clear()
    mark("start")
    before = flushes()
    for fd in files:
        os.pwrite(fd, letters, 0)
    if mode in ("syncfs", "syncfs+fdatasync"):
        if libc.syncfs(folder) != 0:
            raise OSError(ctypes.get_errno(), "syncfs")
    if mode == "syncfs+fdatasync":
        os.fdatasync(files[0])
    if mode == "fdatasync each":
        for fd in files:
            os.fdatasync(fd)
    after = flushes()
    mark("committed")
    device = open(f"/sys/block/{DISK}/dev").read().strip().replace(":", ",")
    good, writes = ordered(events(device), ranges)
    return after - before, writes, good


def main():
    kinds = sys.argv[1:] or list(MKFS)
    trace_on()
    print(f"kernel {os.uname().release}: {FILES} files of {SIZE} bytes, {PASSES} passes a way", flush=True)
    for kind in kinds:
        subprocess.run(["modprobe", kind], stderr=subprocess.DEVNULL)
        if kind not in open("/proc/filesystems").read():
            print(f"{kind}: not in this kernel", flush=True)
            continue
        subprocess.run([*MKFS[kind], f"/dev/{DISK}"], check=True, stdout=subprocess.DEVNULL)
        mount = f"/mnt/{kind}"
        os.makedirs(mount, exist_ok=True)
        subprocess.run(["mount", "-t", kind, f"/dev/{DISK}", mount], check=True)
        files = [os.open(f"{mount}/file{i}", os.O_RDWR | os.O_CREAT, 0o600) for i in range(FILES)]
        folder = os.open(mount, os.O_RDONLY | os.O_DIRECTORY)
        for fd in files:
            os.write(fd, b"x" * SIZE)
        os.sync()
        ranges = file_sectors([f"{mount}/file{i}" for i in range(FILES)])
        for mode in ("syncfs", "syncfs+fdatasync", "fdatasync each"):
            rows = [one_pass(folder, files, ranges, mode, number) for number in range(PASSES)]
            print(f"{kind} {mode} ({'all writes' if ranges is None else 'writes to the files'}): flushes a pass {[r[0] for r in rows]}, data writes {[r[1] for r in rows]}, "
                  f"every write completed before a flush that completed before the commit returned: "
                  f"{[r[2] for r in rows]}", flush=True)
        for fd in files + [folder]:
            os.close(fd)
        subprocess.run(["umount", mount], check=True)
    return 0


sys.exit(main())
