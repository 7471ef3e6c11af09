cmake_minimum_required(VERSION 3.25)
# The version has one place, project(VERSION). Files generated from it state
# it; the release history (the Debian changelog, the metainfo's releases)
# names it as its newest entry; no other file of the sources states it.
# cmake -DVERSION=x.y.z -DROOT=<source dir> -DBUILD=<build dir> -P version_check.cmake
set(problems "")

file(STRINGS ${ROOT}/packaging/changelog.Debian first LIMIT_COUNT 1)
string(REGEX MATCH "^pirwen \\(([^)-]+)-[0-9]+\\)" _ "${first}")
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  list(APPEND problems "packaging/changelog.Debian: the newest entry is '${first}'")
endif()
file(READ ${ROOT}/packaging/org.pirwen.Pirwen.metainfo.xml metainfo)
string(REGEX MATCH "<release version=\"([^\"]+)\"" _ "${metainfo}")
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  list(APPEND problems "packaging/org.pirwen.Pirwen.metainfo.xml: the newest release is '${CMAKE_MATCH_1}'")
endif()

# What the build generated: the manual pages (and, in a Windows build, the
# manifest) state the version.
foreach(generated packaging/Pirwen.1 cli/pirwen-keys.1 win/Pirwen.manifest)
  if(EXISTS ${BUILD}/${generated})
    file(READ ${BUILD}/${generated} text)
    string(FIND "${text}" "${VERSION}" at)
    if(at EQUAL -1)
      list(APPEND problems "${BUILD}/${generated} does not state ${VERSION}")
    endif()
  endif()
endforeach()

# No source file but project() and the history states the version by hand,
# as x.y.z or x.y.z.0. The sources are the files git tracks, less the
# fuzzers' corpora and npm's lock files, which hold other packages' versions.
find_program(GIT git REQUIRED)
execute_process(COMMAND ${GIT} ls-files WORKING_DIRECTORY ${ROOT} OUTPUT_VARIABLE files RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "git ls-files failed in ${ROOT}")
endif()
string(REPLACE "\n" ";" files "${files}")
string(REPLACE "." "\\." pattern "${VERSION}")
set(allowed CMakeLists.txt packaging/changelog.Debian packaging/org.pirwen.Pirwen.metainfo.xml)
foreach(file ${files})
  if("${file}" STREQUAL "" OR file IN_LIST allowed OR file MATCHES "^fuzz/corpus/" OR file MATCHES "(^|/)package-lock\\.json$")
    continue()
  endif()
  file(STRINGS ${ROOT}/${file} hits REGEX "(^|[^0-9.])${pattern}(\\.0)?\\.?([^0-9]|$)")
  if(hits)
    list(APPEND problems "${file} states the version by hand: ${hits}")
  endif()
endforeach()

if(problems)
  string(REPLACE ";" "\n  " problems "${problems}")
  message(FATAL_ERROR "not the project's version ${VERSION}:\n  ${problems}")
endif()
message(STATUS "the version ${VERSION} has one place")
