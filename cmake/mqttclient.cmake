# The MQTT client library, as the target mosquittoclient.
#
# Linux links Debian's libmosquitto (package libmosquitto-dev). The Windows
# program links the same library statically, with OpenSSL for mqtts://,
# both built with MinGW-w64 from Debian's source packages by
# tools/mingw-deps.sh into a folder outside the source tree, which later
# builds reuse.
add_library(mosquittoclient INTERFACE)
if(WIN32)
  set(default_dir "$ENV{TALLYVOLT_MINGW_DEPS}")
  if(NOT default_dir)
    set(default_dir "$ENV{HOME}/.cache/tallyvolt-mingw")
  endif()
  set(TALLYVOLT_MINGW_DEPS "${default_dir}" CACHE PATH
      "Folder of the MinGW builds of libmosquitto and OpenSSL (made when missing)")
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/tools/mingw-deps.sh ${TALLYVOLT_MINGW_DEPS}
                  RESULT_VARIABLE deps_status)
  if(NOT deps_status EQUAL 0)
    message(FATAL_ERROR "tools/mingw-deps.sh could not build libmosquitto and OpenSSL "
                        "for MinGW into ${TALLYVOLT_MINGW_DEPS}")
  endif()
  set(deps ${TALLYVOLT_MINGW_DEPS})
  target_include_directories(mosquittoclient SYSTEM INTERFACE ${deps}/include)
  target_compile_definitions(mosquittoclient INTERFACE LIBMOSQUITTO_STATIC)
  target_link_libraries(mosquittoclient INTERFACE
    ${deps}/lib/libmosquitto.a ${deps}/lib/libssl.a ${deps}/lib/libcrypto.a
    ws2_32 crypt32 gdi32 user32 advapi32)
else()
  find_path(MOSQUITTO_INCLUDE_DIR mosquitto.h)
  find_library(MOSQUITTO_LIBRARY mosquitto)
  if(NOT MOSQUITTO_INCLUDE_DIR OR NOT MOSQUITTO_LIBRARY)
    message(FATAL_ERROR "libmosquitto not found: install libmosquitto-dev "
                        "(tools/install-deps.sh does)")
  endif()
  target_include_directories(mosquittoclient SYSTEM INTERFACE ${MOSQUITTO_INCLUDE_DIR})
  target_link_libraries(mosquittoclient INTERFACE ${MOSQUITTO_LIBRARY})
endif()
