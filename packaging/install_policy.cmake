# Run by `cmake --install` (policy: the built actions, datadir; with
# tool_version.cmake): the polkit actions go where the system's polkitd reads
# them. Every polkit reads /usr/share/polkit-1/actions; polkit 126 and later
# read /usr/local/share/polkit-1/actions too, and 122 (Debian 12) does not.
# Under any other prefix the actions would be read by nobody: they are not
# installed, and the install says so, since pkexec then asks for the helper
# with its generic prompt, once for the journal and once more for the trim.
set(actions ${CMAKE_INSTALL_PREFIX}/${datadir}/polkit-1/actions)
tool_version(polkit pkaction)
if(actions STREQUAL "/usr/share/polkit-1/actions"
   OR (actions STREQUAL "/usr/local/share/polkit-1/actions" AND polkit VERSION_GREATER_EQUAL 126))
  file(INSTALL ${policy} DESTINATION ${actions})
else()
  set(later "from version 126 on, from /usr/local/share/polkit-1/actions too")
  if(polkit STREQUAL "")
    set(reason "polkit is not installed here")
  elseif(actions STREQUAL "/usr/local/share/polkit-1/actions")
    set(reason "polkit ${polkit}, installed here, reads them from /usr/share/polkit-1/actions only (${later})")
  else()
    set(reason "polkit reads them from /usr/share/polkit-1/actions (${later}), never from ${actions}")
  endif()
  message(STATUS "The polkit actions are NOT installed: ${reason}. Without them pkexec asks for the "
          "journal's erasure, and again for the trim, with its generic prompt; to have Purgix's own, "
          "copy ${policy} into /usr/share/polkit-1/actions as root.")
endif()
