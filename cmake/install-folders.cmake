# Run by `cmake --install` before it installs a file: lists the folders the
# install is about to make, so that the README's uninstall line can remove
# them, and only them, after the files. Each of BRIVALTO_FOLDERS (relative
# to the prefix) and every folder above it that is not there yet is written,
# deepest first, to BRIVALTO_FOLDERS_LIST, beside install_manifest.txt. A
# later install keeps those an earlier one into the same prefix made. With
# DESTDIR the paths begin with it, as those of install_manifest.txt do.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(made "")
if(EXISTS "${BRIVALTO_FOLDERS_LIST}")
  file(STRINGS "${BRIVALTO_FOLDERS_LIST}" earlier)
  foreach(folder IN LISTS earlier)
    string(FIND "${folder}/" "${root}/" at)
    if(IS_DIRECTORY "${folder}" AND at EQUAL 0)
      list(APPEND made "${folder}")
    endif()
  endforeach()
endif()
foreach(relative IN LISTS BRIVALTO_FOLDERS)
  set(folder "${root}/${relative}")
  while(NOT EXISTS "${folder}")
    list(APPEND made "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES made)
# A folder sorts after every folder inside it.
list(SORT made ORDER DESCENDING)
list(JOIN made "\n" text)
if(NOT text STREQUAL "")
  string(APPEND text "\n")
endif()
file(WRITE "${BRIVALTO_FOLDERS_LIST}" "${text}")
