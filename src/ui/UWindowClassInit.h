#pragma once
// Enters the window classes the core makes by name (the logon form) into the class registry and
// gives the database tree its table dialogs and the main window its import wizards.
// Called once when the windowed run starts; harmless when called again.
void RegisterWindowClasses();
