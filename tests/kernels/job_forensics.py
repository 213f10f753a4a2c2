#!/usr/bin/python3
"""Whole jobs of the headless driver on images made in the guest, under the
kernel's own vfat, exfat, f2fs and ntfs3 drivers, read on the raw image
before and after: the files' data markers, and every piece of their names
(ASCII, UTF-16 and FAT's short names).

  job_forensics.py BUILD_DIR CASE...

CASE is one of: vfat12 vfat16 vfat32 exfat f2fs ntfs3 (a job on files in the
root folder and in a subfolder), fat16-full-root (the refill of a full FAT16
root folder), fat-kill-in-refill (the driver killed while it refills),
free-space-vfat free-space-exfat free-space-f2fs (files deleted plainly, then
the free-space job), free-space-vfat-kill (the free-space job killed mid-fill,
the image unmounted and mounted again: the next job removes what it left),
power-cut-fill and power-cut-after (the free-space job on the guest's disks
when its power is cut, and what the next boot finds: tests/kernels/power_cut.sh).
On vfat and exfat nothing of the destroyed files may stay; on f2fs and ntfs3
what stays is printed, as measured. Exit status 1 on any failure, 77 when no
case could run (no driver in this kernel, or not root)."""

import os
import hashlib
import re
import signal
import subprocess
import sys
import tempfile
import time

BUILD = sys.argv[1]
DRIVER = os.path.join(BUILD, "bench", "purgix-bench")
DATA_MARKER = b"PURGIX-DATA-MARKER"
KEPT_MARKER = b"KEPT-DATA-MARKER"
KEPT_NAME = "KEPT-0123456789-FILE.TXT"
# Names of letters no file system's own metadata spells, each beginning with
# a prefix of its own: FAT's short name is then that prefix and "~1".
ALPHABET = "qxzjkvw"
LENGTHS = [16, 17, 28, 40, 64, 100, 180, 255]
failures = []


def fail(message):
    failures.append(message)
    print("FAILED: " + message, flush=True)


def spelled(number, width):
    letters = ""
    for _ in range(width):
        letters = ALPHABET[number % len(ALPHABET)] + letters
        number //= len(ALPHABET)
    return letters


def destroyed_name(index, length):
    name = "qz" + spelled(index, 4)
    at = 0
    while len(name) < length:
        name += spelled(index * 7919 + at, 3) + ALPHABET[at % len(ALPHABET)]
        at += 1
    return name[:length]


# Runs of the names' letters as stored: ASCII or UTF-8 (f2fs), UTF-16 (the
# long names of FAT, exFAT and NTFS, in pieces of 13, 15 or whole), and FAT's
# short name: the first six in capitals and "~1", its first byte changed
# where the entry is free. The passes write capitals, never a "~".
RUNS = [(re.compile(b"[" + ALPHABET.encode() + b"]{4,}"), "ascii"),
        (re.compile(b"(?:[" + ALPHABET.encode() + b"]\x00){4,}"), "utf-16-le"),
        (re.compile(b"(?<=.)[" + ALPHABET.upper().encode() + b"]{5}(?=~[1-9])", re.DOTALL), "ascii")]


def written_part(image):
    """The image without its blocks of zeros (most of it): what is searched."""
    parts, at, block = [], 0, 4096
    zeros = bytes(block)
    while at < len(image):
        start = at
        while at < len(image) and image[at:at + block] != zeros:
            at += block
        if at > start:
            parts.append(image[start:at])
        at += block
    return b"\n".join(parts)


def count_names(image, names):
    """How many names have a piece of four letters or more on the image (their
    short name for FAT), and how many such pieces in all."""
    hit, pieces = set(), 0
    for pattern, encoding in RUNS:
        for run in pattern.finditer(image):
            text = run.group().decode(encoding).lower()
            owners = [index for index, name in enumerate(names) if text in name]
            pieces += bool(owners)
            hit.update(owners)
    return len(hit), pieces


def count_short_names(image, names):
    """How many of the names' FAT short names are on the image."""
    found = {run.group().decode().lower() for run in RUNS[2][0].finditer(image)}
    return sum(name[1:6] in found for name in names)


