# Builds the MSI with wixl so that its bytes depend only on what it holds:
#   cmake -DWIXL=... -DMSIINFO=... -DMSIBUILD=... -DVERSION=X.Y.Z -DEPOCH=N
#         -DSTAGE=DIR -DOUTPUT=FILE -P build_msi.cmake
# STAGE holds Pirwen.exe, pirwen.ico and Pirwen.wxs (wixl takes relative names).
# - The product code is fixed for a version (a name-based UUID of it), so
#   that an upgrade still replaces the older version.
# - The package code is a name-based UUID of the SHA-256 of every file the
#   MSI is built from and of the version: two different MSIs never share it.
# - The summary information's dates and the cabinet's file times are EPOCH
#   (wixl and gcab would take the clock and the files' times, in local time).
foreach(_var WIXL MSIINFO MSIBUILD VERSION EPOCH STAGE OUTPUT)
  if(NOT DEFINED ${_var})
    message(FATAL_ERROR "build_msi.cmake needs -D${_var}=...")
  endif()
endforeach()

set(_namespace 3C4B6F1E-0D8A-4F57-9C1B-6E2F5A7D8B90)  # Pirwen's own, for these codes only
string(UUID _product NAMESPACE ${_namespace} NAME "product ${VERSION}" TYPE SHA1 UPPER)
set(_inputs "version ${VERSION}\n")
foreach(_file Pirwen.exe pirwen.ico Pirwen.wxs)
  file(SHA256 ${STAGE}/${_file} _hash)
  string(APPEND _inputs "${_file} ${_hash}\n")
endforeach()
string(SHA256 _inputs_hash "${_inputs}")
string(UUID _package NAMESPACE ${_namespace} NAME "package ${_inputs_hash}" TYPE SHA1 UPPER)

set(_utc ${CMAKE_COMMAND} -E env TZ=UTC0 SOURCE_DATE_EPOCH=${EPOCH})
execute_process(COMMAND touch -d @${EPOCH} Pirwen.exe pirwen.ico Pirwen.wxs
                WORKING_DIRECTORY ${STAGE} COMMAND_ERROR_IS_FATAL ANY)
set(_msi ${OUTPUT}.part)
file(REMOVE ${_msi})
execute_process(COMMAND ${_utc} ${WIXL} -a x64 -D Version=${VERSION} -D ProductCode=${_product} -o ${_msi} Pirwen.wxs
                WORKING_DIRECTORY ${STAGE} COMMAND_ERROR_IS_FATAL ANY)

# The summary information again, with the package code and the dates.
execute_process(COMMAND ${MSIINFO} export ${_msi} _SummaryInformation
                OUTPUT_VARIABLE _summary COMMAND_ERROR_IS_FATAL ANY)
set(_saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${EPOCH})  # string(TIMESTAMP) then formats EPOCH, not the clock
string(TIMESTAMP _date "%Y/%m/%d %H:%M:%S" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${_saved_epoch}")
string(REGEX REPLACE "\n9\t[^\r\n]*" "\n9\t{${_package}}" _summary "${_summary}")
string(REGEX REPLACE "\n12\t[^\r\n]*" "\n12\t${_date}" _summary "${_summary}")
string(REGEX REPLACE "\n13\t[^\r\n]*" "\n13\t${_date}" _summary "${_summary}")
set(_idt ${STAGE}/summary)
file(MAKE_DIRECTORY ${_idt})
file(WRITE ${_idt}/_SummaryInformation.idt "${_summary}")
execute_process(COMMAND ${_utc} ${MSIBUILD} ${_msi} -i _SummaryInformation.idt
                WORKING_DIRECTORY ${_idt} COMMAND_ERROR_IS_FATAL ANY)
file(RENAME ${_msi} ${OUTPUT})
message(STATUS "MSI: product code {${_product}}, package code {${_package}}")
