#pragma once
// Enters the spreadsheet source's classes in the class registry, so the session object factory
// can make them by name ("UExcelSourceOptions.TExcelSourceOptions"). Called once at start-up.
void RegisterSpreadsheetClasses();
