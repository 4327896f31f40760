# cmake -DINPUT=FILE -DOUTPUT=SOURCE -DNAME=IDENTIFIER -P embedfile.cmake
#
# Writes a C++ source that holds the bytes of FILE as the array
# IDENTIFIER_BYTES and their count as IDENTIFIER_SIZE, so that a program
# carries the file in itself.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Lines of 16 bytes, for a source a compiler error can point into.
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.new"
  "// Made by the build from ${INPUT}; changes go there.\n"
  "#include <cstddef>\n\n"
  "extern const unsigned char ${NAME}_BYTES[];\n"
  "extern const std::size_t ${NAME}_SIZE;\n\n"
  "const unsigned char ${NAME}_BYTES[] = {\n    ${bytes}0x00};\n"
  "const std::size_t ${NAME}_SIZE = ${size};\n")
# Rewritten only when it changes, so that an unchanged file compiles nothing.
execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${OUTPUT}.new" "${OUTPUT}")
file(REMOVE "${OUTPUT}.new")
