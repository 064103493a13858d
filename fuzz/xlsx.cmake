# Open XML workbooks: the XML tokenizer, the zip reader, and the whole .xlsx read.
rondelo_fuzzer(fuzz_xml_tokenizer ${CMAKE_CURRENT_SOURCE_DIR}/xml_tokenizer_fuzz.cpp rondelo_xlsx rondelo_cells rondelo_frame_base)
rondelo_fuzzer(fuzz_zip_reader ${CMAKE_CURRENT_SOURCE_DIR}/zip_reader_fuzz.cpp rondelo_xlsx rondelo_cells rondelo_frame_base)
rondelo_fuzzer(fuzz_xlsx_read ${CMAKE_CURRENT_SOURCE_DIR}/xlsx_read_fuzz.cpp rondelo_xlsx rondelo_cells rondelo_frame_base)
