# Build settings shared by every target: link rz_settings.
add_library(rz_settings INTERFACE)
target_compile_features(rz_settings INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(rz_settings INTERFACE -Wall -Wextra -Werror)
# Release builds at -O2: GCC 12 at -O3 reports false overlaps and over-reads inside libstdc++'s
# inlined string and algorithm code (GCC bug 105329 and kin), which -Werror would turn into failures.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
target_include_directories(rz_settings INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_definitions(rz_settings INTERFACE
  RZ_VERSION_TEXT="${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.${PROJECT_VERSION_TWEAK}")
if(RZ_SANITIZE)
  target_compile_options(rz_settings INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(rz_settings INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()
