# Third-party libraries, all from Debian packages installed by tools/setup.sh.
# Each becomes an imported target named dep::<name> so that layers link what they use.

pkg_check_modules(TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)
add_library(dep::tinyxml2 ALIAS PkgConfig::TINYXML2)

find_package(RapidJSON REQUIRED)
add_library(dep_rapidjson INTERFACE)
target_include_directories(dep_rapidjson SYSTEM INTERFACE ${RAPIDJSON_INCLUDE_DIRS})
add_library(dep::rapidjson ALIAS dep_rapidjson)

find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(TIFF REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Freetype REQUIRED)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
add_library(dep::fontconfig ALIAS PkgConfig::FONTCONFIG)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
add_library(dep::egl ALIAS PkgConfig::EGL)
pkg_check_modules(GLES2 REQUIRED IMPORTED_TARGET glesv2)
add_library(dep::gles2 ALIAS PkgConfig::GLES2)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
add_library(dep::mpg123 ALIAS PkgConfig::MPG123)
find_library(MP3LAME_LIBRARY mp3lame REQUIRED)
add_library(dep_mp3lame INTERFACE)
target_link_libraries(dep_mp3lame INTERFACE ${MP3LAME_LIBRARY})
add_library(dep::mp3lame ALIAS dep_mp3lame)
pkg_check_modules(ASSIMP REQUIRED IMPORTED_TARGET assimp)
add_library(dep::assimp ALIAS PkgConfig::ASSIMP)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
add_library(dep::sdl2 ALIAS PkgConfig::SDL2)
find_package(box2d QUIET)
if(NOT TARGET box2d::box2d)
  find_library(BOX2D_LIBRARY box2d REQUIRED)
  add_library(box2d_imported INTERFACE)
  target_link_libraries(box2d_imported INTERFACE ${BOX2D_LIBRARY})
  add_library(box2d::box2d ALIAS box2d_imported)
endif()
add_library(dep_box2d INTERFACE)  # Box2D 2.4.1 as Debian packages it: no particle extension
target_link_libraries(dep_box2d INTERFACE box2d::box2d)
add_library(dep::box2d ALIAS dep_box2d)

# The app's Java side is reached through JNI. The build machine has more than one JDK and no
# JAVA_HOME; the tests embed OpenJDK 17, so point the finders at it unless told otherwise.
if(NOT DEFINED JAVA_HOME AND NOT DEFINED ENV{JAVA_HOME} AND EXISTS /usr/lib/jvm/java-17-openjdk-amd64)
  set(JAVA_HOME /usr/lib/jvm/java-17-openjdk-amd64)
endif()
find_package(JNI REQUIRED)
find_package(Java 17 REQUIRED COMPONENTS Development)
add_library(dep_jni INTERFACE)  # jni.h only: the JVM is the app's, reached through JavaVM*
target_include_directories(dep_jni SYSTEM INTERFACE ${JNI_INCLUDE_DIRS})
add_library(dep::jni ALIAS dep_jni)
add_library(dep_jvm INTERFACE)  # libjvm, for tests that start an embedded JVM
target_link_libraries(dep_jvm INTERFACE dep_jni ${JAVA_JVM_LIBRARY})
add_library(dep::jvm ALIAS dep_jvm)

if(QZ_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(QZ_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
