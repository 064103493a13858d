#pragma once
// Enters the window classes the core makes by name (the logon form) into the class registry.
// Called once when the windowed run starts; harmless when called again.
void RegisterWindowClasses();
