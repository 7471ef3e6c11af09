# Undoes "cmake --install": removes every file and link that the install's
# manifest lists, then each directory that install created
# (install_directories.txt, written by cmake/InstallRecord.cmake), once it is
# empty. A path the install did not write is never touched.
# Run as: cmake --build BUILD --target uninstall
foreach(_name MANIFEST DIRECTORIES)
  if(NOT EXISTS "${${_name}}")
    message(FATAL_ERROR "${${_name}} is missing: nothing was installed from this build, or it was removed already")
  endif()
endforeach()

file(STRINGS "${MANIFEST}" _files)
foreach(_file IN LISTS _files)
  if(EXISTS "${_file}" OR IS_SYMLINK "${_file}")
    if(IS_DIRECTORY "${_file}" AND NOT IS_SYMLINK "${_file}")
      message(FATAL_ERROR "${_file} is a directory now; left as it is")
    endif()
    file(REMOVE "${_file}")
    message(STATUS "Removed: ${_file}")
  endif()
endforeach()

file(STRINGS "${DIRECTORIES}" _directories)  # deepest first
foreach(_dir IN LISTS _directories)
  if(IS_DIRECTORY "${_dir}" AND NOT IS_SYMLINK "${_dir}")
    file(GLOB _inside LIST_DIRECTORIES true "${_dir}/*" "${_dir}/.*")
    if(_inside)
      message(STATUS "Kept, not empty: ${_dir}")
    else()
      file(REMOVE_RECURSE "${_dir}")
      message(STATUS "Removed: ${_dir}/")
    endif()
  endif()
endforeach()
file(REMOVE "${MANIFEST}" "${DIRECTORIES}")
