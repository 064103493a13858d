#pragma once
// Enters the MySQL classes into the class registry: the provider, the logon option, the dialect
// classes (helper, dictionary, date-format parser), the table creator, the table writer and the
// table destination options, and reads the import and
// read settings of "config.ini". The window library registers the logon form itself. Called once at start-up; calling it again is harmless.
void RegisterMysqlDBClasses();
