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
# every Holdout library it uses, not only those it names. Each static library
# therefore comes with a link target that takes the whole archive; that target
# is what everything links, in the tree and from the installed package alike
# (where it is exported as Holdout::<name>, the archive as
# Holdout::<name>_archive), so no consumer can link the archive partially.
function(holdout_whole_archive lib)
  set(whole holdout_${lib}_whole)
  add_library(${whole} INTERFACE)
  target_link_libraries(${whole} INTERFACE
    "$<BUILD_INTERFACE:$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>>"
    "$<INSTALL_INTERFACE:$<LINK_LIBRARY:WHOLE_ARCHIVE,Holdout::${lib}_archive>>")
  set_target_properties(${whole} PROPERTIES EXPORT_NAME ${lib})
  set_target_properties(${lib} PROPERTIES EXPORT_NAME ${lib}_archive)
  set_property(GLOBAL APPEND PROPERTY HOLDOUT_WHOLE_ARCHIVES ${lib})
endfunction()

# target_link_libraries, with each Holdout library replaced by its
# whole-archive link target.
function(holdout_link target scope)
  get_property(wrapped GLOBAL PROPERTY HOLDOUT_WHOLE_ARCHIVES)
  set(items "")
  foreach(lib ${ARGN})
    if(lib IN_LIST wrapped)
      list(APPEND items holdout_${lib}_whole)
    else()
      list(APPEND items ${lib})
    endif()
  endforeach()
  target_link_libraries(${target} ${scope} ${items})
endfunction()

# A library made of every source below one folder of src/, linked to the
# Holdout libraries it stands on. A folder with no sources yet is a header-only
# interface library, so dependants can name it from the start.
function(holdout_library name folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    set(scope PUBLIC)
    holdout_warnings(${name})
    holdout_whole_archive(${name})
    add_library(Holdout::${name} ALIAS holdout_${name}_whole)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
    add_library(Holdout::${name} ALIAS ${name})
  endif()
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
  set(wrappers "")
  foreach(lib ${libs})
    if(TARGET holdout_${lib}_whole)
      list(APPEND wrappers holdout_${lib}_whole)
    endif()
  endforeach()
  install(TARGETS ${libs} ${wrappers} EXPORT HoldoutTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(EXPORT HoldoutTargets NAMESPACE Holdout::
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Holdout)
  include(CMakePackageConfigHelpers)
  # The shipped data (scenes, prefabs, brains) comes with the package;
  # Holdout_DATA_DIR names its folder.
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/holdout)
  set(HOLDOUT_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/holdout)
  file(WRITE ${CMAKE_BINARY_DIR}/HoldoutConfig.cmake.in
    "@PACKAGE_INIT@\nset_and_check(Holdout_DATA_DIR \"@PACKAGE_HOLDOUT_DATA_INSTALL_DIR@\")\ninclude(\"\${CMAKE_CURRENT_LIST_DIR}/HoldoutDependencies.cmake\")\ninclude(\"\${CMAKE_CURRENT_LIST_DIR}/HoldoutTargets.cmake\")\n")
  configure_package_config_file(${CMAKE_BINARY_DIR}/HoldoutConfig.cmake.in
    ${CMAKE_BINARY_DIR}/HoldoutConfig.cmake
    INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Holdout
    PATH_VARS HOLDOUT_DATA_INSTALL_DIR)
  write_basic_package_version_file(${CMAKE_BINARY_DIR}/HoldoutConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
  install(FILES ${CMAKE_BINARY_DIR}/HoldoutConfig.cmake ${CMAKE_BINARY_DIR}/HoldoutConfigVersion.cmake
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Holdout)
  install(FILES ${CMAKE_SOURCE_DIR}/cmake/dependencies.cmake
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Holdout RENAME HoldoutDependencies.cmake)
endfunction()
