#pragma once
// Supplies the windowed run to the application object: the main window, the update check and the
// error report.
void InstallWindowedRun();
