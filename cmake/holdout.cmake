# Shared build settings for every Holdout target.

function(holdout_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(HOLDOUT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(HOLDOUT_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(HOLDOUT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Our libraries register their classes from static initialisers (scene files
# and brains create classes by name), so a program must take every object of
# every Holdout library it uses, not only those it names. Libraries link one
# another plainly; each program additionally takes the whole of each static
# Holdout library in its dependency closure, once.
function(holdout_collect_libraries out)
  set(seen ${${out}})
  foreach(lib ${ARGN})
    if(NOT TARGET ${lib} OR lib IN_LIST seen)
      continue()
    endif()
    get_property(ours GLOBAL PROPERTY HOLDOUT_LIBRARIES)
    if(NOT lib IN_LIST ours AND NOT lib STREQUAL "holdout_app")
      continue()
    endif()
    list(APPEND seen ${lib})
    get_target_property(deps ${lib} INTERFACE_LINK_LIBRARIES)
    if(deps)
      holdout_collect_libraries(seen ${deps})
    endif()
  endforeach()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(holdout_link target scope)
  target_link_libraries(${target} ${scope} ${ARGN})
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "EXECUTABLE")
    return()
  endif()
  set(closure "")
  holdout_collect_libraries(closure ${ARGN})
  set(whole "")
  foreach(lib ${closure})
    get_target_property(libtype ${lib} TYPE)
    if(libtype STREQUAL "STATIC_LIBRARY")
      list(APPEND whole $<TARGET_FILE:${lib}>)
    endif()
  endforeach()
  if(whole)
    target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${whole} "LINKER:--no-whole-archive")
  endif()
endfunction()

# A library made of every source below one folder of src/, linked to the
# Holdout libraries it stands on. A folder with no sources yet is a header-only
# interface library, so dependants can name it from the start.
function(holdout_library name folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
  if(sources)
    add_library(${name} ${sources})
    set(scope PUBLIC)
    holdout_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  add_library(Holdout::${name} ALIAS ${name})
  target_include_directories(${name} ${scope}
    $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/src>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/holdout>)
  holdout_link(${name} ${scope} ${ARGN})
  set_property(GLOBAL APPEND PROPERTY HOLDOUT_LIBRARIES ${name})
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/src/${folder}/
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/holdout/${folder}
    FILES_MATCHING PATTERN "*.h")
endfunction()

# One GoogleTest executable per folder of tests/, registered with CTest.
function(holdout_test_suite name folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/fuzz/")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  holdout_link(${name} PRIVATE ${ARGN})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE HOLDOUT_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  holdout_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "HOLDOUT_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

function(holdout_install_package)
  get_property(libs GLOBAL PROPERTY HOLDOUT_LIBRARIES)
  install(TARGETS ${libs} EXPORT HoldoutTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(EXPORT HoldoutTargets NAMESPACE Holdout::
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Holdout)
  include(CMakePackageConfigHelpers)
  file(WRITE ${CMAKE_BINARY_DIR}/HoldoutConfig.cmake.in
    "@PACKAGE_INIT@\ninclude(\"\${CMAKE_CURRENT_LIST_DIR}/HoldoutDependencies.cmake\")\ninclude(\"\${CMAKE_CURRENT_LIST_DIR}/HoldoutTargets.cmake\")\n")
  configure_package_config_file(${CMAKE_BINARY_DIR}/HoldoutConfig.cmake.in
    ${CMAKE_BINARY_DIR}/HoldoutConfig.cmake
    INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Holdout)
  write_basic_package_version_file(${CMAKE_BINARY_DIR}/HoldoutConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
  install(FILES ${CMAKE_BINARY_DIR}/HoldoutConfig.cmake ${CMAKE_BINARY_DIR}/HoldoutConfigVersion.cmake
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Holdout)
  install(FILES ${CMAKE_SOURCE_DIR}/cmake/dependencies.cmake
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Holdout RENAME HoldoutDependencies.cmake)
endfunction()
