# qx_add_test(<name> SOURCES <files...> LIBS <targets...> LABELS <labels...>)
# One executable per unit of behaviour, registered with CTest under its labels.
# Tests never need a display: they run on the offscreen platform.
# Tests that start the browser engine run it without its sandbox (CI runs as root).
set(QX_WEBENGINE_TEST_ENV "QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox --disable-gpu" QTWEBENGINE_DISABLE_SANDBOX=1)

function(qx_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES
    LABELS "${T_LABELS}"
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${T_ENVIRONMENT}")
endfunction()
