# The record of one `cmake --install`, for the README's uninstall line:
# every file installed and every folder the install made, under the prefix
# itself (BRIVALTO_RECORD, relative to it), so that installs into several
# prefixes from one build folder each keep their own. Included twice:
# with BRIVALTO_RECORD_STEP "folders" before any file, to note the folders
# that are not there yet; with "write" after the last file, to write the
# record: the files first, then the folders, deepest first, so that
# `xargs rm -d` takes each folder once it is empty. A later install into
# the same prefix keeps the folders an earlier one made. A staged install
# (DESTDIR, as a package build makes) is its package's to remove: no record.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()
set(record "${CMAKE_INSTALL_PREFIX}/${BRIVALTO_RECORD}")
if(BRIVALTO_RECORD_STEP STREQUAL "folders")
  set(BRIVALTO_MADE_FOLDERS "")
  if(EXISTS "${record}")
    file(STRINGS "${record}" earlier)
    foreach(path IN LISTS earlier)
      string(FIND "${path}/" "${CMAKE_INSTALL_PREFIX}/" at)
      if(IS_DIRECTORY "${path}" AND at EQUAL 0)
        list(APPEND BRIVALTO_MADE_FOLDERS "${path}")
      endif()
    endforeach()
  endif()
  foreach(relative IN LISTS BRIVALTO_FOLDERS)
    set(folder "${CMAKE_INSTALL_PREFIX}/${relative}")
    while(NOT EXISTS "${folder}")
      list(APPEND BRIVALTO_MADE_FOLDERS "${folder}")
      get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES BRIVALTO_MADE_FOLDERS)
  # A folder sorts after every folder inside it.
  list(SORT BRIVALTO_MADE_FOLDERS ORDER DESCENDING)
else()
  set(files ${CMAKE_INSTALL_MANIFEST_FILES} "${record}")
  list(REMOVE_DUPLICATES files)
  list(JOIN files "\n" text)
  string(APPEND text "\n")
  foreach(folder IN LISTS BRIVALTO_MADE_FOLDERS)
    string(APPEND text "${folder}\n")
  endforeach()
  file(WRITE "${record}" "${text}")
  message(STATUS "Recorded: ${record}")
endif()
