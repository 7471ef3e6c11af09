cmake_minimum_required(VERSION 3.25)
# Writes the service worker from its template: the site's files with their
# SHA-256, and a cache name made from all of them, so that a new build is a
# new cache and an unchanged build the same one.
# cmake -DSITE=<site> -DFILES=<a,b,...> -DTEMPLATE=<sw.js.in> -P write_service_worker.cmake
string(REPLACE "," ";" FILES "${FILES}")
set(entries "")
set(all "")
foreach(file ${FILES})
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND entries "  [\"${file}\", \"${hash}\"],\n")
  string(APPEND all "${file} ${hash}\n")
endforeach()
string(SHA256 version "${all}")
string(SUBSTRING ${version} 0 16 version)
file(READ ${TEMPLATE} text)
string(REPLACE "@FILES@" "${entries}" text "${text}")
string(REPLACE "@VERSION@" "${version}" text "${text}")
file(WRITE ${SITE}/sw.js "${text}")
