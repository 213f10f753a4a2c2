#!/usr/bin/python3
"""Whole jobs of the headless driver on images made in the guest, under the
kernel's own vfat, exfat, f2fs and ntfs3 drivers, read on the raw image
before and after: the files' data markers, and every piece of their names
(ASCII, UTF-16 and FAT's short names).

  job_forensics.py BUILD_DIR CASE...

CASE is one of: vfat12 vfat16 vfat32 exfat f2fs ntfs3 (a job on files in the
root folder and in a subfolder), fat16-full-root (the refill of a full FAT16
root folder), fat-kill-in-refill (the driver killed while it refills),
vfat-free-space (the free space of a FAT32 image wiped after files were
deleted plainly), vfat-free-space-kill (the free-space job killed mid-fill,
the image unmounted and mounted again: the next job removes what it left).
On vfat and exfat nothing of the destroyed files may stay; on f2fs and ntfs3
what stays is printed, as measured. Exit status 1 on any failure, 77 when no
case could run (no driver in this kernel, or not root)."""

import os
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
    def __init__(self, folder, case, driver, mkfs, mib, options=""):
        self.path = os.path.join(folder, case + ".img")
        self.mount_point = os.path.join(folder, case)
        self.driver = driver
        self.options = ",".join(filter(None, ["loop", options]))
        os.makedirs(self.mount_point)
        with open(self.path, "wb") as image:
            image.truncate(mib << 20)
        run(*mkfs, self.path)

    def mount(self):
        run("mount", "-o", self.options, "-t", self.driver, self.path, self.mount_point)

    def unmount(self):
        run("umount", self.mount_point)

    def raw(self):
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


FILL_FOLDER = ".purgix-free-space-fill"


def free_bytes(path):
    space = os.statvfs(path)
    return space.f_bfree * space.f_frsize


def deleted_plainly(image, count=8):
    """Files with markers in their contents and names, deleted without
    Purgix, and one kept: their names."""
    names = [destroyed_name(index, 40) for index in range(count)]
    for index, name in enumerate(names):
        write(os.path.join(image.mount_point, name), contents(index, 70000))
    write(os.path.join(image.mount_point, KEPT_NAME), KEPT_MARKER * 100)
    os.sync()
    for name in names:
        os.unlink(os.path.join(image.mount_point, name))
    os.sync()
    return names


def free_space_job(folder, case):
    """The free space of a FAT32 image: the deleted files' data gone from the
    raw image, the kept file intact, the free space back, no fill left."""
    image = Image(folder, case, "vfat", ["mkfs.vfat", "-F", "32"], 192)
    image.mount()
    deleted_plainly(image)
    free = free_bytes(image.mount_point)
    result = run(DRIVER, "--free-space", image.mount_point, "--files-only", check=False)
    back = free_bytes(image.mount_point)
    left = sorted(os.listdir(image.mount_point))
    image.unmount()
    after = image.raw()
    print(f"{case} on {os.uname().release}: job status {result.returncode} ({result.stdout.strip().splitlines()[-1:]});"
          f" free {free} before, {back} after; {after.count(DATA_MARKER)} data markers after; names {left}",
          flush=True)
    if result.returncode != 0:
        fail(f"{case}: the job failed: {result.stdout.strip()[-600:]}")
    if after.count(DATA_MARKER) or KEPT_MARKER * 100 not in after or left != [KEPT_NAME] or back < free:
        fail(f"{case}: data of deleted files stays, the kept file is lost, the fill stays or the space is not back")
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
    result = run(DRIVER, "--free-space", image.mount_point, "--files-only", "--decline", check=False)
    back = free_bytes(image.mount_point)
    names = sorted(os.listdir(image.mount_point))
    image.unmount()
    print(f"{case} on {os.uname().release}: driver status {status} (killed: {status == -signal.SIGKILL}); "
          f"left {left}; next job: {result.stdout.strip()}; free {free} before, {back} after; names {names}",
          flush=True)
    if status != -signal.SIGKILL:
        fail(f"{case}: the job ended before it could be killed (status {status})")
    if not left or any(not re.fullmatch(r"fill-[0-9]{8}", name) for name in left):
        fail(f"{case}: the kill left {left}, not the fill's own files")
    if f"leftovers-removed {len(left)} " not in result.stdout or names != [KEPT_NAME] or back < free:
        fail(f"{case}: the next job did not remove the fill, or the space is not back")
    image.check()


CASES = {name: whole_job for name in FILE_SYSTEMS}
CASES.update({"vfat-free-space": free_space_job, "vfat-free-space-kill": free_space_kill})
CASES.update({"fat16-full-root": fat16_full_root, "fat-kill-in-refill": kill_in_refill})
DRIVERS = {name: spec[0] for name, spec in FILE_SYSTEMS.items()}
DRIVERS.update({"fat16-full-root": "vfat", "fat-kill-in-refill": "vfat", "vfat-free-space": "vfat",
                "vfat-free-space-kill": "vfat"})


def main():
    if os.geteuid() != 0:
        print("SKIPPED: the images are mounted as root")
        return 77
    ran = 0
    with tempfile.TemporaryDirectory(prefix="purgix-forensics-") as folder:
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
