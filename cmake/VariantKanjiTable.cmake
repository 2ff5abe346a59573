# Turns data/VariantKanji.tsv into the rows of the C++ table behind StandardKanji: one
# "{0xVARIANT, 0xSTANDARD}," a line, in the order of the file (sorted by variant; the compiler
# checks it). Run by the build: cmake -DINPUT=VariantKanji.tsv -DOUTPUT=VariantKanjiTable.inc -P this
# Lines that start with # are notes.
file(STRINGS ${INPUT} lines ENCODING UTF-8 REGEX "^[^#]")
list(POP_FRONT lines header)
if(NOT header STREQUAL "Variant\tVariantChar\tStandard\tStandardChar\tRelation")
    message(FATAL_ERROR "${INPUT}: not the table of variant kanji (header \"${header}\")")
endif()
set(rows "// Made by the build from data/VariantKanji.tsv; do not edit.\n")
foreach(line IN LISTS lines)
    if(NOT line MATCHES "^U\\+([0-9A-F]+)\t[^\t]+\tU\\+([0-9A-F]+)\t[^\t]+\t[^\t]+$")
        message(FATAL_ERROR "${INPUT}: not a line of the table: \"${line}\"")
    endif()
    string(APPEND rows "{0x${CMAKE_MATCH_1}, 0x${CMAKE_MATCH_2}},\n")
endforeach()
# Written whole under another name first, so that a build never sees half a table.
file(WRITE ${OUTPUT}.partial "${rows}")
file(RENAME ${OUTPUT}.partial ${OUTPUT})
