# An install that can be undone exactly. CMake's manifest lists the files and
# links an install wrote, but not the directories it had to create; these two
# rules record those beside the manifest (install_directories.txt), so that
# the uninstall target (cmake/Uninstall.cmake) removes them too, and never a
# directory that was there before, even an empty one.

# The first install rule: which directories exist under the prefix, and
# above it, before anything is installed.
function(pirwen_install_record_begin)
  install(CODE [[
    set(_pirwen_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
    set(_pirwen_dirs_before "")
    if(IS_DIRECTORY "${_pirwen_root}")
      execute_process(COMMAND find "${_pirwen_root}" -type d
                      OUTPUT_VARIABLE _pirwen_found OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
      string(REPLACE "\n" ";" _pirwen_dirs_before "${_pirwen_found}")
    endif()
    set(_pirwen_dir "${_pirwen_root}")
    while(NOT _pirwen_dir STREQUAL "/" AND NOT _pirwen_dir STREQUAL "")
      get_filename_component(_pirwen_dir "${_pirwen_dir}" DIRECTORY)
      if(IS_DIRECTORY "${_pirwen_dir}")
        list(APPEND _pirwen_dirs_before "${_pirwen_dir}")
      endif()
    endwhile()
  ]])
endfunction()

# The last install rule: every directory above an installed path that did
# not exist before, deepest first.
function(pirwen_install_record_end record)
  install(CODE "set(_pirwen_record \"${record}\")")
  install(CODE [[
    set(_pirwen_created "")
    foreach(_pirwen_file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
      # (Install scripts run without the project's policies: no IN_LIST here.)
      get_filename_component(_pirwen_dir "${_pirwen_file}" DIRECTORY)
      list(FIND _pirwen_dirs_before "${_pirwen_dir}" _pirwen_at)
      while(_pirwen_at EQUAL -1 AND NOT _pirwen_dir STREQUAL "/" AND NOT _pirwen_dir STREQUAL "")
        list(APPEND _pirwen_created "${_pirwen_dir}")
        get_filename_component(_pirwen_dir "${_pirwen_dir}" DIRECTORY)
        list(FIND _pirwen_dirs_before "${_pirwen_dir}" _pirwen_at)
      endwhile()
    endforeach()
    list(REMOVE_DUPLICATES _pirwen_created)
    list(SORT _pirwen_created ORDER DESCENDING)
    list(JOIN _pirwen_created "\n" _pirwen_text)
    file(WRITE "${_pirwen_record}" "${_pirwen_text}\n")
  ]])
endfunction()
