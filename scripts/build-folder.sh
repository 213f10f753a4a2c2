# Sourced by the scripts: the folder a build of the clone HERE goes to.
# build/ in the clone, or $PURGIX_BUILD_DIR; run as root in a clone that
# belongs to someone else (su -c 'bash scripts/test' in a person's clone),
# a folder of its own outside the clone, so that what root makes is never
# left where the clone's owner cannot change it.
build_folder() {  # HERE
  if [[ -n ${PURGIX_BUILD_DIR:-} ]]; then
    echo "$PURGIX_BUILD_DIR"
  elif ((EUID == 0)) && [[ $(stat -c %u "$1") != 0 ]]; then
    echo "/var/tmp/purgix-root-build-$(printf %s "$1" | md5sum | cut -c1-12)"
  else
    echo "$1/build"
  fi
}
