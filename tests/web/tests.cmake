# The web page's tests: the site's zip unpacked and served on 127.0.0.1, in
# Debian's browsers (tests/web/node_modules, from npm ci): web_engine_* runs
# one table of checks in Chromium (playwright-core), Firefox ESR
# (puppeteer-core) and WebKitGTK (selenium-webdriver), its differential
# check against the native pirwen-keys; the others are Chromium's.
set(PIRWEN_NATIVE_KEYS ${PROJECT_SOURCE_DIR}/build/cli/pirwen-keys CACHE FILEPATH
    "The native pirwen-keys that the page's differential test compares with")
find_program(PIRWEN_NODE node REQUIRED)
set(web_environment PIRWEN_WEB_ZIP=${PIRWEN_WEB_ZIP} PIRWEN_KEYS=${PIRWEN_NATIVE_KEYS}
    PIRWEN_VECTORS=${CMAKE_CURRENT_SOURCE_DIR}/vectors PIRWEN_FAILING_MODULE=${PIRWEN_FAILING_MODULE})
foreach(suite page offline server)
  add_test(NAME web_${suite}
           COMMAND ${PIRWEN_NODE} --test ${CMAKE_CURRENT_SOURCE_DIR}/web/${suite}.test.mjs
           WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/web)
  set_tests_properties(web_${suite} PROPERTIES TIMEOUT 600 ENVIRONMENT "${web_environment}")
endforeach()
foreach(engine chromium firefox webkit)
  add_test(NAME web_engine_${engine}
           COMMAND ${PIRWEN_NODE} --test ${CMAKE_CURRENT_SOURCE_DIR}/web/engines.test.mjs
           WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/web)
  set_tests_properties(web_engine_${engine} PROPERTIES TIMEOUT 600
    ENVIRONMENT "${web_environment};PIRWEN_ENGINE=${engine}")
endforeach()

# The page with the real screen reader, Orca, in a headed Chromium on a
# private display; alone on the machine, as orca_e2e.
find_program(PIRWEN_ORCA orca)
find_program(PIRWEN_XVFB Xvfb)
if(PIRWEN_ORCA AND PIRWEN_XVFB)
  add_test(NAME web_orca COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/orca_web_e2e.sh ${PIRWEN_WEB_ZIP})
  set_tests_properties(web_orca PROPERTIES TIMEOUT 300 RUN_SERIAL ON)
else()
  message(WARNING "Orca or Xvfb not found: web_orca is not registered")
endif()
