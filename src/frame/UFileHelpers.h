#pragma once
// Where bad-rows files go when the source's folder cannot take them.
#include <QString>

// The folder "Rondelo" in the user's documents folder, created when missing.
QString RondeloDocumentsFolder();
