# cmake -DIN=FILE -DOUT=FILE -DVALUES=FILE -P put_values.cmake: OUT is IN
# with each @NAME@ replaced by the value VALUES (a CMake file of set()s)
# gives it. Run on a file msgfmt has translated, so that the messages of po/
# keep the @NAME@ that their templates show.
include(${VALUES})
configure_file(${IN} ${OUT} @ONLY)
