#pragma once
// Registers the wizard's classes and gives the main window its import commands (the one-workbook
// and folder wizards and the opening of their saved sessions). Called when the windowed run starts.
void InstallImportWizards();
