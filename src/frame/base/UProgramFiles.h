#pragma once
// Where the program's own files lie. In a build folder they lie beside the executable; a program
// installed under a prefix has them in the installed layout:
//   <prefix>/bin/rondelo
//   <prefix>/lib/rondelo/rondelo_windowed.so, rondelo_download.so
//   <prefix>/share/rondelo/help/
// Each lookup takes the build folder's place first, so a build never runs an installed copy's files.
#include <string>

// The folder that holds the running executable (symbolic links resolved).
std::string ProgramFolder();

// The full name of one of the program's loadable modules ("rondelo_windowed.so"), for the
// executable in programFolder.
std::string ProgramModulePath(const std::string &fileName, const std::string &programFolder = ProgramFolder());

// The folder of the help pages, for the executable in programFolder.
std::string ProgramHelpFolder(const std::string &programFolder = ProgramFolder());
