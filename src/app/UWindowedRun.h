#pragma once
// Supplies the windowed run to the application object: the main window, the update check and the
// error report. It lives in the module rondelo_windowed.so, which the executable opens only when
// it starts without arguments, so that a command-line run never loads the window library.
class QCoreApplication;

void InstallWindowedRun();

// The module's entry: makes the window application object and installs the windowed run.
extern "C" __attribute__((visibility("default"))) QCoreApplication *RondeloStartWindowedRun(int &argc, char **argv);
using TStartWindowedRun = QCoreApplication *(*)(int &argc, char **argv);
