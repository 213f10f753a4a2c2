#!/bin/busybox sh
# The guest's init (see boot_guest.sh): the modules, the host's / under an
# overlay, the case's folder, then the case in a chroot; its exit status is
# left in the case's folder, and the guest powers off.
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
# The accelerated crc32 modules refuse a processor without their
# instructions, and the generic ones serve: a module that does not load is
# left out, and a case skips where its file system is missing.
while read -r module; do insmod "/modules/$module" 2>/dev/null; done </modules/order
run=$(sed -n 's/.*purgix\.run=\([^ ]*\).*/\1/p' /proc/cmdline)
options=trans=virtio,version=9p2000.L,msize=262144
mount -t 9p -o "$options,ro,cache=loose" hostroot /lower || echo "guest: the host's / could not be mounted"
mount -t tmpfs -o mode=0755 upper /upper
mkdir -p /upper/data /upper/work
mount -t overlay -o lowerdir=/lower,upperdir=/upper/data,workdir=/upper/work overlay /root ||
  echo "guest: the overlay could not be mounted"
mount -t proc proc /root/proc
mount -t sysfs sysfs /root/sys
mount -t devtmpfs devtmpfs /root/dev
# The project's folders that lie under /tmp are kept in view over the fresh
# tmpfs: held aside before it is mounted, put back after.
keep=$(sed -n 's/.*purgix\.keep=\([^ ]*\).*/\1/p' /proc/cmdline)
kept=0
for path in $(echo "$keep" | tr ',' ' '); do
  case $path in /tmp/*) ;; *) continue ;; esac
  mkdir -p "/kept/$kept" && mount -o bind "/root$path" "/kept/$kept" && echo "$path" >"/kept/$kept.path"
  kept=$((kept + 1))
done
mount -t tmpfs -o mode=1777 tmp /root/tmp
for held in /kept/*.path; do
  [ -f "$held" ] || continue
  path=$(cat "$held")
  mkdir -p "/root$path" && mount -o move "${held%.path}" "/root$path" || echo "guest: $path could not be kept in view"
done
mkdir -p "/root$run"
mount -t 9p -o "$options" run "/root$run" || echo "guest: the case's folder could not be mounted"
chroot /root /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 /bin/sh "$run/case.sh"
echo $? >"/root$run/status"
sync
umount "/root$run"
poweroff -f
