#pragma once
// Enters the table creator ("UMysqlTableCreator.TMysqlTableCreator") and the database-as-source
// classes (reader, large-object options, source schema and table models, table source options, type
// converter, mapper) into the class registry, and reads the import and read settings of
// "config.ini". Called once at start-up; calling it again is harmless.
void InitMysqlTableClasses();
