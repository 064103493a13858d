#pragma once
// Enters the MySQL classes into the class registry: the provider, the logon option, the dialect
// classes (helper, dictionary, date-format parser) and the table creator, and reads the import and
// read settings of "config.ini". The window library registers the logon form itself. Called once at start-up; calling it again is harmless.
void RegisterMysqlDBClasses();
