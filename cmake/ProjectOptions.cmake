# Compiler warnings and sanitizers for every target of the project.

option(EXPEDICAO_WERROR "Treat warnings as errors" OFF)
option(EXPEDICAO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

# Rebuilds of the same sources (several build folders, clean clones) come from
# ccache when it is installed.
find_program(EXPEDICAO_CCACHE ccache)
if(EXPEDICAO_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${EXPEDICAO_CCACHE})
endif()

add_compile_options(-Wall -Wextra -Wpedantic)
if(EXPEDICAO_WERROR)
  add_compile_options(-Werror)
endif()

if(EXPEDICAO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# expedicao_add_test(NAME tst_foo SOURCES a.cpp b.cpp LIBS lib1 lib2 [WIDGETS])
# One GoogleTest executable; every case becomes a CTest entry. WIDGETS runs it
# on Qt's offscreen platform so widget tests need no display.
function(expedicao_add_test)
  cmake_parse_arguments(T "WIDGETS" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock test_support)
  set(env "QT_QPA_PLATFORM=offscreen")
  set(labels unit ${T_LABELS})
  if(T_WIDGETS)
    list(APPEND labels widgets)
  endif()
  # The time zone and the locale are the caller's (the test main picks C.UTF-8
  # when none is set), so the suite can run as a user's desktop does.
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${env}"
               ENVIRONMENT_MODIFICATION "EXPEDICAO_SOURCE_DIR=set:${PROJECT_SOURCE_DIR}"
               LABELS "${labels}")
endfunction()

# expedicao_add_zone_tests(tst_foo "Suite.*:Other.*")
# Runs the matching cases of tst_foo once more under each of the zones below,
# as CTest entries "Zones.<zone>.tst_foo" (ctest -R Zones): wall-clock dates
# must not move with the machine's zone, whatever the zone the suite runs in.
set(EXPEDICAO_TEST_ZONES "Asia/Tokyo;Asia/Kolkata")
function(expedicao_add_zone_tests target filter)
  foreach(zone ${EXPEDICAO_TEST_ZONES})
    add_test(NAME "Zones.${zone}.${target}" COMMAND ${target} "--gtest_filter=${filter}")
    set_tests_properties("Zones.${zone}.${target}" PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      ENVIRONMENT_MODIFICATION "TZ=set:${zone};EXPEDICAO_SOURCE_DIR=set:${PROJECT_SOURCE_DIR}"
      TIMEOUT 600
      LABELS "unit;zones")
  endforeach()
endfunction()
