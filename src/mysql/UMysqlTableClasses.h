#pragma once
// Enters the table creator into the class registry ("UMysqlTableCreator.TMysqlTableCreator") and
// reads the import and read settings of "config.ini". Called once at start-up; calling it again
// is harmless.
void InitMysqlTableClasses();
