# The one date that every time stamp in a package takes: SOURCE_DATE_EPOCH
# when the caller sets it (dpkg-buildpackage and distribution builders do),
# otherwise the date of the newest entry of packaging/changelog.Debian, as
# Debian's own tools take it. Not the commit's time: a tree without git (a
# source tarball, a copy) must give the same bytes as a checkout.
# Sets PIRWEN_SOURCE_DATE_EPOCH (seconds since 1970, UTC). PIRWEN_CHANGELOG
# names another changelog (for the test of this file).

if(PIRWEN_CHANGELOG)
  set(_pirwen_changelog ${PIRWEN_CHANGELOG})
else()
  set(_pirwen_changelog ${PROJECT_SOURCE_DIR}/packaging/changelog.Debian)
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_pirwen_changelog})

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH must be a non-negative integer (seconds since 1970), not '$ENV{SOURCE_DATE_EPOCH}'")
  endif()
  set(PIRWEN_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
  set(PIRWEN_SOURCE_DATE_FROM "SOURCE_DATE_EPOCH")
else()
  # The first trailer line: " -- Name <address>  Tue, 15 Dec 2026 12:00:00 +0000".
  file(STRINGS ${_pirwen_changelog} _pirwen_trailer REGEX "^ -- .*>  " LIMIT_COUNT 1)
  set(_pirwen_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  if(NOT _pirwen_trailer MATCHES
     ">  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([+-])([0-9][0-9])([0-9][0-9])$")
    message(FATAL_ERROR "${_pirwen_changelog} has no dated entry (a line ' -- Name <address>  Day, DD Mon YYYY HH:MM:SS +ZZZZ'); "
                        "set SOURCE_DATE_EPOCH to build without one")
  endif()
  set(_month_name ${CMAKE_MATCH_2})
  set(_sign ${CMAKE_MATCH_7})
  set(_fields ${CMAKE_MATCH_1} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4} ${CMAKE_MATCH_5} ${CMAKE_MATCH_6}
              ${CMAKE_MATCH_8} ${CMAKE_MATCH_9})
  list(TRANSFORM _fields REPLACE "^0([0-9])$" "\\1")  # no leading zero for math()
  list(GET _fields 0 _day)
  list(GET _fields 1 _year)
  list(GET _fields 2 _hour)
  list(GET _fields 3 _minute)
  list(GET _fields 4 _second)
  list(GET _fields 5 _zone_hours)
  list(GET _fields 6 _zone_minutes)
  list(FIND _pirwen_months ${_month_name} _month)
  if(_month EQUAL -1)
    message(FATAL_ERROR "${_pirwen_changelog}: '${_month_name}' in its newest entry's date is no month")
  endif()
  # Days from 1970-01-01 to the civil date (proleptic Gregorian calendar),
  # counting from March so that the leap day comes last in the year.
  if(_month LESS 2)  # January and February count with the year before
    math(EXPR _y "${_year} - 1")
    math(EXPR _mp "${_month} + 10")
  else()
    set(_y ${_year})
    math(EXPR _mp "${_month} - 2")
  endif()
  math(EXPR _era "${_y} / 400")
  math(EXPR _yoe "${_y} - ${_era} * 400")
  math(EXPR _doy "(153 * ${_mp} + 2) / 5 + ${_day} - 1")
  math(EXPR _doe "${_yoe} * 365 + ${_yoe} / 4 - ${_yoe} / 100 + ${_doy}")
  math(EXPR _days "${_era} * 146097 + ${_doe} - 719468")
  math(EXPR PIRWEN_SOURCE_DATE_EPOCH
       "${_days} * 86400 + ${_hour} * 3600 + ${_minute} * 60 + ${_second} - (${_sign}1) * (${_zone_hours} * 3600 + ${_zone_minutes} * 60)")
  set(PIRWEN_SOURCE_DATE_FROM "the newest entry of ${_pirwen_changelog}")
endif()
message(STATUS "Packages are dated ${PIRWEN_SOURCE_DATE_EPOCH}, from ${PIRWEN_SOURCE_DATE_FROM}")
