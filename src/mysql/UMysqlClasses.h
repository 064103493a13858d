#pragma once
// Enters the MySQL dialect classes into the class registry under their unit-qualified names
// ("UMysqlDBHelper.TMysqlDBHelper", "UMysqlDBDictionary.TMysqlDBDictionary",
// "UMysqlDateFormatParser.TMysqlDateFormatParser") and lets table structures make their date
// parsers by destination kind. Called once at start-up; calling it again is harmless.
void RegisterMysqlDialectClasses();
