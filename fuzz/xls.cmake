# Binary workbooks: the compound-file reader alone, and the whole BIFF read.
rondelo_fuzzer(fuzz_compound_file ${CMAKE_CURRENT_SOURCE_DIR}/compound_file_fuzz.cpp rondelo_xls rondelo_cells rondelo_frame_base)
rondelo_fuzzer(fuzz_xls_records ${CMAKE_CURRENT_SOURCE_DIR}/xls_records_fuzz.cpp rondelo_xls rondelo_cells rondelo_frame_base)
