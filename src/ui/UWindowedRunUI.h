#pragma once
// The windowed run as this library provides it: the main window over the application's
// destination database, the "Options" dialog, the window classes the core makes by name.
class QObject;

// Registers the window classes and settings, shows the main window and runs the event loop
// until it closes; answers the loop's exit code.
int RunMainWindow();
// A new "Options" dialog for the destination's database kind; the caller shows and frees it.
QObject *NewOptionsDialog();
