#pragma once
// Enters the conversion classes of the MySQL destination into the class registry: the table
// writer ("UMysqlWriter.TMysqlWriter"), the date-format parser and the table destination options
// ("UTableDestOptions.TTableDestOptions"), and installs the date-format parser factory that gives
// each table structure the parser of its database kind. Calling it again is harmless.
void RegisterMysqlConvertClasses();