def has_name(image, name):
    """Whether a name of capitals, digits and signs is on the image, whole or
    in part (its first six, as in a short name)."""
    return name[:6].encode() in image or name[:6].encode("utf-16-le") in image


def run(*command, check=True, **kwargs):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kwargs)
    if check and result.returncode != 0:
        raise RuntimeError(f"{' '.join(command)}: {result.returncode}: {result.stdout.strip()}")
    return result


def has_driver(module):
    subprocess.run(["modprobe", module], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open("/proc/filesystems") as systems:
        return any(line.split()[-1] == module for line in systems)


# name: (kernel driver, mkfs command, size in MiB, mount options, whether
# nothing may stay). f2fs discards the blocks it frees by default, and the
# loop device over /tmp (a tmpfs) then punches them out of the image: without
# that, the image shows what a device that does not discard keeps.
FILE_SYSTEMS = {
    "vfat12": ("vfat", ["mkfs.vfat", "-F", "12"], 8, "", True),
    "vfat16": ("vfat", ["mkfs.vfat", "-F", "16"], 64, "", True),
    "vfat32": ("vfat", ["mkfs.vfat", "-F", "32"], 64, "", True),
    "exfat": ("exfat", ["mkfs.exfat"], 64, "", True),
    "f2fs": ("f2fs", ["mkfs.f2fs", "-q"], 128, "nodiscard", False),
    "ntfs3": ("ntfs3", ["mkfs.ntfs", "-Q", "-F", "-q"], 64, "", False),
}
FSCK = {"vfat": ["fsck.vfat", "-n"], "exfat": ["fsck.exfat", "-n"]}


class Image:
    """A file system on a file of the guest's /tmp (through a loop device),
    or on one of its disks (`device`, made anew unless `fresh` is False)."""

    def __init__(self, folder, case, driver, mkfs, mib, options="", device=None, fresh=True):
        self.path = device or os.path.join(folder, case + ".img")
        self.mount_point = os.path.join(folder, case)
        self.driver = driver
        self.options = ",".join(filter(None, [None if device else "loop", options]))
        os.makedirs(self.mount_point)
        if not device:
            with open(self.path, "wb") as image:
                image.truncate(mib << 20)
        if fresh:
            run(*mkfs, self.path)

    def mount(self):
        run("mount", "-o", self.options, "-t", self.driver, self.path, self.mount_point)

    def unmount(self):
        run("umount", self.mount_point)

    def raw(self):
        if self.path.startswith("/dev/"):
            write("/proc/sys/vm/drop_caches", b"3")
        with open(self.path, "rb") as image:
            return written_part(image.read())

    def check(self):
        if self.driver in FSCK:
            result = run(*FSCK[self.driver], self.path, check=False)
            if result.returncode != 0:
                fail(f"{self.path}: {' '.join(FSCK[self.driver])} finds faults: {result.stdout.strip()[-400:]}")


def write(path, data):
    with open(path, "wb") as file:
        file.write(data)


def contents(index, size):
    unit = DATA_MARKER + b"-%03d-" % index
    return (unit * (size // len(unit) + 1))[:size]


def shred(paths, extra=()):
    return run(DRIVER, "--files-only", "--passes", "10", *extra, *paths, check=False)


def whole_job(folder, case):
    driver, mkfs, mib, options, nothing_stays = FILE_SYSTEMS[case]
    image = Image(folder, case, driver, mkfs, mib, options)
    image.mount()
    os.mkdir(os.path.join(image.mount_point, "sub"))
    names, paths = [], []
    for index, length in enumerate(LENGTHS * 2):
        name = destroyed_name(index, length)
        where = "sub" if index >= len(LENGTHS) else ""
        path = os.path.join(image.mount_point, where, name)
        write(path, contents(index, [100, 5000, 70000][index % 3]))
        names.append(name)
        paths.append(path)
    write(os.path.join(image.mount_point, KEPT_NAME), KEPT_MARKER * 100)
    image.unmount()
    before = image.raw()
    data_before = before.count(DATA_MARKER)
    named_before, _ = count_names(before, names)
    short_before = count_short_names(before, names)
    if data_before == 0 or named_before < len(names) or (driver == "vfat" and short_before < len(names)):
        fail(f"{case}: before the job only {named_before} of {len(names)} names, {short_before} short names "
             f"and {data_before} markers on the image: the look does not see them")
    image.mount()
    result = shred(paths)
    warning = " / ".join(line for line in result.stdout.splitlines() if "File system" in line or "flash" in line)
    image.unmount()
    after = image.raw()
    data_after = after.count(DATA_MARKER)
    named_after, pieces_after = count_names(after, names)
    kept = KEPT_MARKER in after and has_name(after, KEPT_NAME)
    print(f"{case} on {os.uname().release}: job status {result.returncode}; before {data_before} data markers, "
          f"{named_before}/{len(names)} names ({short_before} short); after {data_after} data markers, "
          f"{named_after}/{len(names)} names ({pieces_after} pieces, {count_short_names(after, names)} short); kept file {'intact' if kept else 'LOST'}; warning: {warning or 'none'}",
          flush=True)
    if result.returncode != 0:
        fail(f"{case}: the job failed: {result.stdout.strip()[-600:]}")
    if not kept:
        fail(f"{case}: the kept file's data or name is gone")
    if nothing_stays and (data_after or named_after):
        fail(f"{case}: {data_after} data markers and pieces of {named_after} names stay on the image")
    image.check()


def fat16_full_root(folder, case):
    """A full FAT16 root folder (512 entries, it cannot grow): the refill
    takes every free entry and stops there, the other files kept."""
    image = Image(folder, case, "vfat", ["mkfs.vfat", "-F", "16", "-r", "512"], 64)
    image.mount()
    names = [destroyed_name(index, LENGTHS[index % len(LENGTHS)]) for index in range(24)]
    for index, name in enumerate(names):
        write(os.path.join(image.mount_point, name), contents(index, 300))
    kept = 0
    while True:
        try:
            write(os.path.join(image.mount_point, "K%07d.DAT" % kept), KEPT_MARKER)
        except OSError:
            break
        kept += 1
    image.unmount()
    named_before, _ = count_names(image.raw(), names)
    image.mount()
    result = shred([os.path.join(image.mount_point, name) for name in names])
    left = sorted(set(os.listdir(image.mount_point)) - {"K%07d.DAT" % i for i in range(kept)})
    image.unmount()
    after = image.raw()
    named_after, pieces = count_names(after, names)
    print(f"{case} on {os.uname().release}: root full with {len(names)} long names and {kept} short ones; "
          f"job status {result.returncode}; names before {named_before}, after {named_after} ({pieces} pieces); "
          f"kept {after.count(KEPT_MARKER)}/{kept}; other names left {left}", flush=True)
    if result.returncode != 0:
        fail(f"{case}: the job failed: {result.stdout.strip()[-600:]}")
    if named_before < len(names) or named_after or after.count(KEPT_MARKER) != kept or left:
        fail(f"{case}: names of destroyed files stay, kept files are missing, or the refill left files")
    image.check()


def kill_in_refill(folder, case):
    """The driver killed while it refills a FAT32 folder of many long names:
    the image stays sound, nothing of the files' data is back, and what is
    left beside the kept file is only the refill's own empty files."""
    image = Image(folder, case, "vfat", ["mkfs.vfat", "-F", "32"], 64)
    image.mount()
    sub = os.path.join(image.mount_point, "sub")
    os.mkdir(sub)
    names = [destroyed_name(index, 200) for index in range(300)]
    for index, name in enumerate(names):
        write(os.path.join(sub, name), contents(index, 50))
    write(os.path.join(sub, KEPT_NAME), KEPT_MARKER)
    first = os.path.join(sub, "QZAAAAAA.ZZZ")
    driver = subprocess.Popen([DRIVER, "--files-only", "--passes", "10", *(os.path.join(sub, n) for n in names)],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while driver.poll() is None and not os.path.exists(first):
        time.sleep(0.001)
    driver.send_signal(signal.SIGKILL)
    status = driver.wait()
    left = sorted(os.listdir(sub))
    refill = [name for name in left if re.fullmatch(r"QZ[A-Z]{6}\.ZZZ", name)]
    empty = all(os.path.getsize(os.path.join(sub, name)) == 0 for name in refill)
    others = sorted(set(left) - set(refill) - {KEPT_NAME})
    image.unmount()
    after = image.raw()
    named_after, _ = count_names(after, names)
    print(f"{case} on {os.uname().release}: driver status {status} (killed: {status == -signal.SIGKILL}); "
          f"{len(refill)} refill files left ({'empty' if empty else 'NOT EMPTY'}), other names {others[:3]}; "
          f"{after.count(DATA_MARKER)} data markers; {named_after}/{len(names)} names still in part on the image",
          flush=True)
    if status != -signal.SIGKILL:
        fail(f"{case}: the job ended before the refill could be killed (status {status})")
    if not empty or others or after.count(DATA_MARKER) or after.count(KEPT_MARKER) != 1:
        fail(f"{case}: after the kill, files other than the refill's are there, or data is back or lost")
    image.check()


# The free-space job's cases: (kernel driver, mkfs command, size in MiB,
# mount options, whether no data marker may stay). The job keeps 64 MiB free
# until its last stretch: the images are twice that. On f2fs some of the
# data stays where no file's blocks reach: printed, as measured.
FREE_SPACE = {
    "vfat": ("vfat", ["mkfs.vfat", "-F", "32"], 128, "", True),
    "exfat": ("exfat", ["mkfs.exfat"], 128, "", True),
    "f2fs": ("f2fs", ["mkfs.f2fs", "-q", "-f"], 192, "nodiscard", False),
}
FILL_FOLDER = ".purgix-free-space-fill"
FILL_NAME = re.compile(r"fill-[0-9]{8}")
# What the free-space job's driver confirmed and how it ended.
CONFIRMED = re.compile(r"^confirm .*$", re.MULTILINE)
ENDED = re.compile(r"^free-space (\w+) .*leftovers-removed (\d+) ", re.MULTILINE)


def free_bytes(path):
    os.sync()
    space = os.statvfs(path)
    return space.f_bfree * space.f_frsize


def digests(folder):
    """Every file under `folder` by its path, with the digest of its bytes."""
    found = {}
    for root, _, files in os.walk(folder):
        for name in files:
            with open(os.path.join(root, name), "rb") as file:
                found[os.path.relpath(os.path.join(root, name), folder)] = hashlib.sha256(file.read()).hexdigest()
    return found


def deleted_plainly(image, count=12):
    """Files of markers in their data and names, in the root folder and in
    a subfolder, deleted without Purgix beside kept ones: the deleted
    files' names, and the kept files' digests."""
    sub = os.path.join(image.mount_point, "sub")
    os.mkdir(sub)
    write(os.path.join(image.mount_point, KEPT_NAME), KEPT_MARKER * 100)
    write(os.path.join(sub, "kept-random.bin"), os.urandom(300000))
    names = [destroyed_name(index, LENGTHS[index % len(LENGTHS)]) for index in range(count)]
    paths = [os.path.join(sub if index % 2 else image.mount_point, name) for index, name in enumerate(names)]
    for index, path in enumerate(paths):
        write(path, contents(index, [5000, 70000, 700000][index % 3]))
    os.sync()
    for path in paths:
        os.unlink(path)
    os.sync()
    return names, digests(image.mount_point)


def free_space_run(image, *extra):
    """The free-space job of the driver on the image's file system:
    (exit status, ending, leftovers removed, what was confirmed, output)."""
    result = subprocess.run([DRIVER, "--free-space", image.mount_point, "--files-only", *extra],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    ended = ENDED.search(result.stdout)
    confirmed = CONFIRMED.search(result.stderr)
    return (result.returncode, ended.group(1) if ended else "none", int(ended.group(2)) if ended else -1,
            confirmed.group() if confirmed else "", (result.stdout + result.stderr).strip())


def free_space_job(folder, case):
    """Files deleted plainly, then the free-space job: no data marker of
    theirs on the raw image, every kept file as it was, the free space back,
    nothing of the fill left, and the names' places told, never claimed gone
    (a name deleted plainly stays in its folder's blocks)."""
    driver, mkfs, mib, options, nothing_stays = FREE_SPACE[case.split("-")[-1]]
    image = Image(folder, case, driver, mkfs, mib, options)
    image.mount()
    names, kept = deleted_plainly(image)
    free = free_bytes(image.mount_point)
    image.unmount()
    before = image.raw()
    data_before = before.count(DATA_MARKER)
    image.mount()
    status, ending, _, confirmed, output = free_space_run(image)
    back = free_bytes(image.mount_point)
    kept_after = digests(image.mount_point)
    left = sorted(os.listdir(image.mount_point))
    image.unmount()
    after = image.raw()
    data_after = after.count(DATA_MARKER)
    named_after, _ = count_names(after, names)
    told = "names-stay-in-folders" in confirmed
    print(f"{case} on {os.uname().release}: job status {status} ({ending}); free {free} before, {back} after; "
          f"{data_before} data markers before, {data_after} after; {named_after}/{len(names)} names stay in part "
          f"in their folders' blocks (told: {told}); kept files {'intact' if kept_after == kept else 'CHANGED'}; "
          f"root folder {left}", flush=True)
    if status != 0 or ending != "completed":
        fail(f"{case}: the job did not complete: {output[-600:]}")
    if data_before == 0:
        fail(f"{case}: no data marker on the image before the job: the look does not see them")
    if nothing_stays and data_after:
        fail(f"{case}: {data_after} data markers of the deleted files stay on the image")
    if kept_after != kept or KEPT_MARKER * 100 not in after:
        fail(f"{case}: the kept files changed: {sorted(set(kept.items()) ^ set(kept_after.items()))}")
    if back < free or FILL_FOLDER in left:
        fail(f"{case}: the free space is not back ({free} before, {back} after) or the fill's folder stays")
    if not told:
        fail(f"{case}: the confirmation does not tell that the names stay in their folders: {confirmed}")
    image.check()


def free_space_kill(folder, case):
    """The free-space job killed mid-fill on FAT32: its named fill stays in
    the program's folder alone; after the image is mounted again, the next
    job counts it, removes it (declined), and the free space is back."""
    image = Image(folder, case, "vfat", ["mkfs.vfat", "-F", "32"], 192)
    image.mount()
    deleted_plainly(image, 2)
    free = free_bytes(image.mount_point)
    fill = os.path.join(image.mount_point, FILL_FOLDER, "fill-00000000")
    driver = subprocess.Popen([DRIVER, "--free-space", image.mount_point, "--files-only"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while driver.poll() is None and not (os.path.exists(fill) and os.path.getsize(fill) > (16 << 20)):
        time.sleep(0.001)
    driver.send_signal(signal.SIGKILL)
    status = driver.wait()
    left = sorted(os.listdir(os.path.join(image.mount_point, FILL_FOLDER)))
    image.unmount()
    image.mount()
    _, ending, removed, _, output = free_space_run(image, "--decline")
    back = free_bytes(image.mount_point)
    names = sorted(os.listdir(image.mount_point))
    image.unmount()
    print(f"{case} on {os.uname().release}: driver status {status} (killed: {status == -signal.SIGKILL}); "
          f"left {left}; next job {ending}, removed {removed}; free {free} before, {back} after; names {names}",
          flush=True)
    if status != -signal.SIGKILL:
        fail(f"{case}: the job ended before it could be killed (status {status})")
    if not left or any(not FILL_NAME.fullmatch(name) for name in left):
        fail(f"{case}: the kill left {left}, not the fill's own files")
    if removed != len(left) or names != [KEPT_NAME, "sub"] or back < free:
        fail(f"{case}: the next job did not remove the fill, or the space is not back: {output[-600:]}")
    image.check()


# The power cut's disks, in the order of boot_guest.sh's --disk: the guest's
# /dev/vda, /dev/vdb, /dev/vdc.
POWER_CUT = [("vfat", "/dev/vda"), ("exfat", "/dev/vdb"), ("f2fs", "/dev/vdc")]
# Kept on each disk before the job: the free space then, in bytes.
FREE_BEFORE = "FREE-BEFORE.TXT"
CUT_CUE = "cut-now"
REPAIR = {"vfat": ["fsck.vfat", "-a"], "exfat": ["fsck.exfat", "-y"]}
# What a cut may leave astray there: the fill's writes since the last
# writeback, two of its blocks (under TCG the guest dies within a few
# hundredths of a second of the cue).
CUT_ASTRAY = 8 << 20


def power_cut_image(folder, kind, device, fresh):
    driver, mkfs, mib, options, _ = FREE_SPACE[kind]
    return Image(folder, "power-cut-" + kind, driver, mkfs, mib, options, device=device, fresh=fresh)


def power_cut_fill(folder, case):
    """First boot: on each disk, files deleted plainly and the free space
    noted, then the free-space jobs side by side. Once each has taken 16 MiB
    the guest's dirty blocks are written out, as the kernel's writeback does
    every few seconds of a long fill (the named fill's folder and files, the
    unnamed fill's orphans, then on the disks); once each has taken 8 MiB
    more, the power is cut (boot_guest.sh kills the whole guest on the cue)."""
    jobs, images, free = [], [], []
    for kind, device in POWER_CUT:
        if not has_driver(FREE_SPACE[kind][0]):
            print(f"{case}: no {kind} in {os.uname().release}: its disk is left empty", flush=True)
            continue
        image = power_cut_image(folder, kind, device, True)
        image.mount()
        deleted_plainly(image, 4)
        # The note in its place first, so that the free space it tells is the one with it.
        note = os.path.join(image.mount_point, FREE_BEFORE)
        write(note, b"%020d" % 0)
        free.append(free_bytes(image.mount_point))
        write(note, b"%020d" % free[-1])
        os.sync()
        images.append(image)
    for image in images:
        jobs.append(subprocess.Popen([DRIVER, "--free-space", image.mount_point, "--files-only"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))

    def wait_until_taken(mib):
        """The free bytes of each once the fill took `mib` of each, or a job ended."""
        while True:
            now = [os.statvfs(image.mount_point) for image in images]
            now = [space.f_bfree * space.f_frsize for space in now]
            if all(n + (mib << 20) < f for n, f in zip(now, free)) or any(job.poll() is not None for job in jobs):
                return now
            time.sleep(0.01)

    synced = wait_until_taken(16)
    os.sync()
    wait_until_taken(24)
    ended = [job.poll() for job in jobs]
    print(f"{case} on {os.uname().release}: {len(images)} jobs mid-fill, free at the sync {synced} of {free}, "
          f"ended meanwhile {ended}: cutting the power", flush=True)
    if any(status is not None for status in ended):
        fail(f"{case}: a job ended before the power cut")
        return
    write(os.path.join(os.environ["PURGIX_GUEST_RUN"], CUT_CUE), b"")
    time.sleep(600)
    fail(f"{case}: the power was not cut")


def power_cut_after(folder, case):
    """Next boot: each file system mounted again. Without names (f2fs) the
    free space is as it was and no file of the fill is there; with them
    (vfat, exfat) what stays of the fill is in the program's own folder
    alone, and the next job on that file system tells and removes it
    (declined: it goes whatever the answer), the free space then back but
    for what the cut itself left astray there (printed), after the file
    system's own check."""
    for kind, device in POWER_CUT:
        if not has_driver(FREE_SPACE[kind][0]):
            continue
        image = power_cut_image(folder, kind, device, False)
        image.mount()
        with open(os.path.join(image.mount_point, FREE_BEFORE), "rb") as note:
            free = int(note.read())
        found = free_bytes(image.mount_point)
        fill_folder = os.path.join(image.mount_point, FILL_FOLDER)
        fill = sorted(os.listdir(fill_folder)) if os.path.isdir(fill_folder) else []
        _, ending, removed, confirmed, output = free_space_run(image, "--decline")
        back = free_bytes(image.mount_point)
        left = sorted(os.listdir(image.mount_point))
        image.unmount()
        # FAT's and exFAT's tables of used clusters reach the disk apart from
        # the files' entries: a cut may leave clusters of the last writes
        # marked used that no file holds, which no job can give back; the file
        # system's own check may.
        repaired = ""
        if back < free and kind in REPAIR:
            repaired = run(*REPAIR[kind], image.path, check=False).stdout.strip().replace("\n", " / ")[-300:]
            image.mount()
            back = free_bytes(image.mount_point)
            image.unmount()
        told = re.search(r"leftover-fill-files (\d+)", confirmed)
        print(f"{case} {kind} on {os.uname().release}: free {free} before the cut, {found} at the mount; fill files "
              f"left {len(fill)} {fill[:3]}; next job {ending}, told {told.group(1) if told else '?'}, removed "
              f"{removed}; free {back} after it{'; after ' + ' '.join(REPAIR[kind]) + ': ' + repaired if repaired else ''}"
              f"; root folder {left}", flush=True)
        if any(not FILL_NAME.fullmatch(name) for name in fill):
            fail(f"{case} {kind}: the fill's folder holds what is not the fill's: {fill}")
        if kind == "f2fs" and (fill or found < free):
            fail(f"{case} {kind}: a fill without names left files or space behind ({free} before, {found} now)")
        if ending != "declined" or removed != len(fill) or not told or int(told.group(1)) != len(fill):
            fail(f"{case} {kind}: the next job did not tell and remove the {len(fill)} fill files: {output[-600:]}")
        if back + (CUT_ASTRAY if kind in REPAIR else 0) < free or FILL_FOLDER in left:
            fail(f"{case} {kind}: the free space is not back after the next job ({free} before, {back} now)")


CASES = {name: whole_job for name in FILE_SYSTEMS}
CASES.update({"fat16-full-root": fat16_full_root, "fat-kill-in-refill": kill_in_refill})
CASES.update({"free-space-" + kind: free_space_job for kind in FREE_SPACE})
CASES["free-space-vfat-kill"] = free_space_kill
CASES.update({"power-cut-fill": power_cut_fill, "power-cut-after": power_cut_after})
DRIVERS = {name: spec[0] for name, spec in FILE_SYSTEMS.items()}
DRIVERS.update({"fat16-full-root": "vfat", "fat-kill-in-refill": "vfat"})
DRIVERS.update({"free-space-" + kind: spec[0] for kind, spec in FREE_SPACE.items()})
DRIVERS["free-space-vfat-kill"] = "vfat"
# The power cut's cases look at each driver themselves.
DRIVERS.update({"power-cut-fill": "vfat", "power-cut-after": "vfat"})


def main():
    if os.geteuid() != 0:
        print("SKIPPED: the images are mounted as root")
        return 77
    ran = 0
    with tempfile.TemporaryDirectory(prefix="purgix-forensics-") as folder:
        # The jobs' thumbnails, recent lists and trash are looked for in a home
        # of the cases' own: root's home on this machine is none of theirs, and
        # a guest started by a normal user cannot read it.
        home = os.path.join(folder, "home")
        os.mkdir(home)
        os.environ["HOME"] = home
        for variable in ("XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"):
            os.environ.pop(variable, None)
        for case in sys.argv[2:]:
            if not has_driver(DRIVERS[case]):
                print(f"{case}: no {DRIVERS[case]} in {os.uname().release}: not run", flush=True)
                continue
            try:
                CASES[case](folder, case)
            except (RuntimeError, OSError) as error:
                fail(f"{case}: {error}")
            ran += 1
            for mount in open("/proc/mounts").read().splitlines():
                if folder in mount.split()[1]:
                    subprocess.run(["umount", mount.split()[1]])
    print(f"job_forensics: {ran} cases run, {len(set(f.split(':')[0] for f in failures))} of them failed")
    return 1 if failures else (0 if ran else 77)


sys.exit(main())
