#pragma once
// Registers the wizard's classes and gives the main window its import commands (the one-workbook
// wizard and the opening of a saved one-workbook session). Called when the windowed run starts.
void InstallImportWizards();
