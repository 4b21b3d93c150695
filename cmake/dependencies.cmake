# The Debian libraries Holdout builds on. Included by the build and by the
# installed package configuration, so consumers of find_package(Holdout) get
# the same imported targets.
include(CMakeFindDependencyMacro)
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_dependency(nlohmann_json 3)
find_dependency(spdlog)
find_dependency(simdjson)
if(NOT TARGET PkgConfig::CAIRO)
  pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
endif()
if(NOT TARGET PkgConfig::HTTPLIB)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()

# Recast & Detour ship no CMake package on Debian; find the libraries by hand.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
foreach(lib Recast Detour DetourCrowd)
  if(NOT TARGET Recast::${lib})
    find_library(${lib}_LIBRARY ${lib} REQUIRED)
    add_library(Recast::${lib} UNKNOWN IMPORTED GLOBAL)
    set_target_properties(Recast::${lib} PROPERTIES
      IMPORTED_LOCATION "${${lib}_LIBRARY}"
      INTERFACE_INCLUDE_DIRECTORIES "${RECAST_INCLUDE_DIR}")
  endif()
endforeach()

# Only Bullet's collision module is used, never its dynamics.
if(NOT TARGET Bullet::Collision)
  find_path(BULLET_INCLUDE_DIR btBulletCollisionCommon.h PATH_SUFFIXES bullet REQUIRED)
  find_library(BULLET_COLLISION_LIBRARY BulletCollision REQUIRED)
  find_library(BULLET_LINEARMATH_LIBRARY LinearMath REQUIRED)
  add_library(Bullet::Collision INTERFACE IMPORTED GLOBAL)
  target_include_directories(Bullet::Collision SYSTEM INTERFACE ${BULLET_INCLUDE_DIR})
  target_link_libraries(Bullet::Collision INTERFACE ${BULLET_COLLISION_LIBRARY} ${BULLET_LINEARMATH_LIBRARY})
endif()

# The replay viewer's pages are tested in a real browser: Debian's chromium,
# driven headless by puppeteer-core, which npm installs for the tests.
if(HOLDOUT_TESTS)
  find_program(HOLDOUT_CHROMIUM chromium)
  find_program(HOLDOUT_NODE node)
  find_program(HOLDOUT_NPM npm)
endif()
